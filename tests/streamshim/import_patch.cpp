/*
 * Replaces one import address table slot of a loaded module for the patch's lifetime: FindSlot
 * walks the module's import descriptors to the slot for library!function, the constructor saves
 * that slot's pointer and writes the replacement, and the destructor writes the saved pointer
 * back.
 */
#include "import_patch.h"

#include <cstring>

namespace {

void WriteSlot(void** slot, void* value) {
  // Import tables usually sit in read-only pages once loaded, so the write is bracketed by making
  // the pointer writable and then restoring its earlier protection.
  DWORD oldProtect = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtect);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, oldProtect, &oldProtect);
}

// The import address table slot of library!function in the module, or null.
void** FindSlot(HMODULE module, const char* library, const char* function) {
  auto* const base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return nullptr;

  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0;
       ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // Ordinal imports carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

}  // namespace

ImportPatch::ImportPatch(HMODULE module, const char* library, const char* function, void* replacement)
    : slot_(FindSlot(module, library, function)) {
  // When nothing was found, no original is saved and the destructor writes nothing.
  if (slot_ == nullptr) return;
  original_ = *slot_;
  WriteSlot(slot_, replacement);
}

ImportPatch::~ImportPatch() {
  if (slot_ != nullptr) WriteSlot(slot_, original_);
}
