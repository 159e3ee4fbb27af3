/*
 * Runs each air-brush kind through the Running harness and checks the sprite quads it writes, read
 * back by SpriteAt as centre, size, angle and colour. The custom brush places particles by their
 * size, spin and opacity channels and steps its frames by the animation speed. Blings grow and
 * shrink in repeating cycles over two colour layers, and stars rest at their size and flash
 * larger. The aurora waves height, opacity and position along channel 0. A last test checks that
 * warm brushes do not allocate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "generator_fixtures.h"
#include "objects/generators/air_brush_kinds.h"
#include "steady_twinkles.h"
#include "support/allocation_counter.h"

namespace {

using namespace generator_fixtures;

using AirBrushBehaviourTest = GeneratorTest;

// What one sprite of a layer shows.
struct Sprite {
  D3DXVECTOR3 centre;
  float width, height;  // along the first and the second axis
  float angle;          // of the first axis
  D3DCOLOR colour;
};

// Reads the quad of sprite i. Vertex 1 is the corner, vertex 3 minus vertex 1 the first axis and
// vertex 0 minus vertex 1 the second. The centre is the midpoint of vertices 1 and 2, and the
// colour comes from vertex 0.
Sprite SpriteAt(const DS_ParticlesObj& object, size_t layer, uint32_t i) {
  const DX_V::PCT* q = &object.Layer(layer).vertices[4 * static_cast<size_t>(i)];
  const auto at = [&](int v) { return D3DXVECTOR3(q[v].x, q[v].y, q[v].z); };
  const D3DXVECTOR3 across = at(3) - at(1), down = at(0) - at(1);
  return {(at(1) + at(2)) / 2, D3DXVec3Length(&across), D3DXVec3Length(&down), std::atan2(across.y, across.x),
          q[0].colour};
}

// A particle at a place with only its size and opacity channels set; every other channel keeps its
// default.
GenParticle Particle(const D3DXVECTOR3& at, float size, float opacity) {
  GenParticle particle(at);
  particle.channels[kSizeChannel] = size;
  particle.channels[kOpacityChannel] = opacity;
  return particle;
}

constexpr float kFrame = 1 / 64.0f;  // exact in binary, so cycle ends fall on frames

// ---- stored sprites and the custom brush -------------------------------------------------

TEST_F(AirBrushBehaviourTest, SpritesTurnAndScaleByTheirChannels) {
  // Brush 10 with size channel 1.5 gives width 15, and aspect 0.5 halves it to 7.5. Alpha 204
  // times opacity 0.5 times the timeline's 0.5 is 51, 0x33. The colour 0x112233 comes out with its
  // bytes reversed.
  DS_CustomAirBrush brush;
  brush.brushSize.Set(10);
  brush.colourA.Set(0x00112233);
  brush.colourA.transparency.Set(20);  // alpha 204
  GenParticle particle = Particle(D3DXVECTOR3(30, 40, 5), 1.5f, 0.5f);
  particle.channels[kSpinChannel] = 1.5707964f;
  brush.brushParticles = {particle};
  UseTimeline(brush.timing, 0, 0.5f);
  Running<DS_CustomAirBrush> run(brush);
  ASSERT_EQ(run.object->LayerCount(), 1u);
  ASSERT_EQ(run.object->Layer(0).count, 1u) << "written at binding";
  // The aspect is changed after binding, so WriteSprites is called again to apply it.
  run.gen().aspect = 0.5f;
  run.gen().WriteSprites();
  const Sprite s = SpriteAt(*run.object, 0, 0);
  EXPECT_NEAR(s.centre.x, 30, 1e-4f);
  EXPECT_NEAR(s.centre.y, 40, 1e-4f);
  EXPECT_EQ(s.centre.z, 5);
  EXPECT_NEAR(s.width, 15, 1e-4f);
  EXPECT_NEAR(s.height, 7.5f, 1e-4f);
  EXPECT_NEAR(s.angle, 1.5707964f, 1e-4f);
  EXPECT_EQ(s.colour, 0x33332211u) << "alpha 204 x 0.5 x 0.5";
  run.Update(0.1f);
  EXPECT_EQ(SpriteAt(*run.object, 0, 0).width, s.width) << "the sprites stay as written";
}

TEST_F(AirBrushBehaviourTest, TheBrushFramesPlayAtTheAnimationSpeed) {
  struct Case {
    const char* what;
    unsigned speed;
    size_t frames;
    std::vector<std::pair<float, uint32_t>> shown;  // time, frame index
  };
  // Frames last 0.5 s with updates every 0.125 s. At 100 % the index turns by 0.625 s, again by
  // 1.25 s, and wraps to 0 by 1.875 s. At 200 % it turns by 0.375 s, and at 0 % it never moves.
  const Case cases[] = {
      {"one frame", 100, 1, {{0.25f, 0}, {0.625f, 0}, {1.5f, 0}}},
      {"three frames", 100, 3, {{0.5f, 0}, {0.625f, 1}, {1.125f, 1}, {1.25f, 2}, {1.875f, 0}}},
      {"twice as fast", 200, 3, {{0.25f, 0}, {0.375f, 1}}},
      {"frozen", 0, 3, {{2.0f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DS_CustomAirBrush brush;
    brush.animationSpeed.Set(c.speed);
    Running<DS_CustomAirBrush> run(brush);
    // Delays are set directly after binding, giving the cursor frames without loading any image.
    run.gen().brushFrames.delays.assign(c.frames, 0.5f);
    float time = 0;
    for (const auto& [at, index] : c.shown) {
      while (time < at) {
        time += 0.125f;
        run.Update(time);
      }
      EXPECT_EQ(run.gen().brushFrame.index, index) << "at " << at << " s";
    }
    EXPECT_EQ(run.gen().BrushTexture(), nullptr) << "no texture for a frame past the textures";
  }
}

// ---- bling -------------------------------------------------------------------------------

TEST_F(AirBrushBehaviourTest, BlingsGrowShrinkAndStartAgain) {
  struct Case {
    const char* what;
    unsigned grow, shrink;
    float length;
    std::vector<std::pair<float, float>> sizes;  // time, size channel
  };
  // Times are in hundredths of a second, so 100 and 300 give a 1 s grow and a 3 s shrink in a 4 s
  // cycle. 3.984375 is the last 1/64 s frame before the size reaches 0 and the cycle restarts.
  // With no grow time the size starts at 1; with neither, the length is 0 and the size stays 1.
  const Case cases[] = {
      {"1 s and 3 s",
       100,
       300,
       4,
       {{0, 0}, {0.5f, 0.5f}, {1, 1}, {2.5f, 0.5f}, {3.984375f, 0}, {4, 0}, {4.5f, 0.5f}}},
      {"no grow time", 0, 200, 2, {{0, 1}, {1, 0.5f}, {1.984375f, 0}, {2, 1}}},
      {"no shrink time", 100, 0, 1, {{0, 0}, {0.5f, 0.5f}, {0.984375f, 1}, {1, 0}}},
      {"neither", 0, 0, 0, {{0, 1}, {10, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DS_Bling bling;
    bling.growTime.Set(c.grow);
    bling.shrinkTime.Set(c.shrink);
    bling.brushParticles = {Particle(D3DXVECTOR3(0, 0, 0), 1, 1)};
    Running<DS_Bling> run(bling);
    GenParticle& particle = run.gen().brushParticles[0];
    // Clearing first lets AttachBlingProcesses attach one cycle from a known state; it returns the
    // cycle length in seconds.
    particle.processes.clear();
    EXPECT_EQ(run.gen().AttachBlingProcesses(particle), c.length);
    int frame = 0;
    for (const auto& [at, size] : c.sizes) {
      while (frame * kFrame < at) run.Update(++frame * kFrame);
      EXPECT_NEAR(particle.channels[kSizeChannel], size, 2 * kFrame) << "at " << at << " s";
      if (frame > 0) {
        // Even zero-length grow or shrink times must leave the written width finite.
        EXPECT_TRUE(std::isfinite(SpriteAt(*run.object, 0, 0).width));
      }
    }
    if (c.length == 0) {
      EXPECT_TRUE(particle.processes.empty());
      EXPECT_EQ(particle.channels[kLifeChannel], 0) << "never starts again";
    }
  }
}

// Eight equal blings each get a life channel in [0, 1] and three processes, and neighbours must
// differ, so the cycles do not run in step.
TEST_F(AirBrushBehaviourTest, BlingsStartAtTheirOwnPointOfTheCycle) {
  DS_Bling bling;
  bling.growTime.Set(100);
  bling.shrinkTime.Set(300);
  for (int i = 0; i < 8; ++i) bling.brushParticles.push_back(Particle(D3DXVECTOR3(0, 0, 0), 1, 1));
  Running<DS_Bling> run(bling);
  std::vector<float> lives;
  for (const GenParticle& particle : run.gen().brushParticles) {
    lives.push_back(particle.channels[kLifeChannel]);
    EXPECT_GE(lives.back(), 0);
    EXPECT_LE(lives.back(), 1);
    EXPECT_EQ(particle.processes.size(), 3u);
  }
  EXPECT_NE(lives[0], lives[1]);
  EXPECT_NE(lives[1], lives[2]);
}

TEST_F(AirBrushBehaviourTest, BlingSpritesTurnAndKeepTheirLeastSize) {
  struct Case {
    unsigned minimum;
    float side;  // for size channel 0.25, brush 10, channel 6 = 2
  };
  // The side is brush 10 times channel 6 (2) times the size raised into [minimum, 1]. At minimum
  // 50 % the size 0.25 becomes 0.5 + 0.5 × 0.25 = 0.625, a side of 12.5; at 100 % the side is 20
  // and at 0 % it is 5.
  const Case cases[] = {{100, 20}, {0, 5}, {50, 12.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "minimum " << c.minimum << " %");
    DS_Bling bling;
    bling.brushSize.Set(10);
    bling.minimumSize.Set(c.minimum);
    bling.colourA.Set(0x00112233);
    bling.colourA.transparency.Set(20);  // alpha 204
    bling.colourB.Set(0x00445566);
    bling.colourB.transparency.Set(60);  // alpha 102
    UseTimeline(bling.timing, 0, 0.5f);
    GenParticle particle = Particle(D3DXVECTOR3(30, 40, 0), 1, 0.5f);
    particle.channels[6] = 2;
    particle.channels[9] = 0.5f;
    bling.brushParticles = {particle};
    Running<DS_Bling> run(bling);
    // Bling writes two layers, the first in colour B and the second in colour A.
    ASSERT_EQ(run.object->LayerCount(), 2u);
    run.gen().brushParticles[0].processes.clear();  // the size stays where the test puts it
    run.gen().brushParticles[0].channels[kSizeChannel] = 0.25f;
    run.Update(0.1f);
    run.Update(0.2f);
    for (size_t layer : {0u, 1u}) {
      const Sprite s = SpriteAt(*run.object, layer, 0);
      EXPECT_NEAR(s.width, c.side, 1e-4f);
      EXPECT_NEAR(s.height, c.side, 1e-4f);
      EXPECT_NEAR(s.angle, 0.7f, 1e-5f) << "channel 9 + 0.2 s at 1 rad/s";
      EXPECT_NEAR(s.centre.x, 30, 1e-4f);
    }
    EXPECT_EQ(SpriteAt(*run.object, 0, 0).colour, 0x1A665544u) << "colour B, alpha 102 x 0.5 x 0.5";
    EXPECT_EQ(SpriteAt(*run.object, 1, 0).colour, 0x33332211u) << "colour A, alpha 204 x 0.5 x 0.5";
  }
}

// ---- twinkling stars ---------------------------------------------------------------------

TEST_F(AirBrushBehaviourTest, StarsShowTheirSizeOrFlashForAFifthOfASecond) {
  struct Case {
    unsigned speed;
    int flashFrames;  // at 60 frames a second
  };
  // At 60 frames a second, speed 0 gives flashes of 12 frames, a fifth of a second, and speed 100
  // halves them to 6.
  for (const Case& c : {Case{0, 12}, Case{100, 6}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    DS_TwinklingStars stars;
    stars.brushSize.Set(10);
    stars.twinkleSpeed.Set(c.speed);
    stars.brushParticles = {Particle(D3DXVECTOR3(30, 40, 0), 0.8f, 1)};
    Running<DS_TwinklingStars> run(stars);
    float shown = 0.8f;
    int run_length = 0, flashes = 0;
    bool sawRest = false;
    for (int frame = 1; frame <= 900; ++frame) {
      run.Update(frame / 60.0f);
      const float size = run.gen().brushParticles[0].channels[kSizeChannel];
      // The size channel stays between the rest size 0.8 and 1.2, and the width always follows it
      // at brush 10.
      ASSERT_GE(size, 0.8f);
      ASSERT_LE(size, 1.2f);
      ASSERT_NEAR(SpriteAt(*run.object, 0, 0).width, 10 * size, 1e-4f);
      sawRest = sawRest || size == 0.8f;
      if (size == shown) {
        ++run_length;
        continue;
      }
      // A flash that ended: its length, unless it began before the first frame.
      if (shown != 0.8f && flashes++ > 0) {
        EXPECT_GE(run_length, c.flashFrames - 1);
        EXPECT_LE(run_length, c.flashFrames + 1);
      }
      shown = size;
      run_length = 1;
    }
    EXPECT_TRUE(sawRest);
    EXPECT_GT(flashes, 3);
  }
}

// Each added star is written to the layer at once, with a size between 0.5 and 1 and one process
// of its own.
TEST_F(AirBrushBehaviourTest, AddedStarsTwinkleFromHalfToFullSize) {
  DS_TwinklingStars stars;
  stars.brushSize.Set(10);
  Running<DS_TwinklingStars> run(stars);
  for (int i = 0; i < 20; ++i) run.gen().AddParticle(D3DXVECTOR3(static_cast<float>(i), 0, 0));
  ASSERT_EQ(run.object->Layer(0).count, 20u);
  for (const GenParticle& star : run.gen().brushParticles) {
    EXPECT_GE(star.channels[kSizeChannel], 0.5f);
    EXPECT_LE(star.channels[kSizeChannel], 1.0f);
    EXPECT_EQ(star.processes.size(), 1u);
  }
}

// ---- aurora ------------------------------------------------------------------------------

TEST_F(AirBrushBehaviourTest, AuroraSpritesWaveAlongTheirCoordinate) {
  struct Case {
    const char* what;
    unsigned amplitude1, amplitude2, amplitude3, speed3;
    float height, alpha;
    D3DXVECTOR2 centre;
  };
  // u = 3; wavelengths 2, 3 and 6; direction 90 degrees; height 20; alpha 204. Two frames
  // of 0.1 s at speed 10 put clock 3 at 0.06.
  const float raised = (std::sin(1.5f) * 0.5f + 1) * 20, faded = (std::sin(1.0f) * 0.25f + 1) * 204;
  // Height and alpha scale by 1 + amplitude × sin(u / wavelength), where the wavelength is its
  // setting plus one. That gives 3 / 2 = 1.5 for height at 50 % and 3 / 3 = 1.0 for opacity at 25
  // %. The displacement adds amplitude × sin(u / 6) along the 90-degree direction, so only y
  // moves.
  const Case cases[] = {
      {"still", 0, 0, 0, 0, 20, 204, {50, 60}},
      {"height", 50, 0, 0, 0, raised, 204, {50, 60}},
      {"opacity", 0, 25, 0, 0, 20, faded, {50, 60}},
      {"displaced", 0, 0, 10, 0, 20, 204, {50, 60 + std::sin(0.5f) * 10}},
      {"displaced as time goes", 0, 0, 10, 10, 20, 204, {50, 60 + std::sin(0.56f) * 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DS_Aurora aurora;
    aurora.brushSize.Set(8);
    aurora.height.Set(20);
    aurora.direction.Set(90);
    aurora.colourA.transparency.Set(20);
    UseTimeline(aurora.timing, 0, 0.25f);  // does not weigh the aurora
    aurora.heightWave.speed.Set(0);
    aurora.opacityWave.speed.Set(0);
    aurora.heightWave.amplitude.Set(c.amplitude1);
    aurora.heightWave.wavelength.Set(1);
    aurora.opacityWave.amplitude.Set(c.amplitude2);
    aurora.opacityWave.wavelength.Set(2);
    aurora.displacementWave.amplitude.Set(c.amplitude3);
    aurora.displacementWave.wavelength.Set(5);
    aurora.displacementWave.speed.Set(c.speed3);
    GenParticle particle = Particle(D3DXVECTOR3(50, 60, 0), 1, 1);
    particle.channels[0] = 3;
    aurora.brushParticles = {particle};
    Running<DS_Aurora> run(aurora);
    run.Update(0.1f);
    run.Update(0.2f);
    const Sprite s = SpriteAt(*run.object, 0, 0);
    // The width stays at the brush size; only height, alpha and centre follow the waves.
    EXPECT_NEAR(s.width, 8, 1e-4f);
    EXPECT_NEAR(s.height, c.height, 1e-3f);
    EXPECT_NEAR(static_cast<float>(s.colour >> 24), c.alpha, 1.0f);
    EXPECT_NEAR(s.centre.x, c.centre.x, 1e-3f);
    EXPECT_NEAR(s.centre.y, c.centre.y, 1e-3f);
    EXPECT_EQ(run.gen().brushParticles[0].position, D3DXVECTOR3(50, 60, 0)) << "moved for the write only";
  }
}

// ---- steady state ------------------------------------------------------------------------

TEST_F(AirBrushBehaviourTest, WarmBrushesAllocateNothing) {
  // 500 blings and 500 aurora sprites with a moving displacement wave run beside SteadyTwinkles.
  // The 120 counted frames at 1/60 s cover 2 s, well past the 0.3 s bling cycle of 0.1 s grow and
  // 0.2 s shrink.
  DS_Bling bling;
  bling.brushSize.Set(10);
  bling.growTime.Set(10);
  bling.shrinkTime.Set(20);
  DS_Aurora aurora;
  aurora.displacementWave.amplitude.Set(10);
  aurora.displacementWave.speed.Set(30);
  for (int i = 0; i < 500; ++i) {
    const GenParticle particle = Particle(D3DXVECTOR3(static_cast<float>(i), 10, 0), 1, 1);
    bling.brushParticles.push_back(particle);
    aurora.brushParticles.push_back(particle);
  }
  Running<DS_Bling> blings(bling);
  Running<DS_Aurora> lights(aurora);
  SteadyTwinkles stars;
  float time = 0;
  const auto frame = [&] {
    time += 1 / 60.0f;
    blings.Update(time);
    lights.Update(time);
    stars.Frame();
  };
  for (int i = 0; i < 60; ++i) frame();
  AllocationCounter counter;
  for (int i = 0; i < 120; ++i) frame();  // every bling starts again at least once
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
