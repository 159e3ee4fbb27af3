/*
 * Implements two line-based distortions, a perspective tilt and a stretch, each driven by the
 * timeline value. Acquisition builds the base state and then spans the grid over the quad. Save
 * writes each effect's own fields ahead of the line block, and Load reads them back in the same
 * order. The perspective effect computes its shader amplitudes inside ApplyParameters. The stretch
 * effect computes its amplitude in AdvanceTime and only sends it in ApplyParameters, so a fresh
 * value depends on AdvanceTime running before the draw.
 */
#include "effects/shaders/line_fx.h"

#include <algorithm>
#include <cmath>

#include "core/params/param_archive.h"
#include "player/render/ab_render.h"

void DS_GridLineBased::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_LineBased::AcquireEffect(mask);
  SpanGridOverQuad();
}

// ---- perspective --------------------------------------------------------------------------

DS_PerspectiveFX::DS_PerspectiveFX() { speed.SetScale(0.02f); }

// The field order here (depthA, pitch, mode, depthB) is the version 3 layout that Load expects.
bool DS_PerspectiveFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PerspectiveFX", kVersion);
  SaveParam(archive, depthA);
  SaveParam(archive, pitch);
  archive->WriteInt(mode.Value());
  SaveParam(archive, depthB);
  return DS_LineBased::Save(archive);
}

void DS_PerspectiveFX::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, depthA);
  LoadParam(archive, pitch);
  // Version 1 held a single int o instead of a mode. It becomes mode 3 with both depths equal,
  // then o 0 clears depthB and o 1 clears depthA. Any other o keeps both depths.
  if (version == 1) {
    int o = 0;
    archive->ReadInt(o);
    mode.Value() = 3;
    depthB.Set(depthA.Value());
    if (o == 0) depthB.Set(0);
    if (o == 1) depthA.Set(0);
  }
  if (version >= 2) archive->ReadInt(mode.Value());
  if (version >= 3) LoadParam(archive, depthB);
  // Reads the block that DS_LineBased::Save wrote after these fields.
  ReadLineBlock(archive);
}

// Takes DS_CentralBased's acquisition rather than DS_LineBased's, so the lines are updated here
// before the grid is spanned.
void DS_PerspectiveFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_CentralBased::AcquireEffect(mask);
  UpdateLines();
  UpdateLinesUnscaledT();
  SpanGridOverQuad();
}

void DS_PerspectiveFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  SetLineParameters(renderer);
  float p = depthA.ScaledValue();
  float q = depthB.ScaledValue();
  float w;
  // Mode 0 uses depthA alone with w = 1, and mode 1 uses depthB alone with w = -1. Any other mode
  // mixes both by WaveValue.
  if (mode.Value() == 0) {
    w = 1.0f;
    q = 0.0f;
  } else if (mode.Value() == 1) {
    w = -1.0f;
    p = 0.0f;
  } else {
    w = WaveValue(mode.Value());
  }
  // Scales p and q so the larger becomes 1, and m restores the size in the outputs. When m is not
  // positive, no division happens.
  const float m = std::max(p, q);
  if (m > 0.0f) {
    p /= m;
    q /= m;
  }
  // For mode 0, p=1, q=0, w=1 gives phi = t. For mode 1, p=0, q=1, w=-1 gives phi = -t, so the
  // tilt runs the other way.
  const float phi = TimelineValue() * ((p + q) / 2 * w + (p - q) / 2);
  // Stays in [-m, 0] and reaches 0 whenever cos(phi) is ±1.
  effect->SetFloat("amplitude", (std::fabs(std::cos(phi)) - 1.0f) * m);
  effect->SetFloat("p_amplitude", std::sin(phi) * pitch.ScaledValue() * m * 10.0f);
  DrawByMaskMode(renderer);
}

// ---- stretch ------------------------------------------------------------------------------

DS_StretchFX::DS_StretchFX() { speed.SetScale(0.05f); }

bool DS_StretchFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StretchFX", kVersion);
  archive->WriteInt(mode.Value());
  SaveParam(archive, stretchA);
  SaveParam(archive, stretchB);
  return DS_LineBased::Save(archive);
}

// There is only one layout, so the version is ignored.
void DS_StretchFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  archive->ReadInt(mode.Value());
  LoadParam(archive, stretchA);
  LoadParam(archive, stretchB);
  ReadLineBlock(archive);
}

void DS_StretchFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  const float p = stretchA.ScaledValue();
  const float q = stretchB.ScaledValue();
  // Mode 0 uses -q, mode 1 uses p, and other modes blend p and q by WaveMix.
  const float r = mode.Value() == 0 ? -q : mode.Value() == 1 ? p : WaveMix(mode.Value(), p, q);
  amplitude = r * TimelineValue();
}

void DS_StretchFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  SetLineParameters(renderer);
  effect->SetFloat("amplitude", amplitude);
  DrawByMaskMode(renderer);
}
