/*
 * Writes the stored archive blocks of the particle generators in nesting order. Each writer puts
 * down its own block header and fields, then calls the writer of the block beneath it, so an
 * origin block runs into static, textured, particle-generator and scene-object blocks. Fields
 * added in later block versions are written only when `version` reaches them. UseTimeline puts a
 * CycleTimeline, whose value and state a test sets, into a smart timing object.
 */
#include "generator_fixtures.h"

namespace generator_fixtures {

void WriteParticleGeneratorBlock(ArchiveWriter& w, int version, const GeneratorValues& v) {
  w.Block(L"DS_ParticleGenerator", version);
  // Version 2 adds the stored points: a count, then x, y and z for each point.
  if (version >= 2) {
    w.Int(static_cast<int32_t>(v.stored.size()));
    for (const D3DXVECTOR3& p : v.stored) w.Float(p.x).Float(p.y).Float(p.z);
  }
  if (version >= 3)
    w.UInt(v.trailLife).UInt(v.trailRate).UInt(v.trailSize).UInt(v.trailSpeed).Int(v.trailEnabled);
  // The scene-object block follows whatever the version.
  sprite_fixtures::WriteSceneObjectBlock(w);
}

void WriteTexBlock(ArchiveWriter& w, int version, int baseVersion, const GeneratorValues& v) {
  w.Block(L"DS_TexParticleGenerator", version);
  // The image count comes first, then a name and id for each image.
  w.Int(static_cast<int32_t>(v.images.size()));
  for (const FileLinkKey& key : v.images) w.WString(key.name).Int64(key.id);
  w.WString(v.effect.name).Int64(v.effect.id);
  w.Int(v.colourA).UInt(v.transparencyA).Int(v.colourB).UInt(v.transparencyB);
  w.Int(v.blendMode);
  if (version >= 2) w.Int(v.flipVertical).Int(v.mirrorHorizontal);
  if (version >= 3) w.Int(v.textureSource);
  // The base block uses its own version, independent of this block's.
  WriteParticleGeneratorBlock(w, baseVersion, v);
}

void WriteCorners(ArchiveWriter& w, const GeneratorValues& v) {
  // No block header, just twelve floats in order.
  for (float c : v.corners) w.Float(c);
}

void WriteStaticBlock(ArchiveWriter& w, const GeneratorValues& v) {
  w.Block(L"DS_StaticGenerator", 1).Float(v.origin.x).Float(v.origin.y).Float(v.origin.z);
  WriteTexBlock(w, 3, 3, v);
}

void WriteOriginBlock(ArchiveWriter& w, int version, const GeneratorValues& v) {
  w.Block(L"DS_ParticleOriginGenerator", version);
  w.UInt(v.originLife).UInt(v.emissionRate).UInt(v.size).UInt(v.direction);
  if (version >= 2) w.UInt(v.spread);
  w.UInt(v.speed);
  WriteStaticBlock(w, v);
}

CycleTimeline& UseTimeline(QXI_SmartTiming& timing, int kind, float value, int state) {
  // The kind is set before the timeline is installed.
  timing.Value() = kind;
  auto* timeline = new CycleTimeline();
  timeline->value = value;
  timeline->state = state;
  timing.SetTimeline(DS_SafePtr<QXI_Timing>(timeline));
  // The reference lets a caller change the value or state after the timing holds the timeline.
  return *timeline;
}

}  // namespace generator_fixtures
