/*
 * Finds, loads and locks one module resource in turn, failing at the first step that returns null,
 * then records its address and size.
 */
#include "core/links/module_resource.h"

bool FindModuleResource(HMODULE module, uint32_t number, const wchar_t* type, ModuleResourceBytes& bytes) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(number & 0xFFFF), type);
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  if (!handle) return false;
  const void* data = LockResource(handle);
  if (!data) return false;
  bytes.data = data;
  bytes.size = SizeofResource(module, info);
  return true;
}
