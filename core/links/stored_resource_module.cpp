/*
 * Fills a stored resource from the cached module its name selects, trying two resource types in
 * turn and handing the first match's address and size to the record.
 */
#include "core/links/stored_resource_module.h"

#include "core/links/module_cache.h"
#include "core/links/module_resource.h"

bool LoadFromModule(StoredResource& record) {
  HMODULE module = LoadResourceModule(record.ModuleName());
  // A null module would search the program's own resources.
  if (!module) return false;
  ModuleResourceBytes found;
  if (!FindModuleResource(module, record.ResourceId(), L"DDS", found) &&
      !FindModuleResource(module, record.ResourceId(), RT_RCDATA, found)) {
    return false;
  }
  record.SetBytes(found.data, found.size);
  return true;
}
