#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/links/file_link_key.h"
#include "core/timing/timing.h"
#include "objects/sprites/particle_system_ctrl.h"
#include "objects/sprites/sprite_particle.h"
#include "player/document/doc_res_manager.h"
#include "support/archive_writer.h"

// Stored blocks of the sprite objects as the authoring tool writes them, and a scene to
// run sprite objects in without a device.
namespace sprite_fixtures {

// A value for every stored field of the sprite base, each its own, so that a swap shows.
struct SpriteValues {
  std::wstring name = L"sprites";
  int32_t depth = 120;
  int32_t applyMode = 1;
  int32_t timingFlags = 0x10;
  int32_t rect[6] = {11, 171, 7, 29, 91, 18};
  float fractions[4] = {0.0625f, 0.9375f, 0.125f, 0.875f};
  bool viewFlag = true;
  uint32_t viewFrameSpeed = 75;    // in a view block of version 2
  uint32_t spriteFrameSpeed = 40;  // in a sprite block below version 3
  uint32_t count = 12;
  uint32_t size = 9;
  uint32_t transparency = 20;
  int32_t blendMode = 1;
  int32_t colour = 0x00336699;
  float pulseRate = 0.5f, pulseMin = 0.25f, pulseMax = 0.75f, scaleMin = 0.8f, scaleMax = 1.6f;
  FileLinkKey image{L"sprite.dds", 21};
  FileLinkKey secondImage{L"glow.dds", 22};
  uint32_t secondFrameCount = 3;
  float secondFrameRate = 2.5f;
  uint32_t frameCount = 4;
  float frameRate = 6.0f;
  bool stripAnimation = true;
  int32_t textureMode = 2;
  int32_t flipVertical = 3;
  int32_t flipHorizontal = 5;
  int32_t staticFrames = 7;
  uint32_t speed = 150;
};

// The scene-object block, version 4, with a continuous timeline.
void WriteSceneObjectBlock(ArchiveWriter& w, const SpriteValues& v = {});
// A "DS_ViewObjCtrl" block of `version` and its parent.
void WriteViewBlock(ArchiveWriter& w, int version, const SpriteValues& v = {});
// A "DS_BaseSpriteProp" block of `version` over a view block of `viewVersion`. Version 1
// stores its pictures as two frames (red, then green, delays 0.25 and 0.5 s) and a second
// picture (blue).
void WriteSpriteBlock(ArchiveWriter& w, int version, int viewVersion = 2, const SpriteValues& v = {});
// The frames a version-1 block stores.
std::vector<StoredResource> LegacyFrames();

// Reads the object in `bytes` by its class name, with a sentinel int written after it, and
// checks that the reader stopped right before the sentinel. Null when the object is not a T.
template <class T>
std::unique_ptr<T> ReadWhole(const std::vector<uint8_t>& bytes);
std::unique_ptr<DS_IOF_Item> ReadWholeItem(const std::vector<uint8_t>& bytes);

template <class T>
std::unique_ptr<T> ReadWhole(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<DS_IOF_Item> item = ReadWholeItem(bytes);
  T* typed = dynamic_cast<T*>(item.get());
  if (typed) item.release();
  return std::unique_ptr<T>(typed);
}

// The bytes an object saves.
std::vector<uint8_t> SavedBytes(DS_IOF_Item& item);

// A timeline that shows the value and state a test sets.
class FixedTimeline final : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  float GetValue() const override { return value; }
  int GetState() const override { return state; }

  float value = 1;
  int state = kTimelineOn;
};

// Makes a fixed timeline the object's current one and returns it.
FixedTimeline& UseFixedTimeline(QXI_SmartTiming& timing, float value, int state = kTimelineOn);

// A sprite object whose hooks a test scripts; it counts the sprites it placed.
class TestSprites : public DS_ParticleSystemCtrl {
 public:
  void InitParticle(SpriteParticle& sprite) override {
    ++placed;
    if (init) init(sprite);
  }
  void UpdateParticle(SpriteParticle& sprite) override {
    if (update) update(sprite);
  }
  DS_BaseSpriteProp* Clone() const override { return new TestSprites(*this); }

  int placed = 0;
  std::function<void(SpriteParticle&)> init;
  std::function<void(SpriteParticle&)> update;
};

// A current document whose scene is 200 x 100 pixels, with the sprite classes registered
// and the random generator seeded, so that every test starts alike.
class SceneTest : public ::testing::Test {
 protected:
  static constexpr int kSceneWidth = 200;
  static constexpr int kSceneHeight = 100;

  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<DS_DocResManager> document;
};

}  // namespace sprite_fixtures
