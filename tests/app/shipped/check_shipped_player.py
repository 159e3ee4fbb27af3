#!/usr/bin/env python3
"""Checks the shipped 32-bit player program from the outside, with the cross binutils.

    check_shipped_player.py --objdump OBJDUMP --windres WINDRES --demo DEMO_PROJECT PLAYER.exe

The program must be a 32-bit x86 GUI-subsystem executable that imports only system DLLs
and d3dx9, and carry its icon 1, the string table (6 "D3DX9_44", 7 "455", 8 "90"), the
built-in texture ("DDS" 2, a DDS image) and the embedded demo project ("DDS" 107, the
committed file's bytes).
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll",
               "oleaut32.dll", "advapi32.dll", "msvcrt.dll", "winmm.dll", "d3d9.dll", "dsound.dll"}
D3DX9 = re.compile(r"^d3dx9_\d+\.dll$", re.IGNORECASE)
STRINGS = {6: "D3DX9_44", 7: "455", 8: "90"}
RT_ICON, RT_STRING, RT_GROUP_ICON = 3, 6, 14

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def read_resources(windres, exe):
    """{(type, name): bytes} from the program's resources, types and names as ints or str."""
    with tempfile.TemporaryDirectory() as folder:
        res = os.path.join(folder, "player.res")
        subprocess.run((windres, "-i", exe, "-O", "res", "-o", res), check=True, capture_output=True)
        data = open(res, "rb").read()

    def ident(offset):
        if struct.unpack_from("<H", data, offset)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
        end = offset
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[offset:end].decode("utf-16-le"), end + 2

    resources = {}
    offset = 0
    while offset + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, offset)
        kind, after = ident(offset + 8)
        name, _ = ident(after)
        start = offset + header
        if size:
            resources[(kind, name)] = data[start:start + size]
        offset = (start + size + 3) & ~3
    return resources


def string_table(resources):
    """{id: text} of every string-table block."""
    strings = {}
    for (kind, block), data in resources.items():
        if kind != RT_STRING:
            continue
        offset = 0
        for index in range(16):
            length = struct.unpack_from("<H", data, offset)[0]
            strings[(block - 1) * 16 + index] = data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")
            offset += 2 + 2 * length
    return strings


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--windres", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("exe")
    args = parser.parse_args()

    info = run(args.objdump, "-f", args.exe)
    check("file format pei-i386" in info, "not a 32-bit x86 PE file")
    private = run(args.objdump, "-p", args.exe)
    check(re.search(r"^Subsystem\s+00000002\b", private, re.MULTILINE) is not None, "not a GUI-subsystem program")
    dlls = [d.lower() for d in re.findall(r"^\s*DLL Name: (\S+)", private, re.MULTILINE)]
    check(any(D3DX9.match(d) for d in dlls), "does not import d3dx9")
    foreign = [d for d in dlls if d not in SYSTEM_DLLS and not D3DX9.match(d)]
    check(foreign == [], f"imports DLLs that are neither the system's nor d3dx9: {foreign}")

    resources = read_resources(args.windres, args.exe)
    check((RT_GROUP_ICON, 1) in resources, "no icon 1")
    check(any(kind == RT_ICON for kind, _ in resources), "no icon image")
    strings = string_table(resources)
    for number, text in STRINGS.items():
        check(strings.get(number) == text, f"string {number} is {strings.get(number)!r}, not {text!r}")
    texture = resources.get(("DDS", 2))
    check(texture is not None and texture[:4] == b"DDS ", "no DDS image as \"DDS\" 2")
    demo = open(args.demo, "rb").read()
    check(resources.get(("DDS", 107)) == demo, "\"DDS\" 107 is not the committed demo project")

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{args.exe}: {'failed' if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
