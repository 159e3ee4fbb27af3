// Replaces one imported function in a loaded module's import address table for as long as
// the patch lives, so that a test can watch or fail the platform calls that module makes.
#pragma once

#include <windows.h>

class ImportPatch {
 public:
  // `library` and `function` name the import as the module's import table does (the library
  // name is compared without regard to case). found() tells whether it was there.
  ImportPatch(HMODULE module, const char* library, const char* function, void* replacement);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool found() const { return slot_ != nullptr; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};
