/*
 * A run-time object registers itself under its data's GUID when built and leaves the registry on
 * destruction only if the entry still names it. Tick moves the data's local time on each frame and
 * then calls Update; Render takes the announced capture passes before drawing.
 */
#include "player/scene/render_object.h"

#include <objbase.h>

#include "core/registry/render_object_registry.h"
#include "player/render/ab_render.h"

QXI_RenderObj::QXI_RenderObj(QXI_RenderObjData* data) : data_(data) {
  // An all-zero GUID, or data that does not keep its id, gets a new GUID.
  if (IsEqualGUID(data_->id, GUID{}) || !data_->keepId) CoCreateGuid(&data_->id);
  registeredId_ = data_->id;
  if (RenderObjectRegistry* registry = RenderObjectRegistry::Get()) {
    registry->Store(registeredId_, this, &data_->timing);
  }
}

QXI_RenderObj::~QXI_RenderObj() {
  RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  // The comparison leaves in place a newer object registered under the same id.
  if (registry && registry->Find(registeredId_) == this) registry->Remove(registeredId_);
}

void QXI_RenderObj::Render(DS_ABRender& renderer, int& pass) {
  if (!IsConsumer())
    for (int i = NeedsPrepass(); i > 0; --i) renderer.PassControl(pass, true);
  Draw(renderer);
}

void QXI_RenderObj::Tick(float time) {
  QXI_SmartTiming& timing = data_->timing;
  const float dt = time - timing.lastTime;
  timing.lastTime = time;
  QXI_Timing* timeline = timing.Current();
  timeline->Advance(time);
  // Time is scaled only when bit 32 is clear and the apply mode is 2: a rate of 0.5 with a dt of
  // 0.04 adds 0.02.
  const bool scaled = (timing.flags & 32) == 0 && timing.applyMode.Value() == 2;
  timing.localTime += scaled ? timeline->GetValue() * dt : dt;
  Update(timing.localTime);
}

void QXI_RenderObj::RestartData() {
  data_->timing.Current()->Reset();
  data_->Restart();
}

void QXI_RenderObj::RestartIfEnabled() {
  // Disabled data (enabled 0) is neither reset nor restarted.
  if (data_->enabled.Value() != 0) RestartData();
}

DS_ABObj::~DS_ABObj() {
  RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  if (registry && registry->Find(owner_->id) == this) registry->Remove(owner_->id);
}
