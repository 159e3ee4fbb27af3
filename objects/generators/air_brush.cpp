/*
 * Implements the airbrush generators, which stamp particles at given points. Each particle stores
 * its place and its channels, is written into layer 0 of the bound particle object, and is drawn
 * masked through a target. Save always writes the version 3 layout, with five channel pairs per
 * particle, while Load reads all three layouts. The custom variant animates the frames of a brush
 * image and rewrites the sprites only when the timeline's opacity changes.
 */
#include "objects/generators/air_brush.h"

#include "core/params/param_archive.h"
#include "objects/generators/particles_obj.h"
#include "objects/link_writing.h"
#include "player/document/doc_res_manager.h"

namespace {

// A particle's place: x, y and depth.
constexpr uint64_t kParticlePlaceBytes = 12;
// Channel k and channel k + 5 travel as a pair.
constexpr int kPairedChannels = 5;
constexpr int kRotationOffsetChannel = 9;

void SetChannel(GenParticle& particle, int64_t channel, float value) {
  // Counts above five name channels past the ten; their values are read and dropped.
  if (channel < kParticleChannels) particle.channels[channel] = value;
}

// From version 2: the channel count, then per k channel k and, from version 3, k + 5.
void ReadChannels(DS_IOF_Archive& archive, int version, GenParticle& particle) {
  // The count is followed by one float per item, or two from version 3. That per-item byte size is
  // passed to ReadCounted along with the count.
  unsigned int n = 0;
  archive->ReadUInt(n);
  const bool pairs = version >= 3;
  ReadCounted(archive.Stream(), n, pairs ? 8 : 4, [&](int64_t k) {
    float value = 0;
    archive->ReadFloat(value);
    // A value read after the archive has ended is not stored.
    if (!archive->Ended()) SetChannel(particle, k, value);
    if (!pairs) return;
    archive->ReadFloat(value);
    if (!archive->Ended()) SetChannel(particle, k + kPairedChannels, value);
  });
}

// From version 2 the particle count is unsigned; earlier versions store a signed count.
void ReadBrushParticles(DS_IOF_Archive& archive, int version, GenParticleList& particles) {
  int64_t count = 0;
  if (version >= 2) {
    unsigned int n = 0;
    archive->ReadUInt(n);
    count = n;
  } else {
    int n = 0;  // a negative count reads as none
    archive->ReadInt(n);
    count = n;
  }
  // From version 2, each particle takes at least 16 bytes, being its place plus a channel count;
  // earlier particles take 12.
  const uint64_t each = version >= 2 ? kParticlePlaceBytes + 4 : kParticlePlaceBytes;
  ReadCounted(archive.Stream(), count, each, [&](int64_t) {
    D3DXVECTOR3 at(0, 0, 0);
    archive->ReadFloat(at.x);
    archive->ReadFloat(at.y);
    archive->ReadFloat(at.z);
    GenParticle particle(at);
    // Before version 3, only the first five channels were stored, so this channel is zeroed.
    if (version < 3) particle.channels[kRotationOffsetChannel] = 0;
    if (version >= 2) ReadChannels(archive, version, particle);
    // Particles past the cap are read, so the stream stays aligned, and dropped.
    if (!archive->Ended() && particles.size() < kMaxObjectSprites) particles.push_back(std::move(particle));
  });
}

}  // namespace

// ---- DS_AirBrush -------------------------------------------------------------------------

bool DS_AirBrush::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_AirBrush", kVersion);
  SaveParam(archive, brushSize);
  // The count and each particle's channel count use the unsigned form that version 2 and later
  // read.
  archive->WriteUInt(static_cast<unsigned int>(brushParticles.size()));
  for (const GenParticle& particle : brushParticles) {
    archive->WriteFloat(particle.position.x);
    archive->WriteFloat(particle.position.y);
    archive->WriteFloat(particle.position.z);
    // Five pairs always cover channels 0 through 9, matching the version 3 read.
    archive->WriteUInt(kPairedChannels);
    for (int k = 0; k < kPairedChannels; ++k) {
      archive->WriteFloat(particle.channels[k]);
      archive->WriteFloat(particle.channels[k + kPairedChannels]);
    }
  }
  return DS_TexParticleGenerator::Save(archive);
}

void DS_AirBrush::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, brushSize);
  ReadBrushParticles(archive, version, brushParticles);
  DS_TexParticleGenerator::Load(archive, archive.ReadParentVersion());
}

// Layer 0 is drawn masked, using the texture in slot 0.
void DS_AirBrush::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawMaskedLayer(renderer, object, SlotTexture(0));
}

void DS_AirBrush::BindRenderObject(DS_ParticlesObj& object) {
  DS_TexParticleGenerator::BindRenderObject(object);
  // The masked path draws through the target; without one an effect would show nothing.
  CreateTarget();
  // Every particle lives in a single layer.
  object.SetLayerCount(1);
}

void DS_AirBrush::AddParticle(const D3DXVECTOR3& at) {
  // A particle past the cap is dropped, but the sprites are still rewritten.
  if (brushParticles.size() < kMaxObjectSprites) brushParticles.emplace_back(at);
  WriteSprites();
}

void DS_AirBrush::WriteSprites() {
  // An unbound brush writes nothing. Binding writes the sprites later.
  if (!boundObject) return;
  DS_ParticlesObj& object = *boundObject;
  object.SetLayerSize(0, static_cast<uint32_t>(brushParticles.size()));
  if (!object.LockLayer(0)) return;
  const float size = static_cast<float>(brushSize.Value());
  // The opacity that was written is remembered, so Advance rewrites only when it changes.
  const float opacity = writtenOpacity = timing.Current()->GetValue();
  for (uint32_t i = 0; i < object.Layer(0).count; ++i)
    SetRotatedParticleSprite(object, i, brushParticles[i], size, size * aspect, opacity, colourA);
  object.UnlockLayer(0);
}

// ---- DS_CustomAirBrush -------------------------------------------------------------------

DS_CustomAirBrush::DS_CustomAirBrush() {
  // A scale of 0.01 with a stored value of 100 gives a speed of 1.
  animationSpeed.SetScale(0.01f);
  animationSpeed.Set(100);
}

bool DS_CustomAirBrush::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_CustomAirBrush", kVersion);
  WriteImageLink(archive, brushImage);
  SaveParam(archive, animationSpeed);
  return DS_AirBrush::Save(archive);
}

void DS_CustomAirBrush::Load(DS_IOF_Archive& archive, int) {
  ReadImageFileLink(archive, brushImage);
  LoadParam(archive, animationSpeed);
  DS_AirBrush::Load(archive, archive.ReadParentVersion());
}

void DS_CustomAirBrush::BindRenderObject(DS_ParticlesObj& object) {
  DS_AirBrush::BindRenderObject(object);
  // Without a document, the previous frames and aspect are kept.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    brushFrames = document->GetImageTextures(brushImage);
    aspect = brushFrames.aspect;
  }
  WriteSprites();
}

void DS_CustomAirBrush::Advance(float time, DS_ParticlesObj&) {
  animationClock.Advance(time, animationSpeed.ScaledValue());
  // The local time of the animation clock picks the frame according to each frame's delay.
  brushFrame.StepForward(brushFrames.delays, animationClock.localTime);
  // The particles never move, so written again they keep their places.
  if (timing.Current()->GetValue() != writtenOpacity) WriteSprites();
}

IDirect3DTexture9* DS_CustomAirBrush::BrushTexture() const {
  // A frame index outside the loaded frames, including when no frames are loaded, gives null.
  return brushFrame.index < brushFrames.textures.size() ? brushFrames.textures[brushFrame.index].Get()
                                                        : nullptr;
}

void DS_CustomAirBrush::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawMaskedLayer(renderer, object, BrushTexture());
}
