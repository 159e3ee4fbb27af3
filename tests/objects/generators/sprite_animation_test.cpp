/*
 * Checks three sprite animation generators. The path and Brownian animations are read from both
 * block versions, with version 1 leaving the frame speed at 100, and the static animation is read
 * from its block. The path walk goes back and forth along the path's points, carrying distance
 * across segments and turns. Orientation decides how the sprite's quad is mirrored, flipped or
 * turned from the last movement, and frames advance once per step that has time. Brownian sprites
 * are topped up or trimmed to the set count, wander by their own generator's settings and, once
 * warm, allocate nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "generator_fixtures.h"
#include "objects/generators/sprite_animations.h"
#include "support/allocation_counter.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;

using SpriteAnimationTest = GeneratorTest;

// ---- stored blocks -----------------------------------------------------------------------

std::vector<uint8_t> PathBytes(int version, const std::vector<D3DXVECTOR3>& points) {
  ArchiveWriter w;
  w.Block(L"DS_PathAnimtion", version).UInt(40).UInt(150).Int(2).Int(3).Int(4);
  // Only version 2 stores the frame speed.
  if (version >= 2) w.UInt(70);
  // The path block holds the point count and then x, y and z of each point, before the textured
  // block.
  w.Block(L"DS_PathGenerator", 1).UInt(static_cast<uint32_t>(points.size()));
  for (const D3DXVECTOR3& p : points) w.Float(p.x).Float(p.y).Float(p.z);
  WriteTexBlock(w, 3);
  return w.bytes();
}

std::vector<uint8_t> BrownBytes(int version) {
  ArchiveWriter w;
  // Read back: 12 sprites, scale 0.8, distance factor 1, turn interval 30 × 0.08 + 0.25 = 2.65 and
  // steer time 45 × 0.02 + 0.02 = 0.92.
  w.Block(L"DS_BrownAnimation", version).UInt(12).UInt(80).UInt(25).UInt(30).UInt(45);
  if (version >= 2) w.UInt(60);
  w.Block(L"DS_ParticleRctRgnGenerator", 1);
  WriteCorners(w);
  WriteTexBlock(w, 3);
  return w.bytes();
}

TEST_F(SpriteAnimationTest, ThePathAnimationReadsEachVersion) {
  const GeneratorValues v;
  for (int version = 1; version <= 2; ++version) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const auto p = ReadWhole<DS_PathAnimtion>(PathBytes(version, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->moveSpeed.Value(), 40u);
    // Move speed keeps its stored 40 and scales by 3 to 120.
    EXPECT_FLOAT_EQ(p->moveSpeed.ScaledValue(), 120.0f);
    EXPECT_FLOAT_EQ(p->spriteScale.ScaledValue(), 1.5f);
    EXPECT_EQ(p->orientation.Value(), 2);
    EXPECT_EQ(p->flipVertical.Value(), 3);
    EXPECT_EQ(p->mirrorHorizontal.Value(), 4);
    EXPECT_EQ(p->frameSpeed.Value(), version >= 2 ? 70u : 100u);
    ASSERT_EQ(p->path.PointVector().size(), 3u);
    EXPECT_EQ(p->path.PointVector()[2]->Value(), D3DXVECTOR3(7, 8, 9));
    // The textured block's own flips stay apart from the sprite's.
    EXPECT_EQ(p->DS_TexParticleGenerator::flipVertical.Value(), v.flipVertical);
    EXPECT_EQ(p->DS_TexParticleGenerator::mirrorHorizontal.Value(), v.mirrorHorizontal);
    EXPECT_EQ(p->effectLink.Value(), v.effect);
  }
}

TEST_F(SpriteAnimationTest, TheBrownianAnimationReadsEachVersion) {
  const GeneratorValues v;
  for (int version = 1; version <= 2; ++version) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const auto b = ReadWhole<DS_BrownAnimation>(BrownBytes(version));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->spriteCount.Value(), 12u);
    EXPECT_FLOAT_EQ(b->spriteScale.ScaledValue(), 0.8f);
    EXPECT_FLOAT_EQ(b->distanceFactor.ScaledValue(), 1.0f);
    EXPECT_FLOAT_EQ(b->turnInterval.ScaledValue(), 30 * 0.08f + 0.25f);
    EXPECT_FLOAT_EQ(b->steerTime.ScaledValue(), 45 * 0.02f + 0.02f);
    EXPECT_EQ(b->frameSpeed.Value(), version >= 2 ? 60u : 100u);
    EXPECT_EQ(b->region.corners[0].Value(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(b->region.corners[3].Value(), D3DXVECTOR3(10, 11, 12));
    EXPECT_EQ(b->colourA.Value(), static_cast<unsigned long>(v.colourA));
  }
}

TEST_F(SpriteAnimationTest, TheStaticAnimationReadsItsBlockAndNamesItsEffect) {
  // A default static animation already names an effect key; the read static block replaces it with
  // the fixture's.
  EXPECT_EQ(DS_StaticAnimation().effectLink.Value(), (FileLinkKey{L"assetpak.dll", 116}));
  const GeneratorValues v;
  ArchiveWriter w;
  // 250 reads as animation speed 2.5; the reverse flag 6 is kept as stored.
  w.Block(L"DS_StaticAnimation", 1).UInt(250).Int(6);
  w.Block(L"DS_SingleRectGN", 2);
  WriteCorners(w);
  WriteStaticBlock(w);
  const auto s = ReadWhole<DS_StaticAnimation>(w.bytes());
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->animationSpeed.ScaledValue(), 2.5f);
  EXPECT_EQ(s->reverse.Value(), 6);
  EXPECT_EQ(s->rectangle.corners[1].Value(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(s->origin.Value(), v.origin);
  EXPECT_EQ(s->effectLink.Value(), v.effect);
}

// ---- the path walk -----------------------------------------------------------------------

void SetPath(DS_PathAnimtion& p, const std::vector<D3DXVECTOR3>& points) {
  // The walk state is reset along with the points, and previous equals current at the first point
  // (the origin when empty), so the sprite starts standing with no heading.
  p.path.PointVector().clear();
  for (const D3DXVECTOR3& point : points) p.path.InsertPoint(DX_SmartPnt(point), nullptr);
  p.currentPoint = 0;
  p.walked = 0;
  p.backwards = false;
  p.current = p.previous = points.empty() ? D3DXVECTOR3(0, 0, 0) : points[0];
}

TEST_F(SpriteAnimationTest, TheWalkCrossesSegmentsAndTurnsAtTheEnds) {
  // Segments of 10 and 20: a round trip is 60.
  const std::vector<D3DXVECTOR3> path{{0, 0, 0}, {10, 0, 0}, {10, 20, 0}};
  struct Case {
    float step;
    D3DXVECTOR3 at;
    bool backwards;
  };
  // Traced on the 30-long path: 15 is all of segment one and 5 of segment two; 35 turns at the far
  // end and comes back 5; 55 comes back all 20 and 5 more; 65 is a round trip plus 5; 6005 is 100
  // round trips plus 5; 0 stays at the start.
  const Case cases[] = {{5, {5, 0, 0}, false}, {15, {10, 5, 0}, false}, {35, {10, 15, 0}, true},
                        {55, {5, 0, 0}, true}, {65, {5, 0, 0}, false},  {6005, {5, 0, 0}, false},
                        {0, {0, 0, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step);
    DS_PathAnimtion p;
    SetPath(p, path);
    p.Walk(c.step);
    EXPECT_NEAR(p.current.x, c.at.x, 1e-3f);
    EXPECT_NEAR(p.current.y, c.at.y, 1e-3f);
    EXPECT_EQ(p.backwards, c.backwards);
  }
  // Small steps carry on from where the last one ended.
  DS_PathAnimtion p;
  SetPath(p, path);
  for (int i = 0; i < 7; ++i) p.Walk(5);
  EXPECT_EQ(p.current, D3DXVECTOR3(10, 15, 0));
  // Seven steps of 5 reach 35, and previous holds where the last step began.
  EXPECT_EQ(p.previous, D3DXVECTOR3(10, 20, 0));
  p.Walk(30);
  EXPECT_EQ(p.current, D3DXVECTOR3(5, 0, 0)) << "back at the first point it turns again";
  EXPECT_FALSE(p.backwards);
}

TEST_F(SpriteAnimationTest, PathsWithoutLengthKeepTheSpriteAtTheFirstPoint) {
  // An empty path, a single point and three coincident points have no length, so even a step of
  // 1e9 leaves the sprite where it began.
  const std::vector<std::vector<D3DXVECTOR3>> paths{{}, {{3, 4, 0}}, {{3, 4, 0}, {3, 4, 0}, {3, 4, 0}}};
  for (const auto& path : paths) {
    SCOPED_TRACE(testing::Message() << path.size() << " points");
    DS_PathAnimtion p;
    SetPath(p, path);
    p.Walk(25);
    p.Walk(1e9f);
    EXPECT_EQ(p.current, path.empty() ? D3DXVECTOR3(0, 0, 0) : path[0]);
  }
  // Coincident points inside a path are passed and the walk ends.
  DS_PathAnimtion p;
  SetPath(p, {{0, 0, 0}, {0, 0, 0}, {8, 0, 0}, {8, 0, 0}});
  // The path is 8 long: first 3 forward, then 7 more reach 8 and come back 2 to 6, heading
  // backwards.
  p.Walk(3);
  EXPECT_EQ(p.current, D3DXVECTOR3(3, 0, 0));
  p.Walk(7);
  EXPECT_EQ(p.current, D3DXVECTOR3(6, 0, 0));
  EXPECT_TRUE(p.backwards);
}

// ---- sprites and frames ------------------------------------------------------------------

// An image of 40 x 20 pixels with three frames of `delay` seconds.
void GiveImage(DS_TexParticleGenerator& gen, float delay) {
  // Frames holds one cursor per texture, and the image gives three frames.
  LoadedImage image;
  image.width = 40;
  image.height = 20;
  image.delays = {delay, delay, delay};
  gen.textures = {image};
  gen.frames.assign(1, FrameCursor());
}

TEST_F(SpriteAnimationTest, OrientationTurnsMirrorsAndFlipsTheSprite) {
  DS_PathAnimtion gen;
  gen.spriteScale.Set(50);  // 20 x 10
  Running<DS_PathAnimtion> run(gen);
  DS_PathAnimtion& p = run.gen();
  GiveImage(p, 1);
  const SpriteLayer& layer = run.object->Layer(0);
  const auto quad = [&] { return &layer.vertices[0]; };

  // Standing with orientation 2 mirrors; moving right does not.
  p.orientation.Set(2);
  // Previous equal to current means no movement this step.
  p.previous = p.current = D3DXVECTOR3(50, 50, 0);
  p.WriteSprite(*run.object);
  EXPECT_EQ(quad()[0].u, 1.0f);
  EXPECT_EQ(quad()[1].u, 1.0f);
  p.previous = D3DXVECTOR3(40, 50, 0);
  p.WriteSprite(*run.object);
  EXPECT_EQ(quad()[0].u, 0.0f);
  EXPECT_EQ(quad()[0].v, 1.0f);

  // Orientation 3 flips when moving down (y grows).
  p.orientation.Set(3);
  p.previous = D3DXVECTOR3(50, 40, 0);
  p.WriteSprite(*run.object);
  EXPECT_EQ(quad()[0].v, 0.0f);
  EXPECT_EQ(quad()[1].v, 1.0f);
  EXPECT_EQ(quad()[0].u, 0.0f);

  // Orientation 1 lies along the motion, and keeps its last heading while standing.
  p.orientation.Set(1);
  p.previous = D3DXVECTOR3(50, 40, 0);  // moving down: the first axis points down
  p.WriteSprite(*run.object);
  const FloatRect down = layer.rects[0];
  // Turned along the motion, the 20 × 10 sprite's rect swaps to 10 wide and 20 high, and vertex 2
  // lies 10, half its length, below the centre at y 50.
  EXPECT_FLOAT_EQ(down.width, 10);
  EXPECT_FLOAT_EQ(down.height, 20);
  EXPECT_FLOAT_EQ(quad()[2].y, 60);  // + first axis
  // Standing again must keep the downward heading and must not produce non-finite coordinates from
  // the zero motion.
  p.previous = p.current;
  p.WriteSprite(*run.object);
  EXPECT_FLOAT_EQ(quad()[2].y, 60);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(quad()[i].x) && std::isfinite(quad()[i].y));
}

TEST_F(SpriteAnimationTest, FramesStepOncePerStepEitherWayAndStopWithTime) {
  for (int reverse = 0; reverse <= 1; ++reverse) {
    SCOPED_TRACE(testing::Message() << "reverse " << reverse);
    DS_StaticAnimation gen;
    gen.animationSpeed.Set(100);
    gen.reverse.Set(reverse);
    Running<DS_StaticAnimation> run(gen);
    DS_StaticAnimation& s = run.gen();
    GiveImage(s, 0);
    // Three frames of delay 0 at speed 100: the first step moves one frame, forwards from 0 to 1
    // or in reverse wrapping to 2; a repeated time moves none; the next step moves one more.
    run.Update(0.1f);
    EXPECT_EQ(s.frames[0].index, reverse ? 2u : 1u) << "a zero duration still moves one frame a step";
    run.Update(0.1f);
    EXPECT_EQ(s.frames[0].index, reverse ? 2u : 1u) << "no time, no frame";
    run.Update(0.2f);
    EXPECT_EQ(s.frames[0].index, reverse ? 1u : 2u);
  }
  // The path animation cycles forwards on its own frame clock.
  DS_PathAnimtion gen;
  gen.frameSpeed.Set(0);
  Running<DS_PathAnimtion> run(gen);
  GiveImage(run.gen(), 0);
  run.Update(0.1f);
  run.Update(0.2f);
  EXPECT_EQ(run.gen().frames[0].index, 0u) << "a frame speed of 0 freezes";
}

TEST_F(SpriteAnimationTest, BrownianSpritesAreToppedUpAndTrimmed) {
  DS_BrownAnimation gen;
  // Distance factor 25 reads as 1; the region 100 wide around x 100 spans 50 to 150, and the
  // bounds below allow 5 beyond it.
  gen.spriteCount.Set(10);
  gen.spriteScale.Set(100);
  gen.distanceFactor.Set(25);
  gen.region.SetCentered(D3DXVECTOR3(100, 100, 0), 100, 60);
  Running<DS_BrownAnimation> run(gen);
  DS_BrownAnimation& b = run.gen();
  GiveImage(b, 1);
  run.Update(0.1f);
  ASSERT_EQ(b.mainParticles.size(), 10u);
  EXPECT_EQ(run.object->Layer(0).count, 10u);
  for (const GenParticle& particle : b.mainParticles) {
    EXPECT_GE(particle.position.x, 45);
    EXPECT_LE(particle.position.x, 155);
  }
  const FloatRect first = run.object->Layer(0).rects[0];
  // Scale 100 draws the sprite at the image's full 40 × 20.
  EXPECT_FLOAT_EQ(first.width, 40);
  EXPECT_FLOAT_EQ(first.height, 20);

  std::vector<D3DXVECTOR3> kept;
  for (int i = 0; i < 4; ++i) kept.push_back(b.mainParticles[i].position);
  // Lowering the count keeps the first four sprites in their order and drops the rest; with
  // distance 0, their positions must match exactly.
  b.spriteCount.Set(4);
  b.distanceFactor.Set(0);  // nobody moves this step
  run.Update(0.2f);
  ASSERT_EQ(b.mainParticles.size(), 4u);
  EXPECT_EQ(run.object->Layer(0).count, 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.mainParticles[i].position, kept[i]);
}

TEST_F(SpriteAnimationTest, ACloneWandersByItsOwnSettings) {
  DS_BrownAnimation gen;
  gen.spriteCount.Set(3);
  gen.distanceFactor.Set(0);  // the original's wanderers stand still
  gen.region.SetCentered(D3DXVECTOR3(100, 100, 0), 100, 60);
  Running<DS_BrownAnimation> run(gen);
  run.Update(0.1f);
  run.Update(0.2f);
  // Clone returns the base type, so the pointer is cast back; the copy then runs against the
  // original's object with its own distance factor of 50, while the original's stays 0.
  std::unique_ptr<DS_BrownAnimation> copy(static_cast<DS_BrownAnimation*>(run.gen().Clone()));
  copy->distanceFactor.Set(50);
  copy->Advance(0.3f, *run.object);
  std::vector<D3DXVECTOR3> before;
  for (const GenParticle& particle : copy->mainParticles) before.push_back(particle.position);
  ASSERT_EQ(before.size(), 3u);
  // Every sprite of the copy must move between its two advances.
  copy->Advance(0.4f, *run.object);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(copy->mainParticles[i].position, before[i]);
}

TEST_F(SpriteAnimationTest, SteadyBrownianFramesAllocateNothing) {
  DS_BrownAnimation gen;
  gen.spriteCount.Set(200);
  gen.spriteScale.Set(100);
  gen.distanceFactor.Set(50);
  gen.frameSpeed.Set(300);
  gen.region.SetCentered(D3DXVECTOR3(100, 100, 0), 100, 60);
  Running<DS_BrownAnimation> run(gen);
  GiveImage(run.gen(), 0.05f);
  float time = 0;
  // Ten warm-up frames let the sprites and buffers reach their steady size before counting starts.
  for (int i = 0; i < 10; ++i) run.Update(time += 1 / 60.0f);
  ASSERT_EQ(run.object->Layer(0).count, 200u);
  const D3DXVECTOR3 before = run.gen().mainParticles[0].position;
  AllocationCounter counter;
  for (int i = 0; i < 120; ++i) run.Update(time += 1 / 60.0f);  // turns and frames come round
  EXPECT_EQ(counter.Count(), 0);
  // The first sprite must still move, so a count of 0 cannot come from a stalled update.
  EXPECT_NE(run.gen().mainParticles[0].position, before);
}

}  // namespace
