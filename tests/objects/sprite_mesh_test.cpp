/*
 * Tests how ParticleGeomArray keeps one sprite for each unit of its source's count and steps the
 * sprites every frame. It also tests how the vertex writers turn sprites into textured quads. The
 * count tests watch TestSprites.placed to see when InitParticle runs: only sprites that are added
 * get placed. The vertex tests call WriteSpriteVertices directly with a StripCursor, which carries
 * the strip frame and switch time from one call to the next, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "objects/sprites/particle_geom_array.h"
#include "objects/sprites/sprite_vertices.h"
#include "sprite_fixtures.h"
#include "steady_flow.h"
#include "support/allocation_counter.h"

namespace {

using namespace sprite_fixtures;

using SpriteMeshTest = SceneTest;
using SpriteVerticesTest = SceneTest;

// ---- the sprite list ---------------------------------------------------------------------

TEST_F(SpriteMeshTest, TheSpriteListFollowsTheCount) {
  TestSprites source;
  // The count is set before BindCount, and binding makes the sprites at once.
  source.count.Set(3);
  ParticleGeomArray mesh(&source);
  mesh.BindCount();
  EXPECT_EQ(mesh.Sprites().size(), 3u) << "made at once";
  EXPECT_EQ(source.placed, 3);

  struct Step {
    unsigned int count;
    size_t sprites;
    int placed;  // in all
  };
  // The steps build on each other. Growing places only the missing sprites, so going from 0 to 4
  // adds 4 and placed goes 5 to 9. Shrinking places none. 0xFFFFFFFF is capped at 65536, which
  // adds 65532 for a total of 65541.
  const Step steps[] = {{5, 5, 5}, {2, 2, 5}, {0, 0, 5}, {4, 4, 9}, {0xFFFFFFFF, 65536, 65541}};
  for (const Step& s : steps) {
    // After BindCount, setting the count alone resizes the list.
    source.count.Set(s.count);
    EXPECT_EQ(mesh.Sprites().size(), s.sprites) << s.count;
    EXPECT_EQ(source.placed, s.placed) << s.count;
  }
}

TEST_F(SpriteMeshTest, ShrinkingKeepsTheFirstSprites) {
  TestSprites source;
  source.count.Set(4);
  int next = 0;
  // Each placed sprite gets the next timer value, so the timers record the order of placement.
  source.init = [&](SpriteParticle& s) { s.timer = static_cast<float>(next++); };
  ParticleGeomArray mesh(&source);
  mesh.BindCount();
  // Going from 4 to 2 must keep timers 0 and 1, so the list is cut from its end.
  source.count.Set(2);
  ASSERT_EQ(mesh.Sprites().size(), 2u);
  EXPECT_EQ(mesh.Sprites()[0].timer, 0.0f);
  EXPECT_EQ(mesh.Sprites()[1].timer, 1.0f);
}

TEST_F(SpriteMeshTest, EachFrameStepsTheClocksBeforeMovingEverySprite) {
  TestSprites source;
  source.count.Set(3);
  std::vector<float> seen;
  source.update = [&](SpriteParticle& s) {
    // All three calls see 0.1, which shows the clock stepped before the first sprite moved.
    seen.push_back(source.frameTime);
    s.position.x += 1;
  };
  ParticleGeomArray mesh(&source);
  mesh.BindCount();
  mesh.StepSprites(0.1f);
  EXPECT_EQ(seen, (std::vector<float>(3, 0.1f)));
  // Expecting 101 means each sprite started at x 100 and moved exactly once.
  for (const SpriteParticle& s : mesh.Sprites()) EXPECT_EQ(s.position.x, 101.0f);
}

TEST(SteadyFlowTest, FramesAllocateNothingAfterTheFirst) {
  SteadyFlow flow(2000);
  // The first frame may allocate, so counting starts after it.
  flow.Frame();
  AllocationCounter counter;
  for (int i = 0; i < 300; ++i) flow.Frame();  // five seconds: sprites wrap, pause and fade
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(flow.mesh.Sprites().size(), 2000u);
}

TEST_F(SpriteMeshTest, WithoutBuffersNothingIsWritten) {
  TestSprites source;
  source.count.Set(3);
  ParticleGeomArray mesh(&source);
  mesh.BindCount();
  // With no device there is no buffer, so no vertices are written and the strip stays at frame 0.
  EXPECT_EQ(mesh.BuildVertices(), 0u);  // no device here
  EXPECT_EQ(mesh.Strip().frame, 0u);
}

// ---- vertices ----------------------------------------------------------------------------

struct TexCoord {
  float u, v;
  bool operator==(const TexCoord& o) const { return u == o.u && v == o.v; }
};

// Keeps vertex order, so equality checks both the values and their corners.
std::vector<TexCoord> TexCoords(const DX_V::PCT* quad) {
  return {{quad[0].u, quad[0].v}, {quad[1].u, quad[1].v}, {quad[2].u, quad[2].v}, {quad[3].u, quad[3].v}};
}

void PrintTo(const TexCoord& t, std::ostream* os) { *os << "(" << t.u << ", " << t.v << ")"; }

TEST_F(SpriteVerticesTest, QuadsSpanTheAxesAndTakeTheWeighedColour) {
  TestSprites source;
  // A timeline value of 0.5 halves the alpha: 0xC8 is 200, and half is 100, which is 0x64.
  UseFixedTimeline(source.timing, 0.5f);
  SpriteParticle sprite(source, 1);
  sprite.position = D3DXVECTOR3(50, 40, 2);
  sprite.halfWidth = 10;
  sprite.halfHeight = 5;
  sprite.colour = 0xC8102030;
  DX_V::PCT v[4];
  StripCursor strip;
  WriteSpriteVertices(v, &sprite, 1, source, strip);
  // The corners run P-U+V, P-U-V, P+U+V, P+U-V, where U = halfWidth x axisU and V = halfHeight x
  // axisV. Here U = (10, 0) and V = (0, 5), so the first corner is (40, 45).
  const float corners[4][2] = {{40, 45}, {40, 35}, {60, 45}, {60, 35}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, corners[i][0]) << i;
    EXPECT_EQ(v[i].y, corners[i][1]) << i;
    EXPECT_EQ(v[i].z, 2.0f);
    EXPECT_EQ(v[i].colour, 0x64102030u);
  }
  // The -U corners take u 0 and the +V corners take v 1.
  EXPECT_EQ(TexCoords(v), (std::vector<TexCoord>{{0, 1}, {0, 0}, {1, 1}, {1, 0}}));

  // Turned a quarter: U points down, V to the left.
  sprite.axisU = D3DXVECTOR3(0, 1, 0);
  sprite.axisV = D3DXVECTOR3(-1, 0, 0);
  WriteSpriteVertices(v, &sprite, 1, source, strip);
  EXPECT_EQ(v[0].x, 45.0f);  // P - U + V
  EXPECT_EQ(v[0].y, 30.0f);
  EXPECT_EQ(v[3].x, 55.0f);  // P + U - V
  EXPECT_EQ(v[3].y, 50.0f);
  // The turned quad spans x 45..55 and y 30..50, so the turn swapped the extents.
  const FloatRect bounds = SpriteBounds(sprite);
  EXPECT_EQ((std::vector<float>{bounds.x, bounds.y, bounds.width, bounds.height}),
            (std::vector<float>{45, 30, 10, 20}));
}

TEST_F(SpriteVerticesTest, FlipsSwapTheTextureRanges) {
  struct Case {
    int flipV, flipH;
    std::vector<TexCoord> coords;
  };
  // u from 0.2 (-U) to 0.8 (+U), v from 0.1 (-V) to 0.9 (+V).
  const Case cases[] = {
      {0, 0, {{0.2f, 0.9f}, {0.2f, 0.1f}, {0.8f, 0.9f}, {0.8f, 0.1f}}},
      {1, 0, {{0.2f, 0.1f}, {0.2f, 0.9f}, {0.8f, 0.1f}, {0.8f, 0.9f}}},
      {0, -1, {{0.8f, 0.9f}, {0.8f, 0.1f}, {0.2f, 0.9f}, {0.2f, 0.1f}}},
      {2, 3, {{0.8f, 0.1f}, {0.8f, 0.9f}, {0.2f, 0.1f}, {0.2f, 0.9f}}},
  };
  // A vertical flip swaps the v ends and a horizontal flip swaps the u ends. The cases show that
  // any nonzero value, even -1, counts as set.
  for (const Case& c : cases) {
    TestSprites source;
    source.flipVertical.Set(c.flipV);
    source.flipHorizontal.Set(c.flipH);
    SpriteParticle sprite(source, 1);
    sprite.texRect = {0.1f, 0.9f, 0.2f, 0.8f};
    DX_V::PCT v[4];
    StripCursor strip;
    WriteSpriteVertices(v, &sprite, 1, source, strip);
    EXPECT_EQ(TexCoords(v), c.coords) << "flips " << c.flipV << ", " << c.flipH;
  }
}

TEST_F(SpriteVerticesTest, StripFramesStepWithTheFrameClock) {
  TestSprites source;
  source.stripAnimation = true;
  source.frameCount = 4;
  source.frameRate = 2;  // a frame every half second
  // Three identical sprites copied from one.
  std::vector<SpriteParticle> sprites(3, SpriteParticle(source, 1));
  std::vector<DX_V::PCT> v(12);
  StripCursor strip;
  struct Step {
    float frameTime;
    uint32_t frame;
    float switchTime;
  };
  // The frame advances when frameTime - switchTime reaches 1 / frameRate = 0.5 s, and switchTime
  // then takes frameTime. For example, at 1.2 with a switch time of 0.6 the gap is 0.6, so frame 1
  // becomes 2. After frame 3 the strip wraps to 0.
  const Step steps[] = {
      {0.4f, 0, 0},    {0.6f, 1, 0.6f}, {1.0f, 1, 0.6f},
      {1.2f, 2, 1.2f}, {0.3f, 2, 0},  // the clock went back: the switch time falls to 0
      {0.6f, 3, 0.6f}, {1.2f, 0, 1.2f},
  };
  for (const Step& s : steps) {
    source.frameTime = s.frameTime;
    WriteSpriteVertices(v.data(), sprites.data(), 3, source, strip);
    EXPECT_EQ(strip.frame, s.frame) << "at " << s.frameTime;
    EXPECT_EQ(strip.switchTime, s.switchTime) << "at " << s.frameTime;
    // Frame f shows u from f/4 to (f+1)/4, so frame 2 spans 0.5..0.75.
    const float u0 = s.frame / 4.0f, u1 = (s.frame + 1) / 4.0f;
    for (int quad = 0; quad < 3; ++quad)  // every sprite shows the same frame
      EXPECT_EQ(TexCoords(&v[4 * quad]), (std::vector<TexCoord>{{u0, 1}, {u0, 0}, {u1, 1}, {u1, 0}}));
  }

  // At frame 0 a horizontal flip swaps u to run from 0.25 down to 0. This call writes only the
  // first sprite.
  source.flipHorizontal.Set(1);
  WriteSpriteVertices(v.data(), sprites.data(), 1, source, strip);
  EXPECT_EQ(TexCoords(v.data()), (std::vector<TexCoord>{{0.25f, 1}, {0.25f, 0}, {0, 1}, {0, 0}}));
}

TEST_F(SpriteVerticesTest, StripsWithoutARateOrFramesStandStill) {
  // With rate 0 or no frames the strip stays at frame 0. Four frames show a quarter of the strip,
  // and zero frames show u from 0 to 1.
  for (const auto& [rate, frames, u1] : {std::tuple{0.0f, 4u, 0.25f}, {2.0f, 0u, 1.0f}}) {
    TestSprites source;
    source.stripAnimation = true;
    source.frameCount = frames;
    source.frameRate = rate;
    SpriteParticle sprite(source, 1);
    DX_V::PCT v[4];
    StripCursor strip;
    for (float t : {1.0f, 5.0f, 100.0f}) {
      source.frameTime = t;
      WriteSpriteVertices(v, &sprite, 1, source, strip);
    }
    EXPECT_EQ(strip.frame, 0u);
    EXPECT_EQ(TexCoords(v), (std::vector<TexCoord>{{0, 1}, {0, 0}, {u1, 1}, {u1, 0}}));
  }
}

TEST_F(SpriteVerticesTest, PaddedTexturesShowTheirUsedPart) {
  struct Case {
    bool flipU, flipV;
    std::vector<TexCoord> coords;
  };
  const Case cases[] = {
      {false, false, {{0, 0.5f}, {0, 0}, {0.75f, 0.5f}, {0.75f, 0}}},
      {true, false, {{0.75f, 0.5f}, {0.75f, 0}, {0, 0.5f}, {0, 0}}},
      {false, true, {{0, 0}, {0, 0.5f}, {0.75f, 0}, {0.75f, 0.5f}}},
  };
  for (const Case& c : cases) {
    DX_V::PCT v[8] = {};
    // Both quads get u 0..0.75 and v 0..0.5, the used part of the texture. Each flip swaps its
    // pair of ends.
    WritePaddedTexCoords(v, 2, 0.75f, 0.5f, c.flipU, c.flipV);
    EXPECT_EQ(TexCoords(v), c.coords);
    EXPECT_EQ(TexCoords(v + 4), c.coords);
  }
}

}  // namespace
