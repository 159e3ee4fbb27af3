#include "core/registry/render_object_registry.h"

namespace {
// Constant-initialised, so it reads null before the instance is made and after it is gone.
RenderObjectRegistry* g_live = nullptr;
}  // namespace

RenderObjectRegistry RenderObjectRegistry::instance_;

RenderObjectRegistry::RenderObjectRegistry() { g_live = this; }
RenderObjectRegistry::~RenderObjectRegistry() { g_live = nullptr; }

RenderObjectRegistry* RenderObjectRegistry::Get() { return g_live; }
