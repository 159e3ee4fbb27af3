/*
 * Builds a fan of rays as sprite quads in layer 0 and draws them on the masked path. Advance turns
 * the rotation clock and turns its local time into the matrix `rotation` according to the mode.
 * WriteRays, run at bind and again before every draw, reads that matrix to aim the first ray, so
 * the fan shows the angle of the last Advance. In irregular mode the C random sequence is reseeded
 * from the stored seed for each write and then set going again afterwards.
 */
#include "objects/generators/radial_rays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

// The fields are written in the same order that Load reads them; the two lists must change
// together.
bool DS_RadialRays::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RadialRays", kVersion);
  SaveParam(archive, length);
  SaveParam(archive, width);
  SaveParam(archive, count);
  archive->WriteInt(textureSlot.Value());
  archive->WriteInt(irregular.Value());
  SaveParam(archive, seed);
  SaveParam(archive, regularity);
  SaveParam(archive, rotationSpeed);
  archive->WriteInt(rotationMode.Value());
  SaveParam(archive, fadeFloor);
  SaveParam(archive, swingAmplitude);
  return DS_StaticGenerator::Save(archive);
}

void DS_RadialRays::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, length);
  LoadParam(archive, width);
  LoadParam(archive, count);
  LoadParam(archive, textureSlot);
  LoadParam(archive, irregular);
  LoadParam(archive, seed);
  LoadParam(archive, regularity);
  LoadParam(archive, rotationSpeed);
  LoadParam(archive, rotationMode);
  LoadParam(archive, fadeFloor);
  LoadParam(archive, swingAmplitude);
  DS_StaticGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_RadialRays::Advance(float time, DS_ParticlesObj&) {
  rotationClock.Advance(time, rotationSpeed.ScaledValue());
  float angle = rotationClock.localTime;
  // Mode 1 runs the clock's time backward; any mode other than 1 or 2 keeps the forward angle.
  if (rotationMode.Value() == 1) angle = -rotationClock.localTime;
  // Swinging stays within plus and minus the amplitude: with an amplitude of 0.5 the angle moves
  // between -0.5 and 0.5 radians.
  if (rotationMode.Value() == 2) angle = std::sin(rotationClock.localTime) * swingAmplitude.ScaledValue();
  D3DXMatrixRotationZ(&rotation, angle);
}

void DS_RadialRays::BindRenderObject(DS_ParticlesObj& object) {
  DS_StaticGenerator::BindRenderObject(object);
  CreateTarget();
  object.SetLayerCount(1);
  // Writing at bind fills layer 0 before the first Draw runs.
  WriteRays(object);
}

void DS_RadialRays::WriteRays(DS_ParticlesObj& object) {
  // One value is taken from the running sequence and used later as the new seed, so later callers
  // of rand() do not repeat this fan's seeded numbers.
  const unsigned int saved = static_cast<unsigned int>(std::rand());
  const bool random = irregular.Value() != 0;
  if (random) std::srand(seed.Value());
  const uint32_t n = std::min<uint32_t>(count.Value(), kMaxObjectSprites);
  object.SetLayerSize(0, n);
  if (object.LockLayer(0)) {
    float l = static_cast<float>(length.Value()), w = static_cast<float>(width.Value());
    float alpha = colourA.Alpha();
    const float f = fadeFloor.ScaledValue();
    // With a fade floor of 0.25, a timeline value of 0 gives k = 0.25 and a value of 1 gives k =
    // 1.
    const float k = FiniteOrZero(timing.Current()->GetValue() * (1 - f) + f);
    // Timing mode 0 shrinks the rays and mode 1 fades them; any other mode leaves both as they
    // are.
    if (timing.Value() == 0) {
      l *= k;
      w *= k;
    } else if (timing.Value() == 1) {
      // For example, alpha 255 and k 0.5 give 127.
      alpha = std::trunc(alpha * k);
    }
    const D3DCOLOR colour = PackSpriteColour(colourA.Value(), alpha / 255.0f);
    const float m = regularity.ScaledValue();
    // With n = 0 the step is 0 and the loop below never runs.
    const float step = n > 0 ? 6.2831855f / static_cast<float>(n) : 0.0f;
    D3DXVECTOR3 v;
    const D3DXVECTOR3 x(l, 0, 0);
    // The first ray is the x axis at full length l, turned by the fan's current angle.
    D3DXVec3TransformNormal(&v, &x, &rotation);
    const D3DXVECTOR3 start = origin.Value();
    for (uint32_t i = 0; i < n; ++i) {
      // r runs from m at a fraction of 0 up to 1 at a fraction of 1, so the shortest ray is m of
      // the full length.
      const float r = random ? m + RandomFraction() * (1 - m) : 1.0f;
      SpriteQuad quad;
      // v has length l, so r·l is the true length of v·r. Both end widths are r·w, so each ray has
      // the same width along its whole length.
      MakeSegmentSpriteQuad(quad, start, v * r, r * w, r * w, r * l);
      // The coordinates sit 0.01 inside the texture's edges.
      const float uv[4][2] = {{0.01f, 0.99f}, {0.01f, 0.01f}, {0.99f, 0.99f}, {0.99f, 0.01f}};
      for (int c = 0; c < 4; ++c) {
        quad[c].u = uv[c][0];
        quad[c].v = uv[c][1];
      }
      SetQuadColour(quad, colour);
      object.SetSprite(0, i, quad);
      // The turn lies between m·step and (2 − m)·step and averages one step. With m = 1 it is
      // exactly one step, so the rays are evenly spaced.
      const float turn = random ? m * step + RandomFraction() * (2 - 2 * m) * step : step;
      D3DXMATRIX by;
      D3DXMatrixRotationZ(&by, turn);
      const D3DXVECTOR3 was = v;
      D3DXVec3TransformNormal(&v, &was, &by);
    }
    object.UnlockLayer(0);
  }
  if (random) std::srand(saved);
}

void DS_RadialRays::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  WriteRays(object);
  // A slot out of range binds no texture.
  const int slot = textureSlot.Value();
  DrawMaskedLayer(renderer, object, slot >= 0 ? SlotTexture(static_cast<size_t>(slot)) : nullptr);
}
