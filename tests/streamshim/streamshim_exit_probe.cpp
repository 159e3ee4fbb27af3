// A process of its own for the shim's detach at process exit:
//   streamshim_exit_probe unload|exit FOLDER
// loads FOLDER\streamshim.dll (which loads the FOLDER\BASS.dll beside it), watches the
// FreeLibrary calls the shim makes, and then either unloads the shim or ends the process with
// it still loaded. Each release of that BASS.dll is recorded as a line in FOLDER\released.txt.
// Exit code 0 when the set-up held, else the step that failed.
#include <windows.h>

#include <string>

#include "import_patch.h"

namespace {

std::wstring g_record;
HMODULE g_audioLibrary = nullptr;

BOOL WINAPI RecordingFreeLibrary(HMODULE module) {
  if (module == g_audioLibrary) {
    const HANDLE file = CreateFileW(g_record.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    static const char kLine[] = "released\n";
    DWORD written = 0;
    WriteFile(file, kLine, sizeof kLine - 1, &written, nullptr);
    CloseHandle(file);
  }
  return FreeLibrary(module);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  const std::wstring mode = argv[1];
  const std::wstring folder = argv[2];
  g_record = folder + L"\\released.txt";

  const HMODULE shim = LoadLibraryW((folder + L"\\streamshim.dll").c_str());
  g_audioLibrary = GetModuleHandleW((folder + L"\\BASS.dll").c_str());
  if (shim == nullptr || g_audioLibrary == nullptr) return 2;
  ImportPatch watch(shim, "kernel32.dll", "FreeLibrary", reinterpret_cast<void*>(&RecordingFreeLibrary));
  if (!watch.found()) return 3;

  if (mode == L"unload") {
    FreeLibrary(shim);
  } else if (mode != L"exit") {
    return 1;
  }
  // Ends here with the patch left in place: the shim's import table may be unmapped by now.
  ExitProcess(0);
}
