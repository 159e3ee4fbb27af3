#pragma once
#include <windows.h>

#include <cstdint>
#include <tuple>

#include "core/text/qxi_string.h"

// Cache keys of module resources.

// A resource of a loaded module: by the handle, then the resource number as a signed
// number (-1 before 0).
struct ModuleResourceKey {
  uintptr_t module;
  int32_t number;

  friend bool operator<(const ModuleResourceKey& a, const ModuleResourceKey& b) {
    return std::tie(a.module, a.number) < std::tie(b.module, b.number);
  }
};

// A resource named by its module's file name, used when the module does not load: by the
// name code unit by code unit (a name before its longer extensions), then the number.
struct ModuleNameKey {
  qxi_string name;
  int32_t number;

  friend bool operator<(const ModuleNameKey& a, const ModuleNameKey& b) {
    return std::tie(a.name, a.number) < std::tie(b.name, b.number);
  }
};
