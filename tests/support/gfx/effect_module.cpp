#include "support/gfx/effect_module.h"

#include <windows.h>

#include "support/gfx/effect_library.h"
#include "support/scratch_folder.h"

bool WriteEffectModule(const std::wstring& path) {
  const std::wstring standIn = ProgramFolder() + L"assetpak.dll";
  if (!CopyFileW(standIn.c_str(), path.c_str(), FALSE)) return false;
  HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
  if (!update) return false;
  bool written = true;
  for (const LibraryEffect& effect : EffectLibrary()) {
    std::vector<uint8_t> bytes = WriteEffect(effect.description);
    written = written && UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(effect.resourceId),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), bytes.data(),
                                         static_cast<DWORD>(bytes.size()));
  }
  // After one failed update, && skips the rest, and EndUpdateResourceW discards every change,
  // leaving only the copy.
  return EndUpdateResourceW(update, !written) && written;
}
