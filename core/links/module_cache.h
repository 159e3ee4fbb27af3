#pragma once
#include <windows.h>

#include "core/text/qxi_string.h"

// Resource modules ("assetpak.dll" and the like) are never run: they are mapped as data
// files only, once per file name, and kept until the process ends.
//
// The cache key is the path's file name alone, so two folders holding a module of the
// same name share the handle of whichever loaded first. A bare file name is looked for in
// the folder of the running program, never along the library search path. A module that
// does not load is not remembered and is tried again on the next call. A path that
// IsSafeProjectPath refuses loads nothing.
HMODULE LoadResourceModule(const qxi_string& path);
