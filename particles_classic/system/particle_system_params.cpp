/*
 * Holds the parameter block of a classic particle system: the stored settings, their archive form,
 * each particle's start state and life factors, and the textures and effects loaded from the
 * current document. Save writes every field in one fixed order and Load reads it back, gating
 * later fields by the block version so that older files leave them at their current values.
 * InitParticle seeds each newborn's random values, spin, start angle, modulations, gravity and
 * drag. LifeFactor then turns those values and the particle's age into size and opacity
 * multipliers. LoadTextures and LoadEffect fill the resources the drawing code reads; Attach calls
 * both.
 */
#include "particles_classic/system/particle_system_params.h"

#include <cstdlib>
#include <utility>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/routines/modulation.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"

namespace {

// A COLORREF with all three channels full and a zero high byte; FirstColour answers it for an
// empty list.
constexpr uint32_t kWhiteColour = 0x00FFFFFF;

// Writes straight into the stored value, bypassing the set rule that LoadParam applies.
void ReadUIntDirect(DS_IOF_Archive& archive, MediaParamTB<unsigned int>& param) {
  archive->ReadUInt(param.Value());
}

// Files the link's bytes with the document being saved, then writes its key.
void SaveEffectLink(DS_IOF_Archive& archive, const DS_FileLink3& link) {
  // Without a current document only the key is written.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->StoreFileLink(link);
  WriteFileLinkKey(archive, link.Value());
}

// A screen size from the context's float size, 0 for nothing usable.
UINT ScreenExtent(float value) {
  // The negated test turns NaN, and anything under 1, into 0. Larger values are clamped to 16384
  // and truncated, so 1919.6 gives 1919.
  if (!(value >= 1.0f)) return 0;
  return value > 16384.0f ? 16384u : static_cast<UINT>(value);
}

}  // namespace

// The blur effect's link. LoadEffect fetches the glow's blur effect through it, and Save writes
// its key, which Load reads back and drops from block version 6 on.
DS_HLSLEffectFile AuxEffectLink() { return DS_HLSLEffectFile(202, L"assetpak.dll"); }

ParticleSystemParams::ParticleSystemParams() { InitDefaults(); }

// These are values an older archive may not hold; a Load of an older block leaves them in place.
void ParticleSystemParams::InitDefaults() {
  frameSpeed.SetScale(0.01f);
  spinSpeed.SetScale(0.05f);
  spinSpeed.Set(0);
  glowSurface.reduction.Value() = 50;
  glowColor.Value() = 0x0000FFFF;
  lateralWaveA.amplitude.SetScale(1.0f);
  lateralWaveA.amplitude.Set(50);
  lateralWaveB.amplitude.SetScale(1.0f);
  lateralWaveB.amplitude.Set(50);
}

// The resources the list leaves out (the textures and both effects) start empty in the copy and
// are filled by LoadTextures and LoadEffect when the copy is attached.
ParticleSystemParams::ParticleSystemParams(const ParticleSystemParams& other)
    : shapeName(other.shapeName),
      images(other.images),
      effect(other.effect),
      frameSpeed(other.frameSpeed),
      reverseFrames(other.reverseFrames),
      flipV(other.flipV),
      flipU(other.flipU),
      colours(other.colours),
      size(other.size),
      sizeEnvelope(other.sizeEnvelope),
      sizeVariation(other.sizeVariation),
      opacityEnvelope(other.opacityEnvelope),
      opacityVariation(other.opacityVariation),
      spinDirection(other.spinDirection),
      spinSpeed(other.spinSpeed),
      spinVariation(other.spinVariation),
      blendMode(other.blendMode),
      orientation(other.orientation),
      startAngle(other.startAngle),
      startAngleSpread(other.startAngleSpread),
      glowMode(other.glowMode),
      glowSurface(other.glowSurface),
      glowColor(other.glowColor),
      glowBrightness(other.glowBrightness),
      glowBlurPasses(other.glowBlurPasses),
      opacityWave(other.opacityWave),
      sizeWave(other.sizeWave),
      flags(other.flags),
      gravityDirection(other.gravityDirection),
      gravity(other.gravity),
      airResistance(other.airResistance),
      lateralWaveA(other.lateralWaveA),
      lateralWaveB(other.lateralWaveB) {
  // The blur surface copies its effect; the copy loads its own.
  glowSurface.SetEffect(nullptr);
}

// Copies stored values onto this block through each parameter's Set, and the envelopes and flags
// whole. Loaded textures, the effects and the glow surface's size and textures stay as they are;
// only its reduction is taken.
void ParticleSystemParams::Assign(const ParticleSystemParams& other) {
  const auto wave = [](ModeTwoScaledParams& to, const ModeTwoScaledParams& from) {
    to.mode.Set(from.mode.Value());
    to.frequency.Set(from.frequency.Value());
    to.amplitude.Set(from.amplitude.Value());
  };
  shapeName.Set(other.shapeName.Value());
  images.Set(other.images.Value());
  effect.Set(other.effect.Value());
  frameSpeed.Set(other.frameSpeed.Value());
  reverseFrames.Set(other.reverseFrames.Value());
  flipV.Set(other.flipV.Value());
  flipU.Set(other.flipU.Value());
  colours.mode.Set(other.colours.mode.Value());
  colours.positionSource.Set(other.colours.positionSource.Value());
  colours.colours.Set(other.colours.colours.Value());
  colours.transparency.Set(other.colours.transparency.Value());
  size.Set(other.size.Value());
  sizeEnvelope = other.sizeEnvelope;
  sizeVariation.Set(other.sizeVariation.Value());
  opacityEnvelope = other.opacityEnvelope;
  opacityVariation.Set(other.opacityVariation.Value());
  spinDirection.Set(other.spinDirection.Value());
  spinSpeed.Set(other.spinSpeed.Value());
  spinVariation.Set(other.spinVariation.Value());
  blendMode.Set(other.blendMode.Value());
  orientation.Set(other.orientation.Value());
  startAngle.Set(other.startAngle.Value());
  startAngleSpread.Set(other.startAngleSpread.Value());
  glowMode.Set(other.glowMode.Value());
  glowSurface.reduction.Set(other.glowSurface.reduction.Value());
  glowColor.Set(other.glowColor.Value());
  glowBrightness.Set(other.glowBrightness.Value());
  glowBlurPasses.Set(other.glowBlurPasses.Value());
  wave(opacityWave, other.opacityWave);
  wave(sizeWave, other.sizeWave);
  flags = other.flags;
  gravityDirection.Set(other.gravityDirection.Value());
  gravity.Set(other.gravity.Value());
  airResistance.Set(other.airResistance.Value());
  wave(lateralWaveA, other.lateralWaveA);
  wave(lateralWaveB, other.lateralWaveB);
}

// ---- archive ---------------------------------------------------------------------------

void ParticleSystemParams::Save(DS_IOF_Archive& archive) const {
  // The order here is the order Load reads at the newest block version, where each later group
  // sits behind its own version test.
  WriteNamedFileLinkData(archive, images.Value());
  SaveEffectLink(archive, effect);
  archive->WriteUInt(frameSpeed.Value());
  archive->WriteLong(reverseFrames.Value());
  archive->WriteLong(flipV.Value());
  archive->WriteLong(flipU.Value());
  archive->WriteUInt(size.Value());
  colours.Save(archive);
  archive->WriteUInt(sizeEnvelope.startFraction.Value());
  archive->WriteUInt(sizeEnvelope.endFraction.Value());
  archive->WriteUInt(opacityEnvelope.startFraction.Value());
  archive->WriteUInt(opacityEnvelope.endFraction.Value());
  archive->WriteUInt(sizeVariation.Value());
  archive->WriteUInt(opacityVariation.Value());
  archive->WriteLong(spinDirection.Value());
  archive->WriteUInt(spinSpeed.Value());
  archive->WriteUInt(spinVariation.Value());
  archive->WriteLong(blendMode.Value());
  archive->WriteUInt(sizeEnvelope.startScale.Value());
  archive->WriteUInt(sizeEnvelope.endScale.Value());
  // The format keeps the end opacity's slot for a second copy of the start opacity.
  archive->WriteUInt(opacityEnvelope.startScale.Value());
  archive->WriteUInt(opacityEnvelope.startScale.Value());
  archive->WriteLong(orientation.Value());
  archive->WriteUInt(startAngle.Value());
  archive->WriteUInt(startAngleSpread.Value());
  archive->WriteLong(glowMode.Value());
  archive->WriteUInt(static_cast<unsigned int>(glowSurface.reduction.Value()));
  archive->WriteInt(static_cast<int>(glowColor.Value()));
  archive->WriteUInt(glowBrightness.Value());
  archive->WriteLong(glowBlurPasses.Value());
  // The blur effect's link is written from AuxEffectLink, not from a field; Load skips its key.
  SaveEffectLink(archive, AuxEffectLink());
  opacityWave.Save(archive);
  sizeWave.Save(archive);
  archive->WriteInt(static_cast<int>(flags));
  archive->WriteLong(gravityDirection.Value());
  archive->WriteUInt(gravity.Value());
  archive->WriteUInt(airResistance.Value());
  lateralWaveA.Save(archive);
  lateralWaveB.Save(archive);
}

void ParticleSystemParams::LoadOldImageLinks(DS_IOF_Archive& archive) {
  int count = 0;
  archive->ReadInt(count);
  std::vector<DS_ImageFileLink> links;
  // A link is at least a string header and an id.
  ReadCounted(archive.Stream(), count, 9, [&](int64_t) {
    DS_ImageFileLink link;
    ReadImageFileLink(archive, link);
    // A link cut short by the end of the stream is not kept.
    if (!archive->Ended()) links.push_back(link);
  });
  // A stream that ended while reading leaves the image record unchanged. Otherwise the read links
  // replace the record's links and the first becomes its path.
  if (archive->Ended()) return;
  DS_NamedFileLinkData record = images.Value();
  record.imageLinks = links;
  if (!links.empty()) record.path = links.front().Value();
  images.Set(record);
}

void ParticleSystemParams::Load(DS_IOF_Archive& archive, long v) {
  // Versions before 7 store a plain list of image links; later ones store the whole named record.
  if (v < 7) {
    LoadOldImageLinks(archive);
  } else {
    DS_NamedFileLinkData record = images.Value();
    ReadNamedFileLinkData(archive, record);
    images.Set(record);
  }
  FileLinkKey key = effect.Value();
  ReadFileLinkKey(archive, key);
  effect.Set(key);
  LoadParam(archive, frameSpeed);
  ReadLongValue(archive, reverseFrames.Value());
  ReadLongValue(archive, flipV.Value());
  ReadLongValue(archive, flipU.Value());
  ReadUIntDirect(archive, size);
  // Before version 11 the colours are one first colour and a transparency, and the list keeps its
  // other entries.
  if (v < 11) {
    int first = 0;
    archive->ReadInt(first);
    std::vector<unsigned long>& list = colours.colours.Value();
    if (!archive->Ended()) {
      if (list.empty()) list.push_back(0);
      list[0] = static_cast<unsigned long>(static_cast<uint32_t>(first));
    }
    LoadParam(archive, colours.transparency);
  } else {
    colours.Load(archive);
  }
  // Each version test adds the fields that version brought in; a field outside the file's version
  // keeps its current value.
  if (v >= 2) {
    LoadParam(archive, sizeEnvelope.startFraction);
    LoadParam(archive, sizeEnvelope.endFraction);
    LoadParam(archive, opacityEnvelope.startFraction);
    LoadParam(archive, opacityEnvelope.endFraction);
    LoadParam(archive, sizeVariation);
    LoadParam(archive, opacityVariation);
    ReadLongValue(archive, spinDirection.Value());
    LoadParam(archive, spinSpeed);
    // Read through the set rule so that its scaled factor follows.
    LoadParam(archive, spinVariation);
    ReadLongValue(archive, blendMode.Value());
  }
  if (v >= 3) {
    LoadParam(archive, sizeEnvelope.startScale);
    LoadParam(archive, sizeEnvelope.endScale);
    LoadParam(archive, opacityEnvelope.startScale);
    // As in Save, the end opacity's slot holds the start opacity again, so both reads go to
    // startScale and the end scale keeps its value.
    LoadParam(archive, opacityEnvelope.startScale);
  }
  if (v >= 4) {
    ReadLongValue(archive, orientation.Value());
    ReadUIntDirect(archive, startAngle);
    ReadUIntDirect(archive, startAngleSpread);
  } else {
    // Blocks from before orientation existed turn their quads by spin when a spin speed is stored,
    // and otherwise not at all.
    orientation.Value() = spinSpeed.Value() != 0 ? 2 : 0;
    startAngle.Value() = 0;
    startAngleSpread.Value() = 0;
  }
  if (v >= 5) {
    ReadLongValue(archive, glowMode.Value());
    // The reduction is stored unsigned and the glow colour signed; both go through temporaries of
    // the stored type and are converted back.
    unsigned int blur = static_cast<unsigned int>(glowSurface.reduction.Value());
    archive->ReadUInt(blur);
    glowSurface.reduction.Value() = static_cast<int>(blur);
    int colour = static_cast<int>(glowColor.Value());
    archive->ReadInt(colour);
    glowColor.Value() = static_cast<unsigned long>(static_cast<uint32_t>(colour));
    LoadParam(archive, glowBrightness);
    ReadLongValue(archive, glowBlurPasses.Value());
  }
  if (v >= 6) {
    // The stored blur effect key is read past, since the blur effect always comes from
    // AuxEffectLink.
    FileLinkKey dropped;
    ReadFileLinkKey(archive, dropped);
  }
  if (v >= 8) {
    opacityWave.Load(archive);
    sizeWave.Load(archive);
  }
  if (v >= 9) {
    // The flags are stored as a signed int and kept as the same 32 bits.
    int stored = static_cast<int>(flags);
    archive->ReadInt(stored);
    flags = static_cast<uint32_t>(stored);
    ReadLongValue(archive, gravityDirection.Value());
    LoadParam(archive, gravity);
    LoadParam(archive, airResistance);
  }
  if (v >= 10) {
    lateralWaveA.Load(archive);
    lateralWaveB.Load(archive);
  }
}

// ---- simulation ------------------------------------------------------------------------

void ParticleSystemParams::SetAtlasCell(ClassicParticle& p) const {
  // A grid of 0 columns or rows is one cell wide, so the modulus never divides by 0.
  const uint32_t c = images.Value().gridColumns > 0 ? images.Value().gridColumns : 1;
  const uint32_t r = images.Value().gridRows > 0 ? images.Value().gridRows : 1;
  const uint32_t column = static_cast<uint32_t>(std::rand()) % c;
  const uint32_t row = static_cast<uint32_t>(std::rand()) % r;
  // Example: a 4 by 2 grid gives cell sizes 0.25 and 0.5. Column 3, row 1 gives offsets 0.75 and
  // 0.5, and MapToCell then maps a base u of 0..1 to 0.75..1.
  p.texTransform[0] = 1.0f / static_cast<float>(c);
  p.texTransform[1] = 1.0f / static_cast<float>(r);
  p.texTransform[2] = static_cast<float>(column) / static_cast<float>(c);
  p.texTransform[3] = static_cast<float>(row) / static_cast<float>(r);
}

void ParticleSystemParams::InitParticle(ClassicParticle& p,
                                        const DS_SafePtr<InnerParticleRoutine>& controlRoutine) const {
  SetAtlasCell(p);
  if (controlRoutine) p.SetControlRoutine(controlRoutine);
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Color(colours, Random01())), true);
  const float j = spinVariation.ScaledValue();
  // The spin magnitude runs from the scaled variation up to 1 as Random01 runs from 0 to 1. A
  // variation of 0.25 gives 0.25 up to 1, and a variation of 1 always gives 1.
  const float magnitude = j + (1.0f - j) * Random01();
  // values[1] and values[2] are the random inputs that SizeFactor and OpacityFactor read.
  p.values[1] = Random01();
  p.values[2] = Random01();
  // Direction 0 keeps the magnitude positive, 1 negates it and 2 picks a sign at random; any other
  // value leaves values[3] as it was. QuadRotation multiplies it by the spin clock.
  switch (spinDirection.Value()) {
    case 0:
      p.values[3] = magnitude;
      break;
    case 1:
      p.values[3] = -magnitude;
      break;
    case 2:
      p.values[3] = magnitude * RandomSign();
      break;
    default:
      break;
  }
  const float spread = static_cast<float>(startAngleSpread.Value());
  const float angle = static_cast<float>(startAngle.Value()) + RandomInRange(-spread, spread);
  // The start angle in degrees, spread by up to startAngleSpread either way, is turned into
  // radians and negated. Example: 90 with no spread stores a z rotation of -pi/2.
  D3DXMatrixRotationZ(&p.transform, -(angle * kPi / 180.0f));
  // The opacity and size waves drive factors 2 and 1, the ones OpacityFactor and SizeFactor scale
  // by. The lateral waves drive factors 4 and 5, which the quad writer uses as offsets along the
  // particle's direction and normal.
  AttachFactorModulation(opacityWave, 2, p);
  AttachFactorModulation(sizeWave, 1, p);
  if (flags & kLateralWaves) {
    AttachCenteredModulation(lateralWaveA, 4, p);
    AttachCenteredModulation(lateralWaveB, 5, p);
  }
  if (flags & kGravity) {
    const float g = gravity.ScaledValue();
    // Direction 1 pulls along +y and 2 along -y; any other value leaves the acceleration
    // untouched.
    if (gravityDirection.Value() == 1) p.acceleration = D3DXVECTOR3(0, g, 0);
    if (gravityDirection.Value() == 2) p.acceleration = D3DXVECTOR3(0, -g, 0);
  }
  // Drag is added only for a positive scaled resistance.
  if (airResistance.ScaledValue() > 0)
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_AirResist(airResistance.ScaledValue())), false);
}

float ParticleSystemParams::LifeFactor(const ClassicParticle& p, bool bare, float variation, float random,
                                       int factor, const FourPercentParams& envelope, float lifetime) const {
  // A bare factor is the particle's random value alone, with no variation, base factor or
  // envelope.
  if (bare) return random;
  // Example: a variation of 0.5 and a random value of 0.4 scale the factor by 0.8.
  const float base = (1.0f - variation * random) * p.factors[factor];
  // A lifetime of 0 or less, or NaN, has no age fraction, so the envelope is skipped.
  if (!(lifetime > 0)) return base;
  // a is values[0] as a fraction of the lifetime.
  const float a = p.values[0] / lifetime;
  const float growEnd = envelope.startFraction.ScaledValue();
  const float shrinkStart = envelope.endFraction.ScaledValue();
  const float startScale = envelope.startScale.ScaledValue();
  const float endScale = envelope.endScale.ScaledValue();
  // A ramp of no width gives its end value rather than a division by 0.
  if (a < growEnd) {
    if (!(growEnd > 0)) return base;
    // Example: growEnd 0.2, startScale 0.5 and a 0.1 give base x 0.75.
    return base * (startScale + (1.0f - startScale) * a / growEnd);
  }
  // The grow ramp is tested first, so where it overlaps the shrink ramp the grow ramp wins.
  if (a > shrinkStart) {
    const float width = 1.0f - shrinkStart;
    if (!(width > 0)) return base * endScale;
    // Example: shrinkStart 0.8, endScale 0 and a 0.9 give base x 0.5, falling to 0 at the end of
    // life.
    return base * (endScale + (1.0f - endScale) * (1.0f - a) / width);
  }
  return base;
}

float ParticleSystemParams::SizeFactor(const ClassicParticle& p, float lifetime) const {
  // Size uses the size variation, values[1], factor 1 and the size envelope; kBareSizeFactor
  // leaves only values[1].
  return LifeFactor(p, (flags & kBareSizeFactor) != 0, sizeVariation.ScaledValue(), p.values[1], 1,
                    sizeEnvelope, lifetime);
}

float ParticleSystemParams::OpacityFactor(const ClassicParticle& p, float lifetime) const {
  return LifeFactor(p, (flags & kBareOpacityFactor) != 0, opacityVariation.ScaledValue(), p.values[2], 2,
                    opacityEnvelope, lifetime);
}

void ParticleSystemParams::AdvanceTime(float time) {
  frameSpeed.Advance(time);
  // The spin clock advanced here is the one QuadRotation reads.
  spinSpeed.Advance(time);
  for (TextureSet& set : textureSets) {
    // Every texture set steps its frames by the frame clock, backwards when reverseFrames is set.
    if (reverseFrames.Value() != 0)
      set.StepBackward(frameSpeed.clockTime);
    else
      set.StepForward(frameSpeed.clockTime);
  }
}

// ---- resources ---------------------------------------------------------------------------

void ParticleSystemParams::LoadTextures() {
  // The sets are cleared first, so a missing document or missing images leave no sets at all.
  textureSets.clear();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return;
  // With kStretchImages the textures load with the default D3DX filter; otherwise they load
  // unfiltered.
  const DWORD filter = (flags & kStretchImages) ? D3DX_DEFAULT : D3DX_FILTER_NONE;
  // A set without a texture (its image is missing) counts as none: no black squares.
  for (const DS_ImageFileLink& link : images.Value().imageLinks) {
    TextureSet set = document->GetTextureSet(link, filter);
    if (!set.textures.empty()) textureSets.push_back(std::move(set));
  }
}

void ParticleSystemParams::LoadEffect() {
  // Both effects are released first, so without a document the block is left with none.
  effectRef.Reset();
  auxEffect.Reset();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (document) effectRef = document->GetEffect(effect);
  if (const SceneContext* context = SceneContext::Current()) {
    glowSurface.screenWidth = ScreenExtent(context->ImageWidth());
    glowSurface.screenHeight = ScreenExtent(context->ImageHeight());
    // The blur targets are sized and made only when both sides are usable; otherwise DrawGlow
    // makes them at the first glow.
    if (glowSurface.screenWidth != 0 && glowSurface.screenHeight != 0) {
      glowSurface.UpdateSize();
      glowSurface.CreateTextures();
    }
  }
  if (document) auxEffect = document->GetEffect(AuxEffectLink());
  // The blur of the glow runs on the blur effect, not the particle effect.
  glowSurface.SetEffect(auxEffect.Get());
}

QuadTexCoords ParticleSystemParams::TexCoords() const {
  // Without a texture set the whole 0..1 range is used.
  const float us = textureSets.empty() ? 1.0f : textureSets.front().uScale;
  const float vs = textureSets.empty() ? 1.0f : textureSets.front().vScale;
  return BaseTexCoords(us, vs, flipU.Value() != 0, flipV.Value() != 0);
}

float ParticleSystemParams::QuadHeight() const {
  const float aspect = textureSets.empty() ? 1.0f : textureSets.front().aspect;
  // Example: a width of 40 with an aspect of 0.5 gives a height of 20.
  return QuadWidth() * aspect;
}

uint32_t ParticleSystemParams::FirstColour() const {
  const std::vector<unsigned long>& list = colours.colours.Value();
  // Only the low 32 bits of the first entry are kept.
  return list.empty() ? kWhiteColour : static_cast<uint32_t>(list.front());
}
