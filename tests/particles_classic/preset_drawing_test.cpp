/*
 * Checks what the classic presets actually put on screen, using the shared drawing fixture: a
 * fountain, a ray of light and the firefly. Each test gives a preset the fixture's particle image
 * and effect, builds its run-time object, and steps it once at time zero. It then either reads
 * pixels back after DrawFrame or inspects a RecordingLight. For the firefly, that light logs the
 * hand-over flag of each pass and which buffer was drawn with which blend.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particle_draw_fixture.h"
#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/ray_of_light.h"

namespace {

using particle_draw::kParticleEffect;
using particle_draw::ParticleDrawTest;
using particle_draw::RecordingLight;

class PresetDrawTest : public ParticleDrawTest {
 protected:
  // Gives any preset the same image, effect, single colour and blend mode, so each test only sets
  // what it measures; in the firefly test blend 1 draws as BlendSum and 0 as BlendNormal.
  void Prepare(QXI_ParticleSystemCtrl& system, int blendMode) {
    system.params.images.Set(DS_NamedFileLinkData({ParticleImage()}));
    system.params.effect.Set(kParticleEffect);
    system.params.colours.colours.Value() = {0x000000FF};
    system.params.blendMode.Set(blendMode);
  }
  // The object goes into objects, which the firefly cases clear between runs, and Update(0) runs
  // its first step, so quads exist before the first DrawFrame.
  QXI_ParticleSystemMech* MakeRunTime(QXI_ParticleSystemCtrl& system) {
    auto* mech = static_cast<QXI_ParticleSystemMech*>(system.CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    return mech;
  }
};

TEST_F(PresetDrawTest, FountainAddsItsParticlesToTheBackground) {
  StoreEffects(false);
  ShowBackground(0xFF000080);
  QXI_FontainPtclSys fountain;
  Prepare(fountain, 1);
  fountain.params.size.Set(16);
  fountain.emitter.point.Set(D3DXVECTOR3(32, 16, 0));
  fountain.counter.rate.Set(100);
  fountain.speed.Set(1);
  fountain.range.Set(4);
  fountain.spread.Set(360);
  QXI_ParticleSystemMech* mech = MakeRunTime(fountain);
  // The pre-run fills the fountain before its first frame.
  EXPECT_GE(mech->QuadCount(0), 15u);
  DrawFrame();
  const Pixels pixels = BackBuffer();
  // Blend mode 1 adds the particles to the background at the emitter point, while the corner and
  // the far right keep the plain background colour.
  ExpectRgbNear(pixels.RgbAt(32, 16), 0xFF0080);
  ExpectRgbNear(pixels.RgbAt(2, 2), 0x000080);
  ExpectRgbNear(pixels.RgbAt(60, 16), 0x000080);
}

TEST_F(PresetDrawTest, RayFadesTowardsItsStart) {
  StoreEffects(false);
  ShowBackground(0xFF000080);
  DS_RayOfLight ray;
  Prepare(ray, 0);
  ray.window.SetCentered(D3DXVECTOR3(32, 16, 0), 64, 32);
  ray.count.Set(1);
  ray.life.Set(100);   // 10 s: in full light at 5 s, when the pre-run ends
  ray.width.Set(200);  // wider than the picture, wherever the ray starts
  ray.headFraction.Set(50);
  QXI_ParticleSystemMech* mech = MakeRunTime(ray);
  // One ray is three quads (middle, head and tail), as RayTest lays them out.
  EXPECT_EQ(mech->QuadCount(0), 3u);
  DrawFrame();
  const Pixels pixels = BackBuffer();
  // The lower half is the ray's middle, nearly opaque; the head fades out upwards.
  const uint32_t middle = pixels.RgbAt(32, 28);
  // A high red and a low blue channel mean the ray nearly hides the blue background there.
  EXPECT_GE((middle >> 16) & 255, 240u);
  EXPECT_LE(middle & 255, 12u);
  const uint32_t nearStart = pixels.RgbAt(32, 1);
  // Near the top the head has faded, so the background's blue shows through and the red stays low.
  EXPECT_LE((nearStart >> 16) & 255, 40u);
  EXPECT_GE(nearStart & 255, 100u);
}

TEST_F(PresetDrawTest, FireflyTakesAPassForEachGlowThatReadsTheScene) {
  // Without its effect the firefly draws nothing, but it takes every pass it announced; the
  // trail's says more follow only when the wanderers take one after it.
  struct Case {
    int trailGlow, ownGlow;
    int passes;
    std::vector<bool> handOvers;
  };
  const Case cases[] = {{0, 0, 0, {}},
                        {2, 0, 1, {false}},
                        {0, 2, 1, {false}},
                        {2, 2, 2, {true, false}},
                        {3, 9, 2, {true, false}}};  // modes above 2 count as 2
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "glow modes " << c.trailGlow << ", " << c.ownGlow);
    // Objects and light are reset per case, so each recording starts with no hand-overs.
    objects.clear();
    auto* recording = new RecordingLight();
    light.reset(recording);
    ShowBackground(0xFF008000);
    QXI_Firefly firefly;
    Prepare(firefly, 0);
    firefly.params.size.Set(50);
    firefly.params.glowMode.Set(c.ownGlow);
    firefly.count.Set(2);
    firefly.area.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 20, 10);
    firefly.tracer.params.images.Set(DS_NamedFileLinkData({ParticleImage()}));
    firefly.tracer.params.glowMode.Set(c.trailGlow);
    QXI_ParticleSystemMech* mech = MakeRunTime(firefly);
    EXPECT_EQ(mech->NeedsPrepass(), c.passes);
    // No effect is set on the firefly here, so nothing is drawn even though every announced pass
    // is taken; the back buffer check below confirms the picture is unchanged.
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(recording->handOvers, c.handOvers);
    EXPECT_TRUE(BackBuffer().AllRgb(0x008000)) << "the picture stays";
  }
}

TEST_F(PresetDrawTest, FireflyDrawsTheTrailFirst) {
  auto* recording = new RecordingLight();
  light.reset(recording);
  StoreEffects(false);
  ShowBackground(0xFF000000);
  QXI_Firefly firefly;
  Prepare(firefly, 0);
  firefly.params.size.Set(50);
  firefly.params.glowMode.Set(2);
  firefly.count.Set(2);
  firefly.area.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 20, 10);
  ParticleSystemParams& trail = firefly.tracer.params;
  trail.images.Set(DS_NamedFileLinkData({ParticleImage()}));
  trail.effect.Set(kParticleEffect);
  trail.blendMode.Set(1);
  trail.glowMode.Set(2);
  firefly.tracer.lifetime.Set(100);
  firefly.tracer.emitter.counter.rate.Set(500);
  QXI_ParticleSystemMech* mech = MakeRunTime(firefly);
  // At rate 500 the trail's emitter lays particles during this 0.1 s step, so buffer 0 has quads
  // to draw.
  mech->Update(0.1f);
  EXPECT_EQ(mech->BufferCount(), 2u);
  // Buffer 1 holds one quad per wanderer (count 2) and buffer 0 holds the trail.
  EXPECT_EQ(mech->QuadCount(1), 2u);
  EXPECT_GT(mech->QuadCount(0), 0u);
  EXPECT_EQ(mech->NeedsPrepass(), 2);
  EXPECT_EQ(DrawFrame(), 0);
  EXPECT_EQ(recording->handOvers, std::vector<bool>({true, false}));
  ASSERT_EQ(recording->drawn.size(), 2u);
  // The trail's buffer is drawn first with its sum blend, and only its pass says more follow.
  EXPECT_EQ(recording->drawn[0].first, &mech->Buffer(0));
  EXPECT_EQ(recording->drawn[0].second, "BlendSum");
  EXPECT_EQ(recording->drawn[1].first, &mech->Buffer(1));
  EXPECT_EQ(recording->drawn[1].second, "BlendNormal");
}

}  // namespace
