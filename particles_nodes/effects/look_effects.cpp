/*
 * Effects on a particle's look. ColorD paints from a colour source at the life fraction; ColorV
 * paints at a random position fixed for each copy. BgTex flags the particle as wanting the
 * background. ScrollTex rewrites the particle's four texture cell values each frame. Colours
 * arrive packed in an integer: the low byte becomes the first component, the next byte the second,
 * the third byte the third, and the top byte is dropped.
 */
#include "particles_nodes/effects/look_effects.h"

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/effects/shared_readers.h"

// ---- colour over the life

QXI_PtclSysEffect_ColorD::QXI_PtclSysEffect_ColorD() : colors(DS_SafePtr<ColorSource>::Create()) {}

void QXI_PtclSysEffect_ColorD::Paint(PtclSysParticle& particle, float t) const {
  const unsigned long c = colors->GetColor(t);
  // kPerByte is 1/255, so a byte of 255 becomes 1.0 and 128 becomes about 0.502.
  constexpr float kPerByte = 0.003921569f;
  particle.colour =
      D3DXVECTOR3(static_cast<float>(c & 255) * kPerByte, static_cast<float>((c >> 8) & 255) * kPerByte,
                  static_cast<float>((c >> 16) & 255) * kPerByte);
}

bool QXI_PtclSysEffect_ColorD::Apply(const EffectClock&, PtclSysParticle& particle) {
  Paint(particle, particle.lifeFraction);
  return true;
}

bool QXI_PtclSysEffect_ColorD::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_ColorD", 1);
  colors->Save(archive);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_ColorD::Load(DS_IOF_Archive& archive, int) {
  ReadSharedColorSource(archive, colors);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- colour per particle

QXI_PtclSysEffect_ColorV::QXI_PtclSysEffect_ColorV() : position(RandomInRange(0, 1)) {}

// The copy draws a new position instead of copying it, so every particle's copy paints its own
// fixed colour.
QXI_PtclSysEffect_ColorV::QXI_PtclSysEffect_ColorV(const QXI_PtclSysEffect_ColorV& other)
    : QXI_PtclSysEffect_ColorD(other), position(RandomInRange(0, 1)) {}

bool QXI_PtclSysEffect_ColorV::Apply(const EffectClock&, PtclSysParticle& particle) {
  // The position never changes, so the colour holds for the whole life.
  Paint(particle, position);
  return true;
}

bool QXI_PtclSysEffect_ColorV::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_ColorV", 1);
  // The ColorV head comes first, then the ColorD block, which carries the colour source.
  return QXI_PtclSysEffect_ColorD::Save(archive);
}

void QXI_PtclSysEffect_ColorV::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysEffect_ColorD::Load(archive, archive.ReadParentVersion());
}

// ---- background texture

bool QXI_PtclSysEffect_BgTex::Apply(const EffectClock&, PtclSysParticle& particle) {
  // The flag is only ever set here, never cleared.
  particle.flags |= PtclSysParticle::kWantsBackground;
  return true;
}

bool QXI_PtclSysEffect_BgTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_BgTex", 1);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_BgTex::Load(DS_IOF_Archive& archive, int) {
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- texture scroll

QXI_PtclSysEffect_ScrollTex::QXI_PtclSysEffect_ScrollTex()
    : speed(DS_SafePtr<UINTSclaleTo<float>>::Create(0.005f, 0.0f, 100u)),
      direction(DS_SafePtr<MediaParamT<int>>::Create()) {}

bool QXI_PtclSysEffect_ScrollTex::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  // scroll belongs to this copy and builds up frame after frame. Example: a scaled speed of 0.5
  // and a step of 0.1 add 0.05.
  scroll += speed->ScaledValue() * clock.step;
  const int d = direction->Value();
  // Even directions scroll the other way. Example: direction 0 with scroll 0.25 gives cells -0.25,
  // 0.75, 0, 1.
  const float s = d % 2 == 0 ? -scroll : scroll;
  const float alongU[4] = {s, 1 + s, 0, 1};
  const float alongV[4] = {0, 1, s, 1 + s};
  // Directions 2 and 3 move the last two cells instead. Example: direction 3 with scroll 0.25
  // gives 0, 1, 0.25, 1.25.
  const float* rect = d >= 2 ? alongV : alongU;
  for (int i = 0; i < 4; ++i) particle.cells[i] = rect[i];
  return true;
}

bool QXI_PtclSysEffect_ScrollTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_ScrollTex", 1);
  SaveParam(archive, *speed);
  // Written as a plain int; Load reads it back through the shared mode reader.
  archive->WriteInt(direction->Value());
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_ScrollTex::Load(DS_IOF_Archive& archive, int) {
  ReadSharedScaledParam(archive, speed);
  ReadSharedModeParam(archive, direction);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}
