#pragma once
#include <windows.h>

#include <cstdint>

// The bytes of one resource of a loaded module, valid while the module stays loaded.
struct ModuleResourceBytes {
  const void* data = nullptr;
  uint32_t size = 0;
};

// Finds resource `number` of `type` in `module` (null: the program itself). Resource
// numbers are 16-bit, so only the low 16 bits of `number` count: 70000 finds 4464.
// Returns false when the resource cannot be found, loaded or locked.
bool FindModuleResource(HMODULE module, uint32_t number, const wchar_t* type, ModuleResourceBytes& bytes);
