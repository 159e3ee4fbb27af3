/*
 * Wraps a DS_UnderwaterFX as a slide light. The light owns the effect and stores it inside its own
 * block. In Render it draws the slide's captured picture through the effect before the base draws.
 */
#include "effects/shader_lights/fake_underwater.h"

#include "core/params/param_archive.h"
#include "effects/base/embedded_effect.h"

FakeUndervater::FakeUndervater() : underwater(std::make_unique<DS_UnderwaterFX>()) {}

FakeUndervater::~FakeUndervater() = default;

bool FakeUndervater::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"FakeUndervater", kVersion);
  underwater->Save(archive);
  return DS_2D_Light::Save(archive);
}

void FakeUndervater::Load(DS_IOF_Archive& archive, int version) {
  if (version == 1) {
    LoadParam(archive, underwater->speed);
    // Halved by a right shift, which drops an odd remainder: a stored 51 becomes 25.
    underwater->speed.Set(underwater->speed.Value() >> 1);
  } else {
    ReadEmbeddedEffect(archive, underwater);
  }
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

void FakeUndervater::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  underwater->AcquireEffect(ComRef<IDirect3DTexture9>());
}

void FakeUndervater::Render() {
  // Without a capture pair nothing was drawn off-screen: the target stays as drawn.
  if (IDirect3DTexture9* picture = PopTarget(false)) {
    // targetTexture shares the captured picture before the effect is applied with this light.
    targetTexture = ComRef<IDirect3DTexture9>::Share(picture);
    if (underwater->effect)
      underwater->ApplyParameters(*this);
    else
      DrawTextureQuad(picture);
  }
  DS_2D_Light::Render();
}

void FakeUndervater::Advance(float time) {
  DS_2D_Light::Advance(time);
  underwater->AdvanceTime(time);
}
