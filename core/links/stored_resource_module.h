#pragma once
#include "core/archive/records.h"

// Replaces the record's bytes with those of the resource that its module name and resource
// id name: type "DDS" first, then RT_RCDATA. The module is only ever mapped as data, so no
// code of it runs. False, with the record unchanged, when the module does not load or
// holds neither.
bool LoadFromModule(StoredResource& record);
