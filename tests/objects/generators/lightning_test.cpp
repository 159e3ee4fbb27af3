/*
 * Tests the lightning generator from its stored form to its sprites. The tests read both stored
 * versions, where version 1's seven legacy timings turn into a random timeline. They build bolt
 * point lists from a seed, with subdivision generations, branches and taper, and compute
 * brightness from the timeline state. They also fill the three sprite layers of a running object,
 * keep extreme settings bounded, and check that new bolts reuse memory already held. Most tests
 * start from Bolt(), a fixed horizontal bolt, and run it through Running, which works on a clone.
 */
#include "objects/generators/lightning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/timing/smart_timing.h"
#include "core/timing/timelines.h"
#include "generator_fixtures.h"
#include "steady_lightning.h"
#include "support/allocation_counter.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;

using LightningTest = GeneratorTest;

// ---- stored blocks -----------------------------------------------------------------------

std::vector<uint8_t> LightningBytes(int version) {
  ArchiveWriter w;
  // The fields are core width, generations, jaggedness, seed, branch length, branch angle and
  // taper. The test expects jaggedness 250 to scale to 1.0, branch length 40 to 0.4, angle 50 to
  // π/4 and taper 30 to 0.7.
  w.Block(L"DS_LightningGN", version).UInt(5).UInt(3).UInt(250).UInt(77).UInt(40).UInt(50).UInt(30);
  // Branch, sub-branch and sub-sub-branch counts.
  w.UInt(2).UInt(4).UInt(6);
  if (version < 2)
    for (uint32_t legacy : {1000u, 2000u, 3000u, 4000u, 5000u, 6000u, 7000u}) w.UInt(legacy);
  // Flicker 60 (scaled 0.6), glow width 12, random each time on.
  w.UInt(60).UInt(12).Int(1);
  // The string generator block carries the start and end points.
  w.Block(L"DS_StringGenerator", 1).Float(10).Float(20).Float(1).Float(300).Float(400).Float(2);
  // Textured block version 3 over a version-3 particle generator, both with GeneratorValues
  // defaults.
  WriteTexBlock(w, 3);
  return w.bytes();
}

TEST_F(LightningTest, BothVersionsReadEveryField) {
  const GeneratorValues v;
  for (int version : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const auto l = ReadWhole<DS_LightningGN>(LightningBytes(version));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->coreWidth.Value(), 5u);
    EXPECT_EQ(l->generations.Value(), 3u);
    EXPECT_FLOAT_EQ(l->jaggedness.ScaledValue(), 1.0f);
    EXPECT_EQ(l->seed.Value(), 77u);
    EXPECT_FLOAT_EQ(l->branchLength.ScaledValue(), 0.4f);
    EXPECT_FLOAT_EQ(l->branchAngle.ScaledValue(), 0.7853982f);
    EXPECT_FLOAT_EQ(l->taper.ScaledValue(), 0.7f);
    EXPECT_EQ(l->branchCount.Value(), 2u);
    EXPECT_EQ(l->subBranchCount.Value(), 4u);
    EXPECT_EQ(l->subSubBranchCount.Value(), 6u);
    EXPECT_FLOAT_EQ(l->flicker.ScaledValue(), 0.6f);
    EXPECT_EQ(l->glowWidth.Value(), 12u);
    EXPECT_EQ(l->randomEachTime.Value(), 1);
    EXPECT_EQ(l->startPoint.Value(), D3DXVECTOR3(10, 20, 1));
    EXPECT_EQ(l->endPoint.Value(), D3DXVECTOR3(300, 400, 2));
    EXPECT_EQ(l->colourB.Value(), static_cast<unsigned long>(v.colourB));
    EXPECT_EQ(l->blendMode.Value(), v.blendMode);
  }
}

TEST_F(LightningTest, VersionOneTimingsBecomeARandomTimeline) {
  const auto l = ReadWhole<DS_LightningGN>(LightningBytes(1));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->timing.Value(), kTimingRandom);
  const auto* random = dynamic_cast<const QXI_RandomTimeLine*>(l->timing.Current());
  ASSERT_NE(random, nullptr);
  // a..g = 1000..7000 ms: d/10, e/10, c/10, c/10, a/10, b/10.
  const DurationRanges& r = random->ranges;
  EXPECT_EQ(r.first.low.Value(), 400u);
  EXPECT_EQ(r.first.high.Value(), 500u);
  EXPECT_EQ(r.second.low.Value(), 300u);
  EXPECT_EQ(r.second.high.Value(), 300u);
  EXPECT_EQ(r.fadeIn.Value(), 100u);
  EXPECT_EQ(r.fadeOut.Value(), 200u);

  // Version 2 has no legacy timings, so the timing stays continuous.
  const auto current = ReadWhole<DS_LightningGN>(LightningBytes(2));
  ASSERT_TRUE(current);
  EXPECT_EQ(current->timing.Value(), kTimingContinuous);
}

// ---- building ------------------------------------------------------------------------------

DS_LightningGN Bolt(unsigned generations) {
  // A 100-pixel bolt along x from the origin with a fixed seed. It has no branches until a test
  // sets counts.
  DS_LightningGN gen;
  gen.startPoint.Value() = D3DXVECTOR3(0, 0, 0);
  gen.endPoint.Value() = D3DXVECTOR3(100, 0, 0);
  gen.generations.Set(generations);
  gen.jaggedness.Set(100);  // up to 0.4 of a segment aside
  gen.coreWidth.Set(4);
  gen.glowWidth.Set(10);
  gen.seed.Set(5);
  return gen;
}

std::vector<D3DXVECTOR3> Positions(const BoltView& list) {
  std::vector<D3DXVECTOR3> out;
  for (const BoltPoint& point : list) out.push_back(point.position);
  return out;
}

TEST_F(LightningTest, GenerationsDoubleTheSegmentsAndSmoothingShortensTheEnd) {
  struct Case {
    unsigned generations;
    size_t points;
  };
  // The point count doubles with each generation: 2, 4, then 16 after three.
  const Case cases[] = {{0, 2}, {1, 4}, {3, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.generations << " generations");
    DS_LightningGN gen = Bolt(c.generations);
    gen.StartBolt();
    ASSERT_EQ(gen.MainBolt().size(), c.points);
    EXPECT_EQ(gen.MainBolt().front().position, D3DXVECTOR3(0, 0, 0));
    if (c.generations == 0) {
      // Without subdivision the smoothed end lands at 67 of 100.
      EXPECT_NEAR(gen.MainBolt().back().position.x, 67, 1e-4f);
    }
    EXPECT_LT(gen.MainBolt().back().position.x, 100) << "a smoothed bolt ends short of its end point";
    // Growth runs from 1 at the start point down to 0 at the end.
    EXPECT_FLOAT_EQ(gen.MainBolt().front().growth, 1);
    EXPECT_FLOAT_EQ(gen.MainBolt().back().growth, 0);
  }
}

TEST_F(LightningTest, TheStoredSeedBuildsTheSameBoltEveryTime) {
  DS_LightningGN gen = Bolt(4);
  gen.branchCount.Set(2);
  gen.branchLength.Set(50);
  gen.branchAngle.Set(50);
  gen.StartBolt();
  const std::vector<D3DXVECTOR3> first = Positions(gen.MainBolt());
  // Reseeding the C library generator must not matter, since the bolt comes from its stored seed.
  std::srand(999);
  gen.StartBolt();
  EXPECT_EQ(Positions(gen.MainBolt()), first);
  EXPECT_NE(gen.MainBolt()[1].position.y, 0) << "jagged";

  // Random each time makes every StartBolt draw a different bolt.
  gen.randomEachTime.Set(1);
  gen.StartBolt();
  EXPECT_NE(Positions(gen.MainBolt()), first);
}

TEST_F(LightningTest, BranchesHaveOneGenerationLessAndStartAsWideAsTheirPoint) {
  DS_LightningGN gen = Bolt(1);
  gen.branchCount.Set(1);
  gen.branchLength.Set(50);
  gen.StartBolt();
  const BoltPoint* root = nullptr;
  for (const BoltPoint& point : gen.MainBolt())
    if (!gen.Bolt(point.branch).empty()) root = &point;
  ASSERT_NE(root, nullptr);
  const BoltView branch = gen.Bolt(root->branch);
  // A branch of a one-generation bolt has zero generations, so it is just its two end points.
  ASSERT_EQ(branch.size(), 2u) << "no subdivision pass";
  EXPECT_EQ(branch.front().position, root->position);
  EXPECT_FLOAT_EQ(branch.front().growth, root->growth);
  EXPECT_FLOAT_EQ(branch.back().growth, 0);
  EXPECT_LE(branch.front().width, root->width);
  // The branch end is the root width scaled by the taper factor.
  EXPECT_FLOAT_EQ(branch.back().width, root->width * gen.taper.ScaledValue());
}

TEST_F(LightningTest, ATaperOf100NarrowsTheBoltToAPoint) {
  DS_LightningGN gen = Bolt(3);
  // The taper factor of 100 is 0, so the last point has no width.
  gen.taper.Set(100);
  gen.StartBolt();
  EXPECT_FLOAT_EQ(gen.MainBolt().back().width, 0);
  // Widths grow by 1/N a point towards the start.
  EXPECT_NEAR(gen.MainBolt().front().width, 15.0f / 16.0f, 1e-6f);
}

// ---- intensity and sprites -----------------------------------------------------------------

TEST_F(LightningTest, IntensityFollowsTheTimelinesState) {
  struct Case {
    int state;
    float value, growth, flicker, intensity;
  };
  // Fading in, intensity rises with growth and is capped at 1 but not floored: growth 0 at value
  // 0.5 gives −0.498. Fading out at 0.5 gives 0.25. On gives 1, and off gives the timeline value.
  const Case cases[] = {
      {kTimelineFadingIn, 0.5f, 0.8f, 0, 1.0f},   {kTimelineFadingIn, 0.5f, 0.0f, 0, -0.498f},
      {kTimelineFadingIn, 0.5f, 0.3f, 0, 0.402f}, {kTimelineFadingOut, 0.5f, 1.0f, 0, 0.25f},
      {kTimelineOn, 0.2f, 1.0f, 0, 1.0f},         {kTimelineOff, 0.2f, 1.0f, 0, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", growth " << c.growth);
    DS_LightningGN gen;
    gen.flicker.Set(static_cast<unsigned>(c.flicker * 100));
    // Timing kind 0, with a timeline that reports the case's value and state.
    UseTimeline(gen.timing, 0, c.value, c.state);
    EXPECT_NEAR(gen.BoltIntensity(c.growth), c.intensity, 1e-5f);
  }
  // Full flicker swings between 0 and 1 with the absolute time.
  DS_LightningGN gen;
  gen.flicker.Set(100);
  float low = 1, high = 0;
  for (int i = 0; i < 200; ++i) {
    // The flicker reads lastTime, so 200 samples cover two seconds.
    gen.lastTime = i * 0.01f;
    low = std::min(low, gen.BoltIntensity(1));
    high = std::max(high, gen.BoltIntensity(1));
  }
  EXPECT_GE(low, 0);
  EXPECT_LE(high, 1);
  // The swing must exceed 0.3 while staying within 0..1.
  EXPECT_GT(high - low, 0.3f);
}

TEST_F(LightningTest, LayersHoldEndsAndSegmentsEndsThenSegmentsThenEnds) {
  DS_LightningGN gen = Bolt(1);
  gen.branchCount.Set(1);
  gen.branchLength.Set(50);
  Running<DS_LightningGN> run(gen);
  // One update builds the bolt and fills the layers.
  run.Update(0.1f);
  // The main bolt's four points and a branch of two: 4 ends, 3 + 1 segments.
  ASSERT_EQ(run.object->LayerCount(), 3u);
  EXPECT_EQ(run.object->Layer(0).count, 8u);
  EXPECT_EQ(run.object->Layer(1).count, 4u);
  EXPECT_EQ(run.object->Layer(2).count, 4u);
}

TEST_F(LightningTest, TheCoreIsOneContinuousStripWithTheTextureRunningAlong) {
  DS_LightningGN gen = Bolt(2);
  gen.colourA.Set(0x00336699);
  UseTimeline(gen.timing, 0, 0.8f, kTimelineFadingIn);
  Running<DS_LightningGN> run(gen);
  DS_LightningGN& l = run.gen();
  LoadedImage image;
  image.width = 20;
  image.height = 10;
  l.textures = {image};
  run.Update(0.1f);
  const BoltView bolt = l.MainBolt();
  // Layer 0 holds four vertices per sprite, with the start piece first.
  const std::vector<DX_V::PCT>& core = run.object->Layer(0).vertices;
  const size_t n = bolt.size();
  ASSERT_EQ(run.object->Layer(0).count, n + 1);  // start piece, n - 1 segments, end piece
  // Segment k is sprite k + 1; its end vertices are the next one's start vertices.
  float u = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    SCOPED_TRACE(k);
    // Segment k's quad begins at 4 × (k + 1), after the start piece.
    const DX_V::PCT* q = &core[4 * (k + 1)];
    if (k + 2 < n) {
      const DX_V::PCT* next = q + 4;
      EXPECT_EQ(q[2].x, next[0].x);
      EXPECT_EQ(q[3].y, next[1].y);
    }
    const D3DXVECTOR3 d = bolt[k + 1].position - bolt[k].position;
    EXPECT_FLOAT_EQ(q[0].u, u);
    // The texture advances by the segment length times the point width, scaled by the image's
    // 10/20 aspect over core width 4.
    u += 0.5f * D3DXVec3Length(&d) * bolt[k + 1].width / 4;
    EXPECT_NEAR(q[2].u, u, 1e-4f);
    EXPECT_EQ(q[0].v, 1.0f);
    EXPECT_EQ(q[1].v, 0.0f);
  }
  // The start piece runs from 0 to half the aspect; the end piece 0.7 of it on from u.
  EXPECT_FLOAT_EQ(core[2].u, 0.25f);
  // The end piece is the last sprite, at 4 × n.
  EXPECT_NEAR(core[4 * n + 2].u, u + 0.35f, 1e-4f);
  // Fading in at 0.8: the start (growth 1) at full alpha; the end piece coloured by the
  // point before the last (growth 1/7: intensity 0.8306); the last point's glow (growth 0:
  // intensity 0.402).
  EXPECT_EQ(core[0].colour, 0xFF996633u);
  // An intensity of 0.8306 gives 0.8306 × 255 ≈ 212.
  EXPECT_EQ(core[4 * n].colour >> 24, 212u);
  const std::vector<DX_V::PCT>& ends = run.object->Layer(2).vertices;
  EXPECT_EQ(ends[0].colour >> 24, 255u);
  // The last point's glow has intensity 0.402, so 0.402 × 255 ≈ 103.
  EXPECT_EQ(ends[4].colour >> 24, 103u);
}

TEST_F(LightningTest, HostileSettingsStayBoundedAndFinite) {
  struct Case {
    unsigned generations, branches;
    D3DXVECTOR3 end;
    unsigned core, glow, taper;
  };
  const Case cases[] = {
      {30, 0, {100, 0, 0}, 4, 10, 0},           // acts as 14
      {6, 0xFFFFFFFF, {100, 50, 0}, 4, 10, 0},  // every count capped, the total kept
      {3, 4, {0, 0, 0}, 4, 10, 0},              // no direction
      {3, 2, {100, 0, 0}, 0, 0, 100},           // nothing wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.generations << " generations, " << c.branches << " branches");
    DS_LightningGN gen = Bolt(c.generations);
    gen.branchCount.Set(c.branches);
    gen.subBranchCount.Set(c.branches);
    gen.subSubBranchCount.Set(c.branches);
    gen.branchLength.Set(50);
    gen.endPoint.Value() = c.end;
    gen.coreWidth.Set(c.core);
    gen.glowWidth.Set(c.glow);
    gen.taper.Set(c.taper);
    Running<DS_LightningGN> run(gen);
    run.Update(0.1f);
    const DS_LightningGN& l = run.gen();
    const uint32_t ends = l.CountBoltEnds(), segments = l.CountBoltSegments();
    // Half the ends plus the segments must fit within kMaxBoltPoints, however large the counts.
    EXPECT_LE(segments + ends / 2, DS_LightningGN::kMaxBoltPoints);
    // The core layer holds one sprite per end and per segment.
    EXPECT_EQ(run.object->Layer(0).count, ends + segments);
    for (size_t layer = 0; layer < 3; ++layer)
      for (const DX_V::PCT& vertex : run.object->Layer(layer).vertices) {
        ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.u))
            << "layer " << layer;
      }
  }
  DS_LightningGN deep = Bolt(30);
  deep.StartBolt();
  // Thirty generations fill the point cap exactly.
  EXPECT_EQ(deep.MainBolt().size(), DS_LightningGN::kMaxBoltPoints);
}

// ---- running -------------------------------------------------------------------------------

TEST_F(LightningTest, ANewBoltEachTimeTheTimelineComesOn) {
  DS_LightningGN gen = Bolt(3);
  gen.randomEachTime.Set(1);
  // Timing kind 1 with a timeline that starts on.
  UseTimeline(gen.timing, 1, 1, kTimelineOn);
  Running<DS_LightningGN> run(gen);
  // Running works on a clone, so the test changes state through the clone's timeline, not the one
  // UseTimeline returned.
  auto& current = static_cast<CycleTimeline&>(*run.gen().timing.Current());
  run.Update(0.1f);
  const std::vector<D3DXVECTOR3> first = Positions(run.gen().MainBolt());
  run.Update(0.2f);
  EXPECT_EQ(Positions(run.gen().MainBolt()), first) << "still on";
  current.state = kTimelineOff;
  run.Update(0.3f);
  EXPECT_EQ(Positions(run.gen().MainBolt()), first) << "off keeps the bolt";
  current.state = kTimelineFadingIn;
  run.Update(0.4f);
  // Only the timeline's return through fading in starts a new bolt.
  EXPECT_NE(Positions(run.gen().MainBolt()), first);
  run.gen().Restart();
  // Restart clears lastTime.
  EXPECT_EQ(run.gen().lastTime, 0);
}

TEST_F(LightningTest, ANewBoltReusesTheRoomOfTheLast) {
  // Where the branches land, and so how many points a bolt has, changes from bolt to bolt.
  // The first bolt is the smallest of those the first stored seeds make; the bolts after it
  // are drawn anew each time.
  struct Case {
    unsigned generations, branches, subBranches, subSubBranches;
  };
  const Case cases[] = {{5, 6, 10, 14}, {1, 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.generations << " generations, " << c.branches << " branches");
    DS_LightningGN gen = Bolt(c.generations);
    gen.branchCount.Set(c.branches);
    gen.subBranchCount.Set(c.subBranches);
    gen.subSubBranchCount.Set(c.subSubBranches);
    gen.branchLength.Set(50);
    unsigned smallest = 0;
    uint32_t fewest = 0xFFFFFFFF;
    // Seeds 1..50 are tried to find the one giving the fewest segments.
    for (unsigned seed = 1; seed <= 50; ++seed) {
      DS_LightningGN probe = gen;
      probe.seed.Set(seed);
      probe.StartBolt();
      if (probe.CountBoltSegments() < fewest) {
        fewest = probe.CountBoltSegments();
        smallest = seed;
      }
    }
    gen.seed.Set(smallest);
    gen.StartBolt();
    const std::vector<D3DXVECTOR3> first = Positions(gen.MainBolt());
    gen.randomEachTime.Set(1);
    // The largest segment count over the twenty random bolts is tracked from here.
    uint32_t most = fewest;
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
      gen.StartBolt();
      most = std::max(most, gen.CountBoltSegments());
    }
    // No allocation may happen while the later bolts are built.
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_NE(Positions(gen.MainBolt()), first);
    // A later bolt must outgrow the first, so the zero count shows that room held from earlier
    // builds was reused.
    EXPECT_LT(fewest, most) << "no bolt had more points than the first";
  }
}

TEST_F(LightningTest, SteadyFramesAllocateNothing) {
  SteadyLightning lightning;
  // Ten warm-up frames come before counting, and they must put out more than 1000 sprites.
  for (int i = 0; i < 10; ++i) lightning.Frame();
  EXPECT_GT(lightning.Sprites(), 1000u);
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) lightning.Frame();
  // Sixty more frames at the same load must allocate nothing.
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
