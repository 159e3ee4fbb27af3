#!/usr/bin/env python3
"""Checks the shipped 32-bit streamshim.dll from the outside, with the cross binutils.

    check_shipped_shim.py --objdump OBJDUMP --windres WINDRES streamshim.dll

The DLL must be a 32-bit x86 library named "streamshim.dll" in its export directory, export
exactly BASS_StreamCreateFile as ordinal 1, return from it popping its 20 bytes of arguments
(standard call), import no DLL of the mingw runtime, and carry its version resource.
"""
import argparse
import re
import subprocess
import sys

EXPORT_NAME = "BASS_StreamCreateFile"
ARGUMENT_BYTES = 20
FILE_VERSION = (0, 0, 3, 2)
VERSION_STRINGS = {"FileDescription": "Plugin For BASS.DLL", "ProductName": "STREAMSHIM.DLL"}
# DLLs that a mingw build imports when its runtime is not linked in statically.
MINGW_RUNTIME = re.compile(r"^(libgcc_s_.*|libstdc\+\+-.*|libwinpthread-.*|libssp-.*|libgomp-.*)\.dll$",
                           re.IGNORECASE)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def section(text, title):
    """The objdump -p output from `title` on, or nothing when it is missing."""
    start = text.find(title)
    return text[start:] if start >= 0 else ""


def check_headers(objdump, dll):
    info = run(objdump, "-f", dll)
    check("file format pei-i386" in info, "not a 32-bit x86 PE file")
    check(re.search(r"^architecture: i386,", info, re.MULTILINE) is not None,
          "machine is not i386")


def check_exports(private):
    exports = section(private, "The Export Tables")
    check(exports != "", "no export table")
    name = re.search(r"^Name\s+[0-9a-f]+\s+(\S+)", exports, re.MULTILINE)
    check(name is not None and name.group(1) == "streamshim.dll",
          f"export directory names {name.group(1) if name else 'nothing'}, not streamshim.dll")
    base = re.search(r"^Ordinal Base\s+(\d+)", exports, re.MULTILINE)
    addresses = re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-f]+) Export RVA",
                           exports, re.MULTILINE)
    names = re.findall(r"^\s*\[\s*(\d+)\] (\S+)\s*$",
                       section(exports, "[Ordinal/Name Pointer] Table"), re.MULTILINE)
    check(len(addresses) == 1, f"{len(addresses)} exported addresses, not 1")
    check(len(names) == 1, f"{len(names)} exported names, not 1: {[n for _, n in names]}")
    if not (base and len(addresses) == 1 and len(names) == 1):
        return None
    index, name = int(names[0][0]), names[0][1]
    ordinal = int(base.group(1)) + index
    check(name == EXPORT_NAME, f"exports {name}, not {EXPORT_NAME}")
    check(ordinal == 1, f"{name} has ordinal {ordinal}, not 1")
    return int(addresses[0][2], 16)


def check_imports(private):
    dlls = re.findall(r"^\s*DLL Name: (\S+)", private, re.MULTILINE)
    check(dlls != [], "no imports found")
    runtime = [d for d in dlls if MINGW_RUNTIME.match(d)]
    check(runtime == [], f"imports mingw runtime DLLs: {runtime}")


def check_stdcall_return(objdump, dll, private, rva):
    image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", private, re.MULTILINE).group(1), 16)
    listing = run(objdump, "-d", f"--start-address={image_base + rva:#x}", dll)
    body = []
    seen_label = False
    for line in listing.splitlines():
        if re.match(r"^[0-9a-f]+ <.*>:$", line):
            if seen_label:
                break  # the next function
            seen_label = True
        elif re.match(r"^\s*[0-9a-f]+:\t", line):
            body.append(line)
    returns = [line.split("\t")[-1].strip() for line in body if re.search(r"\tret[lw]?\b", line)]
    check(returns != [], f"no return found in {EXPORT_NAME}")
    expected = f"ret    ${ARGUMENT_BYTES:#x}"
    wrong = [r for r in returns if re.sub(r"\s+", " ", r) != re.sub(r"\s+", " ", expected)]
    check(wrong == [], f"{EXPORT_NAME} returns with {wrong}, not '{expected}'")


def check_version(windres, dll):
    # windres fails on a file that has no resources at all.
    listing = subprocess.run((windres, "-i", dll, "-O", "rc"), capture_output=True, text=True)
    rc = listing.stdout if listing.returncode == 0 else ""
    version = re.search(r"^\s*FILEVERSION\s+(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", rc, re.MULTILINE)
    check(version is not None, "no version resource")
    if version:
        found = tuple(int(v) for v in version.groups())
        check(found == FILE_VERSION, f"file version {found}, not {FILE_VERSION}")
    for key, value in VERSION_STRINGS.items():
        found = re.search(rf'VALUE "{key}", "([^"]*)"', rc)
        check(found is not None and found.group(1) == value,
              f"version string {key} is {found.group(1) if found else 'missing'}, not {value!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--windres", required=True)
    parser.add_argument("dll")
    args = parser.parse_args()

    check_headers(args.objdump, args.dll)
    private = run(args.objdump, "-p", args.dll)
    rva = check_exports(private)
    check_imports(private)
    if rva is not None:
        check_stdcall_return(args.objdump, args.dll, private, rva)
    check_version(args.windres, args.dll)

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{args.dll}: {'failed' if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
