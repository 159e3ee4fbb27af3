#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/links/file_link_key.h"
#include "objects/generators/particles_obj.h"
#include "objects/generators/static_generators.h"
#include "sprite_fixtures.h"
#include "support/archive_writer.h"

// Stored blocks of the particle generators as the authoring tool writes them, and
// generators to run without a device.
namespace generator_fixtures {

// A value for every stored field, each its own, so that a swap shows.
struct GeneratorValues {
  std::vector<D3DXVECTOR3> stored{{3, 4, 5}, {6, 7, 8}};
  uint32_t trailLife = 21, trailRate = 31, trailSize = 41, trailSpeed = 51;
  int32_t trailEnabled = 1;
  std::vector<FileLinkKey> images{{L"star.dds", 11}, {L"glow.dds", 12}};
  FileLinkKey effect{L"assetpak.dll", 116};
  int32_t colourA = 0x00112233, colourB = 0x00445566;
  uint32_t transparencyA = 20, transparencyB = 60;
  int32_t blendMode = 3, flipVertical = 2, mirrorHorizontal = 5, textureSource = 7;
  D3DXVECTOR3 origin{12, 13, 14};
  uint32_t originLife = 25, emissionRate = 9, size = 17, direction = 80, spread = 15, speed = 100;
  float corners[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

// The "DS_ParticleGenerator" block of `version` over the scene-object block.
void WriteParticleGeneratorBlock(ArchiveWriter& w, int version, const GeneratorValues& v = {});
// "DS_TexParticleGenerator" of `version` over the particle generator of `baseVersion`.
void WriteTexBlock(ArchiveWriter& w, int version, int baseVersion = 3, const GeneratorValues& v = {});
// Four corners (x, y, depth floats).
void WriteCorners(ArchiveWriter& w, const GeneratorValues& v = {});
// "DS_StaticGenerator" over the newest textured block.
void WriteStaticBlock(ArchiveWriter& w, const GeneratorValues& v = {});
// "DS_ParticleOriginGenerator" of `version` over the static block.
void WriteOriginBlock(ArchiveWriter& w, int version, const GeneratorValues& v = {});

// A timeline with a value, a state and a cycle length that the test sets.
class CycleTimeline final : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  float GetValue() const override { return value; }
  int GetState() const override { return state; }
  float GetCycleLength() const override { return cycle; }

  float value = 1;
  int state = kTimelineOn;
  float cycle = 1;
};

// Makes the timeline the object's current one, under timing kind `kind`.
CycleTimeline& UseTimeline(QXI_SmartTiming& timing, int kind, float value = 1, int state = kTimelineOn);

// Runs a generator clone on a run-time object, the way a slide does.
template <class G>
class Running {
 public:
  explicit Running(G& generator) : object(static_cast<DS_ParticlesObj*>(generator.CreateRenderObject())) {}
  G& gen() { return *static_cast<G*>(object->Generator()); }
  void Update(float time) { object->Update(time); }
  std::unique_ptr<DS_ParticlesObj> object;
};

using GeneratorTest = sprite_fixtures::SceneTest;

}  // namespace generator_fixtures
