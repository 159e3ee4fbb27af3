/*
 * Drives one explosion sprite by saving and loading its parameters, placing and sizing the sprite
 * on each update, and setting the effect's parameters before each draw. UpdateParticle builds a
 * drift clock, burstTime, out of the steps of the frame clock. PrepareDraw turns that clock into
 * an offset on both noise shifts, and moves shiftTo into shiftFrom through NextShift once per
 * whole second. Restart, or a timeline that is off, resets the shifts and the drift clock, so a
 * seeded sequence replays from its first pair. AcquireEffect has to run before drawing, because it
 * fetches the textures and the first shift target.
 */
#include "objects/effect_sprites/explosion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "core/timing/smart_timing.h"
#include "objects/effect_sprites/legacy_timing.h"
#include "objects/sprites/particle_geom_array.h"
#include "player/document/doc_res_manager.h"

namespace {

// Splits the colour into three floats from 0 to 1, with red taken from the low byte. For example,
// 0x00FF8000 gives red 0, green 128/255 and blue 1.
void SetColour(ID3DXEffect* effect, const char* name, unsigned long rgb) {
  const float colour[3] = {(rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                           ((rgb >> 16) & 0xFF) / 255.0f};
  effect->SetFloatArray(name, colour, 3);
}

}  // namespace

// Replaces the base defaults for the second colour, size and frame speed; every other parameter
// keeps its member initialiser.
DS_ExplosionConstructor::DS_ExplosionConstructor() {
  secondColour.Set(0);
  size.Set(250);
  frameSpeed.Set(100);
}

DS_ExplosionConstructor::DS_ExplosionConstructor(const DS_ExplosionConstructor& other)
    : DS_StatBaseFXCtrl(other),
      fade(other.fade),
      noiseA(other.noiseA),
      noiseB(other.noiseB),
      drift(other.drift),
      driftSpeed(other.driftSpeed),
      seed(other.seed),
      randomShifts(other.randomShifts),
      secondColour(other.secondColour),
      gradientTexture(other.gradientTexture),
      noiseTexture(other.noiseTexture),
      shiftFrom(other.shiftFrom),
      shiftTo(other.shiftTo),
      lastShiftSecond(other.lastShiftSecond),
      shiftCount(other.shiftCount) {}

// Writes this block with version 3, then the fields in the order Load reads them, then the base
// block. The five legacy values are never written, because the version stamp of 3 tells Load to
// skip them.
bool DS_ExplosionConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ExplosionConstructor", kVersion);
  // Each parameter's stored raw value is written, not its scaled value.
  for (const UINTSclaleTo<float>* value : {&fade, &noiseA, &noiseB}) archive->WriteUInt(value->Value());
  archive->WriteUInt(drift.Value());
  archive->WriteUInt(driftSpeed.Value());
  archive->WriteUInt(seed.Value());
  archive->WriteInt(randomShifts.Value());
  archive->WriteInt(static_cast<int>(secondColour.Value()));
  return DS_StatBaseFXCtrl::Save(archive);
}

// The read order must match Save field for field, because the stream carries no field names.
void DS_ExplosionConstructor::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, fade);
  LoadParam(archive, noiseA);
  LoadParam(archive, noiseB);
  LoadParam(archive, drift);
  LoadParam(archive, driftSpeed);
  // The values are zeroed, so an archive of version 2 or later leaves them at 0 and they go
  // unused.
  unsigned int legacy[5] = {};
  // Only archives older than version 2 hold these five values, and they sit between the drift
  // speed and the seed.
  if (version < 2)
    for (unsigned int& value : legacy) archive->ReadUInt(value);
  LoadParam(archive, seed);
  LoadParam(archive, randomShifts);
  unsigned long colour = secondColour.Value();
  ReadParamValue(archive, colour);
  secondColour.Set(colour);
  // The base block carries its own version, which is read from the archive rather than passed down
  // from this class's version.
  DS_StatBaseFXCtrl::Load(archive, archive.ReadParentVersion());
  // From version 2 on, the timing lives in the base data. An archive that has already ended leaves
  // the timing as it was loaded.
  if (version >= 2 || archive->Ended()) return;
  const unsigned int a = legacy[0], b = legacy[1], c = legacy[2], d = legacy[3], e = legacy[4];
  timing.Value() = kTimingRandom;
  // Example: legacy values a=200, b=300, c=400, d=100 and e=50 give off (100+50)/10 = 15, on 30,
  // first 20 and fade 40.
  InstallLegacyRandomTimeline(timing, (d + e) / 10, b / 10, a / 10, c / 10);
}

// With shiftCount back at 1, a fixed seed makes the next NextShift reproduce the first pair of the
// sequence.
void DS_ExplosionConstructor::Restart() {
  DS_StatBaseFXCtrl::Restart();
  shiftFrom = shiftTo = D3DXVECTOR2(0, 0);
  shiftCount = 1;
  burstTime = lastBurstInput = 0;
}

// The first picture supplies the gradient and the second supplies the noise. Drawing a shift here
// sets shiftTo before the first draw.
void DS_ExplosionConstructor::AcquireEffect() {
  DS_StatBaseFXCtrl::AcquireEffect();
  gradientTexture = FirstImageTexture(image);
  noiseTexture = FirstImageTexture(secondImage);
  NextShift();
}

// A shift sets only shiftTo. The caller moves the old target into shiftFrom first.
void DS_ExplosionConstructor::NextShift() {
  // A random shift takes one pair from the running generator and leaves shiftCount unchanged.
  if (randomShifts.Value() != 0) {
    // x is drawn in its own statement so that it always comes before y, because argument
    // evaluation order is unspecified.
    const float x = Random01();
    shiftTo = D3DXVECTOR2(x, Random01());
    return;
  }
  // The shared std::rand generator is reseeded and shiftCount pairs are drawn, keeping only the
  // last. For example, a count of 3 keeps the third pair and moves the count to 4, so the work
  // grows with every shift.
  std::srand(seed.Value());
  for (int32_t i = 0; i < shiftCount; ++i) {
    const float x = Random01();
    shiftTo = D3DXVECTOR2(x, Random01());
  }
  ++shiftCount;
}

void DS_ExplosionConstructor::UpdateParticle(SpriteParticle& sprite) {
  // A frame clock that has gone backwards, as after a restart, would give a negative step.
  // Clamping makes that step 0 instead.
  if (lastBurstInput > frameTime) lastBurstInput = frameTime;
  burstStep = frameTime - lastBurstInput;
  lastBurstInput = frameTime;
  // The step is capped at 0.2 s so that a long pause cannot make the drift jump. For example, a
  // step of 0.5 with driftSpeed 50 (scaled to 0.25) adds 0.2 × 0.25 = 0.05.
  burstTime += std::min(burstStep, 0.2f) * driftSpeed.ScaledValue();

  const QXI_Timing* timeline = timing.Current();
  const int state = timeline->GetState();
  if (state == kTimelineOff) {
    shiftFrom = shiftTo = D3DXVECTOR2(0, 0);
    shiftCount = 1;
    lastBurstInput = burstTime = 0;
  }
  sprite.position = centre.Value();
  float s = 1.0f;
  // While fading in, pulse reaches 1 at v = 0.2 and the scale runs from 0.25 up to 1. At v = 0.5,
  // pulse is 1 and s is 0.625.
  if (state == kTimelineFadingIn) {
    const float v = timeline->GetValue();
    sprite.pulse = std::min(v * 5, 1.0f);
    sprite.Recolour(*this);
    s = v * 3 * 0.25f + 0.25f;
  }
  // Size 250 halves to 125, and with s = 0.625 that gives 78.125. A timeline that is off gives 0,
  // which hides the sprite.
  const float half = state == kTimelineOff ? 0.0f : static_cast<float>(size.Value() / 2) * s;
  sprite.halfWidth = sprite.halfHeight = half;
}

bool DS_ExplosionConstructor::PrepareDraw(DS_ABRender&, ParticleGeomArray&) {
  // The fraction f is the position within the current second. The shader receives it as the weight
  // between the two shifts.
  const float whole = std::floor(frameTime);
  const float f = frameTime - whole;
  // Entering a new whole second makes the old target the start and draws a new target. A jump of
  // several seconds still moves only one shift.
  if (whole > lastShiftSecond) {
    shiftFrom = shiftTo;
    NextShift();
    lastShiftSecond = whole;
  }
  // The shifts follow the clock even when nothing can be drawn.
  ID3DXEffect* e = effectObject.Get();
  // Returning false tells the run-time object not to draw the sprites this frame.
  if (!e) return false;
  // The noise moves against the drift direction, by an amount that grows with the drift clock.
  const float ox = -drift.UnitX().x * burstTime, oy = -drift.UnitX().y * burstTime;
  const QXI_Timing* timeline = timing.Current();
  const int state = timeline->GetState();
  const float v = timeline->GetValue();
  // phase_1st is 2(1 − v) while fading in, so v = 0.25 gives 1.5. phase_3rd is 1 − v while fading
  // out. Both are 0 in every other state.
  const float phase1 = state == kTimelineFadingIn ? 2 * (1 - v) : 0.0f;
  const float phase3 = state == kTimelineFadingOut ? 1 - v : 0.0f;

  e->SetTechnique("Main");
  e->SetTexture("GradientTex", gradientTexture.Get());
  e->SetTexture("NoiseTex", noiseTexture.Get());
  SetColour(e, "color1", colour.Value());
  SetColour(e, "color2", secondColour.Value());
  // The same drift offset is added to both shifts, so the blend between them is unaffected by the
  // drift.
  const float noiseShift[4] = {shiftFrom.x + ox, shiftFrom.y + oy, shiftTo.x + ox, shiftTo.y + oy};
  e->SetFloatArray("noise_shift", noiseShift, 4);
  const float noiseParams[3] = {fade.ScaledValue(), noiseA.ScaledValue(), noiseB.ScaledValue()};
  e->SetFloatArray("noise_params", noiseParams, 3);
  // For example, a frame time of 3.25 gives the pair (0.25, 0.75).
  const float time[2] = {f, 1 - f};
  e->SetFloatArray("time", time, 2);
  const float phase3rd[2] = {phase3, 1 - phase3};
  e->SetFloatArray("phase_3rd", phase3rd, 2);
  e->SetFloat("phase_1st", phase1);
  return true;
}
