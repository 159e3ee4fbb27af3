/*
 * Checks the effect sprites built on the particle system: the explosion and the glowing discharge
 * as read from their archive blocks, the state of their render objects frame by frame, the glow's
 * drawing passes and pixels through the written effects, and that running frames allocate nothing.
 * A constructor makes a render object with CreateRenderObject. The object keeps its own
 * controller, reached through Controller(), and the tests read and change that controller between
 * updates. Fixed timelines let each test set every frame's timing state and value. The drawing
 * tests either record the effect calls or read back the pixels of a small scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "core/math/scalar.h"
#include "core/timing/timelines.h"
#include "objects/effect_sprites/explosion.h"
#include "objects/effect_sprites/fx_objects.h"
#include "objects/effect_sprites/glow_discharge.h"
#include "objects/text/particle_text.h"
#include "objects/text/sprite_text.h"
#include "particles_classic/system/particle_system_mech.h"
#include "sprite_fixtures.h"
#include "steady_discharge.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "text_fixtures.h"

namespace {

using sprite_fixtures::FixedTimeline;
using sprite_fixtures::ReadWhole;
using sprite_fixtures::SceneTest;
using sprite_fixtures::UseFixedTimeline;
using sprite_fixtures::WriteSpriteBlock;
using text_fixtures::EffectDraw;
using text_fixtures::EffectDrawTest;

// The module key under which the drawing tests store the sprite effect.
const FileLinkKey kSpriteEffect{L"assetpak.dll", 97};

void WriteStillChain(ArchiveWriter& w) {
  // The base-class blocks that follow an effect's own block. The first three floats are the
  // centre, and the link block names the effect file and id; the explosion test reads these back
  // as (30, 20, 0) and (burst.fxo, 5).
  w.Block(L"DS_StatBaseFXCtrl", 2).Float(30).Float(20).Float(0).UInt(24).UInt(40);
  w.Block(L"DS_BaseFXCtrl", 1);
  w.Block(L"DS_FXParticleSystemCtrl", 1).WString(L"burst.fxo").Int64(5);
  WriteSpriteBlock(w, 7);
}

// ---- Explosion ----------------------------------------------------------------------------

TEST(ExplosionArchive, CurrentAndLegacyBlocks) {
  // Registering the classes lets the reader make each block's type by name.
  RegisterAllClasses();
  for (int version : {1, 3}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    // Version 1 is the legacy layout and version 3 the current one; the fields checked below come
    // out the same in both.
    w.Block(L"DS_ExplosionConstructor", version).UInt(30).UInt(10).UInt(20).UInt(90).UInt(100);
    // Only the legacy block carries five more values, a = 100, b = 200, c = 300, d = 400 and e =
    // 55, and these become a random timeline.
    if (version < 2) w.UInt(100).UInt(200).UInt(300).UInt(400).UInt(55);
    // Seed, number of random shifts and second colour, in that order.
    w.UInt(7).Int(2).Int(0x123456);
    WriteStillChain(w);
    auto burst = ReadWhole<DS_ExplosionConstructor>(w.bytes());
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->fade.ScaledValue(), 0.7f);
    EXPECT_FLOAT_EQ(burst->noiseA.ScaledValue(), 0.1f);
    EXPECT_FLOAT_EQ(burst->noiseB.ScaledValue(), 0.2f);
    EXPECT_NEAR(burst->drift.UnitX().y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(burst->driftSpeed.ScaledValue(), 0.5f);
    EXPECT_EQ(burst->seed.Value(), 7u);
    EXPECT_EQ(burst->randomShifts.Value(), 2);
    EXPECT_EQ(burst->secondColour.Value(), 0x123456u);
    EXPECT_EQ(burst->centre.Value(), D3DXVECTOR3(30, 20, 0));
    EXPECT_EQ(burst->effect.Value(), (FileLinkKey{L"burst.fxo", 5}));
    auto* random = dynamic_cast<QXI_RandomTimeLine*>(burst->timing.Current());
    // Only the legacy version yields a random timeline.
    ASSERT_EQ(random != nullptr, version < 2);
    if (!random) continue;
    EXPECT_EQ(burst->timing.Value(), kTimingRandom);
    // Ranges are tenths under integer division: (400 + 55) / 10 = 45 for both ends of the first
    // range.
    EXPECT_EQ(random->ranges.first.low.Value(), 45u);  // (d + e) / 10
    EXPECT_EQ(random->ranges.first.high.Value(), 45u);
    EXPECT_EQ(random->ranges.second.low.Value(), 20u);  // b / 10
    EXPECT_EQ(random->ranges.fadeIn.Value(), 10u);      // a / 10
    EXPECT_EQ(random->ranges.fadeOut.Value(), 30u);     // c / 10
  }
}

class ExplosionTest : public SceneTest {
 protected:
  // run owns the render object, so each Make replaces and frees the previous one.
  DS_FXObj& Make(DS_ExplosionConstructor& burst) {
    run.reset(static_cast<DS_FXObj*>(burst.CreateRenderObject()));
    return *run;
  }
  // Tests steer the next frames by changing this running controller, not the local constructor
  // given to Make.
  DS_ExplosionConstructor& Clone() { return static_cast<DS_ExplosionConstructor&>(run->Controller()); }
  // The n-th pair (from 1) of the sequence `seed` gives.
  static D3DXVECTOR2 SeededPair(unsigned seed, int n) {
    // Reseeding with srand restarts the sequence, so the result is the x and y of the n-th pair of
    // Random01 draws.
    std::srand(seed);
    D3DXVECTOR2 pair;
    for (int i = 0; i < n; ++i) {
      pair.x = Random01();
      pair.y = Random01();
    }
    return pair;
  }
  std::unique_ptr<DS_FXObj> run;
};

TEST_F(ExplosionTest, GrowsWhileFadingInAndHidesWhileOff) {
  DS_ExplosionConstructor burst;
  burst.centre.Set(D3DXVECTOR3(50, 40, 0));
  // With no transparency, alpha comes only from the fade.
  burst.transparency.Set(0);
  DS_FXObj& made = Make(burst);
  // The fixed timeline lets each case set the state and fade value directly.
  FixedTimeline& timeline = UseFixedTimeline(Clone().timing, 0, kTimelineFadingIn);
  struct Case {
    int state;
    float v;
    float half;
    uint32_t alpha;
  };
  // While fading in, the half size is 125 × (0.25 + 0.75 v), so v = 0.1 gives 125 × 0.325. Alpha
  // rises with v to 255 at v = 0.2, and v = 0.1 gives 127. Off hides the sprite by giving it zero
  // size while alpha stays 255.
  const Case cases[] = {
      {kTimelineFadingIn, 0, 125 * 0.25f, 0},
      {kTimelineFadingIn, 0.1f, 125 * 0.325f, 127},
      {kTimelineFadingIn, 0.2f, 125 * 0.4f, 255},
      {kTimelineFadingIn, 1, 125, 255},
      {kTimelineOn, 0.5f, 125, 255},
      {kTimelineOff, 0, 0, 255},
  };
  float t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " v " << c.v);
    timeline.state = c.state;
    timeline.value = c.v;
    // Each case is a new frame 0.1 s after the last.
    made.Update(t += 0.1f);
    const SpriteParticle& sprite = made.Sprites()[0];
    EXPECT_EQ(sprite.position, D3DXVECTOR3(50, 40, 0));
    EXPECT_FLOAT_EQ(sprite.halfWidth, c.half);
    EXPECT_FLOAT_EQ(sprite.halfHeight, c.half);
    EXPECT_EQ(sprite.colour >> 24, c.alpha);
  }
}

TEST_F(ExplosionTest, EachAppearanceStartsFromTheSameSeededShifts) {
  DS_ExplosionConstructor burst;
  burst.seed.Set(11);
  Make(burst);
  DS_ExplosionConstructor& clone = Clone();
  // The first shift target is drawn from the seed when the object is made, before any frame runs.
  EXPECT_EQ(clone.shiftTo, SeededPair(11, 1)) << "the first shift is drawn when the object is made";
  EXPECT_EQ(clone.shiftCount, 2);
  FixedTimeline& timeline = UseFixedTimeline(clone.timing, 1, kTimelineOn);
  DS_ABRender* none = nullptr;
  // Frames of 0.1 s until the frame clock (twice as fast at frame speed 100) reaches `until`.
  float t = 0;
  const auto runTo = [&](float until) {
    while (clone.frameTime < until) {
      run->Update(t += 0.1f);
      clone.PrepareDraw(*none, *run);
    }
  };
  runTo(0.7f);
  EXPECT_EQ(clone.shiftTo, SeededPair(11, 1));
  // Passing a whole second moves the old target into shiftFrom and draws the next pair as shiftTo.
  runTo(1.1f);  // a new whole second
  EXPECT_EQ(clone.shiftFrom, SeededPair(11, 1));
  EXPECT_EQ(clone.shiftTo, SeededPair(11, 2));
  runTo(2.1f);
  EXPECT_EQ(clone.shiftTo, SeededPair(11, 3));

  timeline.state = kTimelineOff;
  // Switching off clears the shift target and the burst time.
  runTo(2.3f);
  EXPECT_EQ(clone.shiftTo, D3DXVECTOR2(0, 0));
  EXPECT_EQ(clone.burstTime, 0.0f);
  timeline.state = kTimelineOn;
  runTo(3.1f);  // past the last shift's second
  EXPECT_EQ(clone.shiftTo, SeededPair(11, 1)) << "the sequence starts again";
}

TEST_F(ExplosionTest, TimeGoingBackMakesNoShiftUntilItPassesTheLastSecond) {
  DS_ExplosionConstructor burst;
  burst.seed.Set(3);
  Make(burst);
  DS_ExplosionConstructor& clone = Clone();
  UseFixedTimeline(clone.timing, 1, kTimelineOn);
  DS_ABRender* none = nullptr;
  // frameTime is set directly, so only PrepareDraw decides whether a shift is due.
  clone.frameTime = 2.5f;
  clone.PrepareDraw(*none, *run);
  const D3DXVECTOR2 after = clone.shiftTo;
  // Going back to 1.5 draws nothing, and 2.9 is still within the second of the last shift at 2.5.
  clone.frameTime = 1.5f;
  clone.PrepareDraw(*none, *run);
  clone.frameTime = 2.9f;
  clone.PrepareDraw(*none, *run);
  EXPECT_EQ(clone.shiftTo, after);
  // 3.1 enters a new whole second past 2.5, so a new pair is drawn.
  clone.frameTime = 3.1f;
  clone.PrepareDraw(*none, *run);
  EXPECT_NE(clone.shiftTo, after);
}

// ---- Glowing discharge --------------------------------------------------------------------

TEST(GlowingDischargeArchive, ReadsThePointsAndTheGlowChain) {
  RegisterAllClasses();
  ArchiveWriter w;
  // The start and end points, three floats each.
  w.Block(L"DS_DischargeFXConstructor", 1).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
  // Jitter comes first; 20 reads back as 0.2.
  w.UInt(20).Long(0).UInt(40).UInt(150);
  // The glow block holds the colour and the strength; 60 reads back as 0.6.
  w.Block(L"DS_GlowEffectCtrl", 1).Int(0x00ABCDEF).UInt(60);
  w.Block(L"DS_FXParticleSystemCtrl", 1).WString(L"glow.fxo").Int64(8);
  WriteSpriteBlock(w, 7);
  auto bolt = ReadWhole<DS_DischargeFXConstructor>(w.bytes());
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->p0.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(bolt->p1.Value(), D3DXVECTOR3(4, 5, 6));
  EXPECT_FLOAT_EQ(bolt->jitter.ScaledValue(), 0.2f);
  EXPECT_EQ(bolt->style.Value(), 0);
  EXPECT_FLOAT_EQ(bolt->flicker.ScaledValue(), 0.06f);
  EXPECT_FLOAT_EQ(bolt->morphSpeed.ScaledValue(), 15.0f);
  EXPECT_EQ(bolt->glowColour.Value(), 0x00ABCDEFu);
  EXPECT_FLOAT_EQ(bolt->glowStrength.ScaledValue(), 0.6f);
  EXPECT_EQ(bolt->effect.Value(), (FileLinkKey{L"glow.fxo", 8}));
  EXPECT_EQ(bolt->count.Value(), 12u);
  // Saving writes back exactly the bytes that were read, through every chained block.
  EXPECT_EQ(sprite_fixtures::SavedBytes(*bolt), w.bytes());
}

class GlowingDischargeTest : public SceneTest {
 protected:
  DS_GlowingObj& Make(DS_DischargeFXConstructor& bolt) {
    run.reset(static_cast<DS_GlowingObj*>(bolt.CreateRenderObject()));
    return *run;
  }
  DS_DischargeFXConstructor& Clone() { return static_cast<DS_DischargeFXConstructor&>(run->Controller()); }
  std::unique_ptr<DS_GlowingObj> run;
};

TEST_F(GlowingDischargeTest, WithoutJitterTheBoltIsStraightAndEvenlyCut) {
  for (uint32_t n : {1u, 4u}) {
    SCOPED_TRACE(n);
    DS_DischargeFXConstructor bolt;
    bolt.count.Set(n);
    bolt.jitter.Set(0);
    bolt.p0.Set(D3DXVECTOR3(10, 20, 0));
    bolt.p1.Set(D3DXVECTOR3(50, 20, 0));
    DS_GlowingObj& made = Make(bolt);
    made.Update(0.05f);
    // With n = 4 the 40-unit bolt is cut into 10-unit segments centred at x = 15, 25, 35 and 45,
    // each 5 wide on either side.
    const float length = 40.0f / static_cast<float>(n);
    for (uint32_t k = 0; k < n; ++k) {
      const SpriteParticle& s = made.Sprites()[k];
      EXPECT_NEAR(s.position.x, 10 + length * (static_cast<float>(k) + 0.5f), 1e-4f) << k;
      EXPECT_NEAR(s.position.y, 20, 1e-5f);
      EXPECT_NEAR(s.halfWidth, length / 2, 1e-4f);
      EXPECT_FLOAT_EQ(s.halfHeight, 25);
      EXPECT_NEAR(s.axisU.x, 1, 1e-6f);
      EXPECT_NEAR(s.axisV.y, -1, 1e-6f);
      // Inner segment ends use the texture from 0.195 to 0.805. Only the bolt's first start and
      // last end reach 0 and 1, so a single segment spans the whole texture.
      EXPECT_EQ(s.texRect.uMinus, k == 0 ? 0.0f : 0.195f);
      EXPECT_EQ(s.texRect.uPlus, k + 1 == n ? 1.0f : 0.805f);
    }
  }
}

// An object not yet placed gets its points after its sprites, and so its first bolts, were
// made: its first frames already run between the new points.
TEST_F(GlowingDischargeTest, AnObjectPlacedWhenMadeDrawsItsFirstBoltsBetweenItsNewPoints) {
  DS_DischargeFXConstructor bolt;
  // With keepId false the object places itself when made, putting its points 100 in from opposite
  // scene corners.
  bolt.keepId = false;
  bolt.count.Set(4);
  bolt.jitter.Set(0);
  DS_GlowingObj& made = Make(bolt);
  const D3DXVECTOR3 from(100, 100, 0), to(kSceneWidth - 100.0f, kSceneHeight - 100.0f, 0);
  ASSERT_EQ(Clone().p1.Value(), to);
  for (float t : {0.02f, 0.05f}) {
    made.Update(t);
    for (uint32_t k = 0; k < 4; ++k) {
      // Segment k's centre lies (k + 0.5) / 4 of the way from the new start to the new end.
      const D3DXVECTOR3 expected = from + (to - from) * ((static_cast<float>(k) + 0.5f) / 4);
      const SpriteParticle& s = made.Sprites()[k];
      EXPECT_NEAR(s.position.x, expected.x, 1e-2f) << "t " << t << ", segment " << k;
      EXPECT_NEAR(s.position.y, expected.y, 1e-2f) << "t " << t << ", segment " << k;
    }
  }
}

TEST_F(GlowingDischargeTest, ShapesMorphAndRebuildTenTimesASecond) {
  DS_DischargeFXConstructor bolt;
  bolt.count.Set(6);
  DS_GlowingObj& made = Make(bolt);
  DS_DischargeFXConstructor& clone = Clone();
  // Each update prepares at the frame clock of the update before: 0, 0.02, 0.08, 0.2.
  made.Update(0.02f);
  // The prepare at 0 builds the first bolts without counting a rebuild.
  EXPECT_EQ(clone.rebuilt, 0);
  // Copied now, to compare with the new start after the rebuild.
  const std::vector<BoltSegment> target = clone.boltB;
  made.Update(0.08f);
  made.Update(0.2f);
  // The prepare at 0.08 comes before the rebuild is due.
  EXPECT_EQ(clone.rebuilt, 0);
  made.Update(0.25f);
  // The prepare at 0.2 makes the first rebuild.
  EXPECT_EQ(clone.rebuilt, 1);
  EXPECT_EQ(clone.boltA[3].centre, target[3].centre) << "the old target is the new start";
  // The sprite lies lambda of the way from start to target. Lambda grows by 5 per second of the
  // frame clock, so one morph spans 0.2 s.
  const float lambda = (clone.frameTime - clone.rebuildTime) * 5.0f;
  const D3DXVECTOR3 expected =
      clone.boltA[3].centre + (clone.boltB[3].centre - clone.boltA[3].centre) * lambda;
  EXPECT_NEAR(made.Sprites()[3].position.x, expected.x, 1e-3f);
  EXPECT_NEAR(made.Sprites()[3].position.y, expected.y, 1e-3f);
}

// The centres of a bolt's segments.
std::vector<D3DXVECTOR3> Centres(const std::vector<BoltSegment>& bolt) {
  std::vector<D3DXVECTOR3> centres;
  for (const BoltSegment& segment : bolt) centres.push_back(segment.centre);
  return centres;
}

// Between their ten changes a second the bolts keep their shapes, or they would flicker;
// they are built again at once when either point moves, and run between the points.
TEST_F(GlowingDischargeTest, BoltsAreBuiltAgainOnlyWhenAPointMoves) {
  struct Case {
    const char* moved;
    D3DXVECTOR3 from, to;
  };
  const D3DXVECTOR3 from(10, 20, 0), to(90, 60, 0);
  const Case cases[] = {
      {"neither", from, to},
      {"the start", {30, 10, 0}, to},
      {"the end", from, {70, 80, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    DS_DischargeFXConstructor bolt;
    bolt.count.Set(6);
    bolt.p0.Set(from);
    bolt.p1.Set(to);
    DS_GlowingObj& made = Make(bolt);
    DS_DischargeFXConstructor& clone = Clone();
    made.Update(0.02f);
    const std::vector<D3DXVECTOR3> start = Centres(clone.boltA), target = Centres(clone.boltB);
    clone.p0.Set(c.from);
    clone.p1.Set(c.to);
    // Both frames within a tenth of a second of the first: no change of shape is due.
    made.Update(0.04f);
    made.Update(0.06f);
    ASSERT_EQ(clone.rebuilt, 0);
    // Only the cases that move a point expect both bolts to have new shapes.
    const bool moved = c.from != from || c.to != to;
    EXPECT_EQ(Centres(clone.boltA) == start, !moved);
    EXPECT_EQ(Centres(clone.boltB) == target, !moved);
    // Each bolt must still start on `from` and end on `to`, at its first segment's back end and
    // its last segment's front end.
    for (const std::vector<BoltSegment>* b : {&clone.boltA, &clone.boltB}) {
      const BoltSegment& first = b->front();
      const BoltSegment& last = b->back();
      // A segment spans its length along its direction around its centre, so its ends are centre ∓
      // direction × length / 2.
      const D3DXVECTOR3 begins = first.centre - first.direction * (first.length / 2);
      const D3DXVECTOR3 ends = last.centre + last.direction * (last.length / 2);
      EXPECT_NEAR(begins.x, c.from.x, 1e-3f);
      EXPECT_NEAR(begins.y, c.from.y, 1e-3f);
      EXPECT_NEAR(ends.x, c.to.x, 1e-3f);
      EXPECT_NEAR(ends.y, c.to.y, 1e-3f);
    }
  }
}

TEST_F(GlowingDischargeTest, SavingFilesTheEffectWithTheDocument) {
  // A project saved with the effect in its document keeps it: without, the bolt and the
  // other effect sprites read back with no effect to draw with.
  const FileLinkKey key{L"assetpak.dll", 97};
  const std::string payload = "SPRITE-EFFECT-BYTES";
  StoredResource record(static_cast<uint32_t>(key.id), key.name);
  record.SetBytes(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()));
  // The resource is in the document from the start, but a document save leaves it out while
  // nothing refers to its key.
  document->GetStoredResources(ResourceKey(key)).push_back(record);
  const auto filed = [&] {
    const std::vector<uint8_t> bytes = sprite_fixtures::SavedBytes(*document);
    return std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end()) != bytes.end();
  };
  EXPECT_FALSE(filed());
  DS_DischargeFXConstructor bolt;
  bolt.effect.Set(key);
  // Only the side effect matters: once the bolt is saved with this key, the next document save
  // carries the payload.
  sprite_fixtures::SavedBytes(bolt);
  EXPECT_TRUE(filed());
}

TEST_F(GlowingDischargeTest, CountChangesAndHugeCountsStayFinite) {
  DS_DischargeFXConstructor bolt;
  bolt.count.Set(5);
  DS_GlowingObj& made = Make(bolt);
  made.Update(0.05f);
  // The count shrinks from 5 to 3, so the next frames must drop the surplus sprites and segments.
  Clone().count.Set(3);
  for (float t : {0.1f, 0.3f, 0.5f}) made.Update(t);
  ASSERT_EQ(made.Sprites().size(), 3u);
  EXPECT_EQ(Clone().boltA.size(), 3u);
  for (const SpriteParticle& s : made.Sprites()) {
    EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y));
    EXPECT_TRUE(std::isfinite(s.halfWidth));
  }
  EXPECT_EQ(made.Sprites().back().texRect.uPlus, 1.0f) << "the new last segment ends the bolt";

  // The largest count is capped at kMaxObjectSprites sprites, and the positions stay finite.
  Clone().count.Set(0xFFFFFFFF);
  made.Update(0.7f);
  EXPECT_EQ(made.Sprites().size(), static_cast<size_t>(kMaxObjectSprites));
  EXPECT_TRUE(std::isfinite(made.Sprites().back().position.x));
}

// ---- Drawing through the glow -------------------------------------------------------------

// A glowing object whose one sprite covers (24..40, 8..24) of the 64 x 32 scene.
class TestGlow : public DS_GlowEffectCtrl {
 public:
  // Each frame pins the sprite to the scene centre, 8 units each way, and colours it from this
  // controller.
  void UpdateParticle(SpriteParticle& sprite) override {
    sprite.position = D3DXVECTOR3(32, 16, 0);
    sprite.halfWidth = sprite.halfHeight = 8;
    sprite.Recolour(*this);
  }
  // Returns a TestGlow, so copies keep this fixed placement.
  DS_BaseSpriteProp* Clone() const override { return new TestGlow(*this); }
};

class GlowDrawTest : public EffectDrawTest {
 protected:
  void SetUp() override {
    EffectDrawTest::SetUp();
    // This is the scene that the pixel checks below refer to.
    document->Frame().width = 64;
    document->Frame().height = 32;
  }
  // Stores a 4 × 4 DDS of one colour as a document resource and loads it as an image link.
  DS_ImageFileLink Picture(const wchar_t* name, uint32_t argb) {
    StoredResource record(name);
    const std::vector<uint8_t> bytes = MakeDdsImage(4, 4, std::vector<uint32_t>(16, argb));
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
  // A glow of a red picture under a clear sprite picture, at half strength.
  void Setup(TestGlow& glow) {
    glow.effect.Set(kSpriteEffect);
    glow.secondImage = Picture(L"glow.dds", 0xFFFF0000);
    glow.image = Picture(L"sprite.dds", 0x00000000);
    glow.glowColour.Set(0x00FFFFFF);
    glow.glowStrength.Set(50);
  }
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};

TEST_F(GlowDrawTest, TheGlowSequenceAndItsBlendColour) {
  RecordingEffects recording;
  // Records the effect calls so that pass order and effect values can be compared.
  noting->recording = true;
  StoreEffect(kSpriteEffect, "SpriteEffect");
  for (int blendMode : {0, 1}) {
    SCOPED_TRACE(blendMode);
    TestGlow glow;
    Setup(glow);
    glow.blendMode.Set(blendMode);
    glow.glowColour.Set(0x00336699);
    auto* made = static_cast<DS_GlowingObj*>(glow.CreateRenderObject());
    objects = {DS_SafePtr<QXI_RenderObj>(made)};
    UseFixedTimeline(made->Controller().timing, 0.5f);
    made->Update(0.1f);
    noting->events.clear();
    noting->draws.clear();
    DrawFrame(objects);
    const std::string blend = blendMode == 1 ? "Blend_Screen" : "Blend_Normal";
    // The glow is drawn with max blending into a pushed 512 × 512 target. The target is then
    // popped, and the quad mixes it into the scene with the chosen blend mode before the common
    // sprite pass.
    EXPECT_EQ(noting->Sequence(),
              (std::vector<std::string>{"push 512x512", "Blend_Max", "pop", blend, "Common"}));
    ASSERT_EQ(noting->draws.size(), 3u);
    EXPECT_EQ(noting->draws[1].slot, "quad");
    // The glow colour's low byte comes first: 0x00336699 gives 0x99, 0x66 and 0x33, each over 255.
    EXPECT_EQ(noting->draws[1].floats.at("BlendColor"),
              (std::vector<float>{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0.25f}));
    // The quad samples the glow target's current texture, and the sprite pass samples the sprite
    // texture.
    EXPECT_EQ(noting->draws[1].textures.at("Texture2"), made->GlowTarget()->Current());
    EXPECT_EQ(noting->draws[2].textures.at("Texture1"), made->Controller().spriteTexture.Get());
    for (const auto& record : recording.made()) EXPECT_TRUE(record->Balanced());
  }
}

TEST_F(GlowDrawTest, WithoutTexturesNothingIsDrawnButThePassIsTaken) {
  RecordingEffects recording;
  noting->recording = true;
  StoreEffect(kSpriteEffect, "SpriteEffect");
  TestGlow glow;
  glow.effect.Set(kSpriteEffect);
  auto* made = static_cast<DS_GlowingObj*>(glow.CreateRenderObject());
  objects = {DS_SafePtr<QXI_RenderObj>(made)};
  made->Update(0.1f);
  DrawFrame(objects);
  // With no pictures nothing is drawn, yet the object still asks for its prepass.
  EXPECT_TRUE(noting->draws.empty());
  EXPECT_EQ(made->NeedsPrepass(), 1);
}

// The glow's target is device memory of the document: made only where the effect draws
// through it, one for each run-time object, and given back with that object.
TEST_F(GlowDrawTest, AGlowHoldsItsOwnTargetOnlyWithAnEffectAndOnlyWhileItRuns) {
  StoreEffect(kSpriteEffect, "SpriteEffect");
  const size_t before = document->TextureCopyCount();
  TestGlow glow;
  Setup(glow);
  // A key that finds no effect makes no glow target and copies no texture.
  glow.effect.Set(FileLinkKey{L"missing.fxo", 0});  // nowhere to be found: no effect
  objects = {DS_SafePtr<QXI_RenderObj>(glow.CreateRenderObject())};
  EXPECT_EQ(static_cast<DS_GlowingObj*>(objects[0].Get())->GlowTarget(), nullptr);
  EXPECT_EQ(document->TextureCopyCount(), before);

  glow.effect.Set(kSpriteEffect);
  auto* first = static_cast<DS_GlowingObj*>(glow.CreateRenderObject());
  auto* second = static_cast<DS_GlowingObj*>(glow.CreateRenderObject());
  objects = {DS_SafePtr<QXI_RenderObj>(first), DS_SafePtr<QXI_RenderObj>(second)};
  ASSERT_NE(first->GlowTarget(), nullptr);
  ASSERT_NE(second->GlowTarget(), nullptr);
  // Each render object gets its own target, which costs one document texture copy each.
  EXPECT_NE(first->GlowTarget(), second->GlowTarget());
  EXPECT_EQ(document->TextureCopyCount(), before + 2);
  // The first goes; the second still glows through its own target.
  objects.erase(objects.begin());
  // Freeing an object gives its copy back at once.
  EXPECT_EQ(document->TextureCopyCount(), before + 1);
  UseFixedTimeline(second->Controller().timing, 1);
  second->Update(0.1f);
  // Red inside the sprite is grey 0x40 mixed halfway to 0xFF: 0x40 + 0xBF / 2 = 0x9F.
  EXPECT_NEAR(static_cast<int>(DrawFrame(objects).RgbAt(32, 16) >> 16), 0x40 + (0xFF - 0x40) / 2, 2);
  objects.clear();
  EXPECT_EQ(document->TextureCopyCount(), before);
}

// The written effects: the red glow, mixed at half strength over the grey scene inside the
// sprite, the scene unchanged outside; the same under the player's colour write mask,
// which leaves alpha out (the glow is mixed by the alpha its target holds).
TEST_F(GlowDrawTest, GlowPixelsThroughTheWrittenEffects) {
  StoreEffect(kSpriteEffect, "SpriteEffect");
  constexpr DWORD kColourOnly =
      D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;
  // Both masks must give the same pixels.
  for (const DWORD mask : {kColourOnly, kColourOnly | D3DCOLORWRITEENABLE_ALPHA}) {
    SCOPED_TRACE(testing::Message() << "colour write mask " << mask);
    device()->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
    TestGlow glow;
    Setup(glow);
    auto* made = static_cast<DS_GlowingObj*>(glow.CreateRenderObject());
    objects = {DS_SafePtr<QXI_RenderObj>(made)};
    UseFixedTimeline(made->Controller().timing, 1);
    made->Update(0.1f);
    const Pixels pixels = DrawFrame(objects);
    const uint32_t inside = pixels.RgbAt(32, 16);
    EXPECT_NEAR(static_cast<int>(inside >> 16), 0x40 + (0xFF - 0x40) / 2, 2);
    // Green and blue are mixed halfway towards the glow's 0, so 0x40 becomes 0x20.
    EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0x20, 2);
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x20, 2);
    // Points outside the sprite keep the scene grey.
    EXPECT_EQ(pixels.RgbAt(8, 16), 0x404040u);
    EXPECT_EQ(pixels.RgbAt(56, 4), 0x404040u);
  }
}

// The discharge draws the module's bolt picture; a project that files a picture under that
// module key shows it, as it does its meshes, without the module.
TEST_F(GlowDrawTest, TheDischargeDrawsTheBoltPictureFiledUnderItsModuleKey) {
  StoreEffect(kSpriteEffect, "SpriteEffect");
  const FileLinkKey boltKey{L"assetpak.dll", 95};
  StoredResource bolt(static_cast<uint32_t>(boltKey.id), boltKey.name);
  const std::vector<uint8_t> bytes = MakeDdsImage(4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
  bolt.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document->GetStoredResources(ResourceKey(boltKey)).push_back(bolt);
  DS_DischargeFXConstructor discharge;
  // With keepId true the points set here stay, and the object does not place itself.
  discharge.keepId = true;
  discharge.p0.Set(D3DXVECTOR3(8, 16, 0));
  discharge.p1.Set(D3DXVECTOR3(56, 16, 0));
  // One straight segment runs from x = 8 to x = 56 along y = 16, at size 8.
  discharge.count.Set(1);
  discharge.jitter.Set(0);
  discharge.size.Set(8);
  discharge.colour.Set(0x00FFFFFF);
  // A clear glow picture, so only the bolt picture shows.
  discharge.secondImage = Picture(L"glow.dds", 0x00000000);
  auto* made = static_cast<DS_GlowingObj*>(discharge.CreateRenderObject());
  objects = {DS_SafePtr<QXI_RenderObj>(made)};
  UseFixedTimeline(made->Controller().timing, 1);
  made->Update(0.05f);
  const Pixels pixels = DrawFrame(objects);
  // The bolt is red at its middle and at (10, 18) near its start. A point 8 below the line and a
  // point 4 before its start stay grey.
  EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(10, 18), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(32, 24), 0x404040u);
  EXPECT_EQ(pixels.RgbAt(4, 16), 0x404040u);
}

using SpriteEffectDrawTest = EffectDrawTest;

// The effect's values: colours, the noise shifts moved by the drift, the noise numbers,
// the second's fraction and the fade phases.
TEST_F(SpriteEffectDrawTest, ExplosionSetsItsEffectEachDraw) {
  RecordingEffects recording;
  noting->recording = true;
  StoreEffect(kSpriteEffect, "SpriteEffect");
  struct Case {
    int state;
    float v;
    float phase1, phase3;
  };
  // Each fade phase is non-zero only in its own fade state; the on state leaves both at zero.
  const Case cases[] = {
      {kTimelineFadingIn, 0.25f, 1.5f, 0}, {kTimelineFadingOut, 0.25f, 0, 0.75f}, {kTimelineOn, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    DS_ExplosionConstructor burst;
    burst.effect.Set(kSpriteEffect);
    burst.colour.Set(0x00336699);
    burst.secondColour.Set(0x00102030);
    burst.fade.Set(30);
    burst.noiseA.Set(10);
    burst.noiseB.Set(20);
    burst.drift.Set(90);
    burst.seed.Set(5);
    std::unique_ptr<DS_FXObj> made(static_cast<DS_FXObj*>(burst.CreateRenderObject()));
    auto& clone = static_cast<DS_ExplosionConstructor&>(made->Controller());
    UseFixedTimeline(clone.timing, c.v, c.state);
    // A frameTime of 2.25 gives the second's fraction 0.25 and its remainder 0.75, as `time`
    // checks.
    clone.frameTime = 2.25f;
    clone.burstTime = 0.5f;
    noting->draws.clear();
    DrawWith(*made);
    ASSERT_EQ(noting->draws.size(), 1u);
    const EffectDraw& draw = noting->draws[0];
    EXPECT_EQ(draw.technique, "Main");
    EXPECT_EQ(draw.floats.at("color1"), (std::vector<float>{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f}));
    EXPECT_EQ(draw.floats.at("color2"), (std::vector<float>{0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f}));
    // The expected shifts come from the same seed: the first pair is the start and the second pair
    // the end.
    std::srand(5);
    const float fromX = Random01(), fromY = Random01(), toX = Random01(), toY = Random01();
    const std::vector<float>& shift = draw.floats.at("noise_shift");
    ASSERT_EQ(shift.size(), 4u);
    EXPECT_NEAR(shift[0], fromX, 1e-5f);
    EXPECT_NEAR(shift[1], fromY - 0.5f, 1e-5f) << "the drift at 90 degrees moves the noise up";
    EXPECT_NEAR(shift[2], toX, 1e-5f);
    EXPECT_NEAR(shift[3], toY - 0.5f, 1e-5f);
    const std::vector<float>& noise = draw.floats.at("noise_params");
    ASSERT_EQ(noise.size(), 3u);
    // fade 30, noiseA 10 and noiseB 20 reach the effect as 0.7, 0.1 and 0.2.
    EXPECT_FLOAT_EQ(noise[0], 0.7f);
    EXPECT_FLOAT_EQ(noise[1], 0.1f);
    EXPECT_FLOAT_EQ(noise[2], 0.2f);
    EXPECT_EQ(draw.floats.at("time"), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(draw.floats.at("phase_3rd"), (std::vector<float>{c.phase3, 1 - c.phase3}));
    EXPECT_EQ(draw.floats.at("phase_1st"), std::vector<float>{c.phase1});
  }
}

// ---- Steady frames ------------------------------------------------------------------------

// Once running, frames of a 1,000-segment discharge (with its rebuilds), an explosion and
// both scrolling texts allocate nothing.
TEST_F(GlowingDischargeTest, FramesAllocateNothingOnceRunning) {
  // A discharge of 1,000 segments, whose frames include its rebuilds.
  SteadyDischarge discharge(1000);
  DS_ExplosionConstructor burst;
  std::unique_ptr<DS_ABObj> explosion(burst.CreateRenderObject());
  DS_ScrollingTextConstructor scrolling;
  scrolling.speed.Set(2);
  std::unique_ptr<DS_ABObj> scrollingRun(scrolling.CreateRenderObject());
  DS_ScrollingTex sliding;
  std::unique_ptr<DS_ABObj> slidingRun(sliding.CreateRenderObject());
  auto* slidingText =
      static_cast<DS_ScrollingTex*>(static_cast<QXI_ParticleSystemMech&>(*slidingRun).Controller());
  // The sliding text runs on a random timeline.
  slidingText->timing.SetTimeline(DS_SafePtr<QXI_Timing>(new QXI_RandomTimeLine));
  float t = 0;
  const auto frame = [&] {
    t += 1.0f / 60;
    discharge.Frame();
    explosion->Tick(t);
    scrollingRun->Tick(t);
    slidingRun->Tick(t);
  };
  // Warm-up frames let buffers and first builds allocate before counting starts.
  for (int i = 0; i < 30; ++i) frame();
  AllocationCounter counter;
  // Two seconds at 60 frames a second, spanning several bolt rebuilds.
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
  // The discharge keeps all 1,000 sprites throughout.
  EXPECT_EQ(discharge.mesh.Sprites().size(), 1000u);
}

}  // namespace
