// StoredResource::LoadFromModule lives with the module cache it is built on.
#include "core/archive/records.h"
#include "core/links/module_cache.h"
#include "core/links/module_resource.h"

bool StoredResource::LoadFromModule() {
  HMODULE module = LoadResourceModule(ModuleName());
  // A null module would search the program's own resources.
  if (!module) return false;
  ModuleResourceBytes found;
  if (!FindModuleResource(module, ResourceId(), L"DDS", found) &&
      !FindModuleResource(module, ResourceId(), RT_RCDATA, found)) {
    return false;
  }
  SetBytes(found.data, found.size);
  return true;
}
