/*
 * Checks an effect's run-time clock, its wave value in each mode, how the mask mode sets the
 * render object's prepass count and consumer role, and its screen rectangle and identity renewal.
 * The clock cases run on the same objects in order, so each case starts where the one before it
 * stopped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/noise.h"
#include "effects/base/brush_obj.h"
#include "effects/fire/fire_fx.h"
#include "effects/fire/underwater_fx.h"

namespace {

TEST(FxClockTest, StepsAreCappedScaledAndNeverBackwards) {
  struct Step {
    float time;
    float effectTime;  // after the step
  };
  struct Case {
    const char* what;
    DS_FX_Constructor* fx;
    std::vector<Step> steps;
  };
  DS_FireFX fire;              // speed 1.0
  DS_UnderwaterFX underwater;  // speed 25
  // Fire at speed 1: going from 0 to 5 s is capped at 0.2, and 5.1 adds 0.1 to give 0.3. Going
  // back to 4 adds nothing, and 4.1 adds 0.1. The underwater effect at speed 25 turns 0.1 s into
  // 2.5 and the capped 0.2 into 5, reaching 7.5.
  const Case cases[] = {
      {"a fresh clock starts at 0: 5 s is one capped step", &fire, {{5.0f, 0.2f}, {5.1f, 0.3f}}},
      {"backwards is a step of 0, then on from there", &fire, {{4.0f, 0.3f}, {4.1f, 0.4f}}},
      {"the speed scales each step", &underwater, {{0.1f, 2.5f}, {10.0f, 7.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Step& s : c.steps) {
      c.fx->AdvanceTime(s.time);
      EXPECT_NEAR(c.fx->EffectTime(), s.effectTime, 1e-5f) << "at " << s.time;
    }
  }
  // After Restart the last time is zero, so 0.1 s counts as a forward step of 0.1 and not as a
  // backwards step of 0.
  fire.Restart();
  fire.AdvanceTime(0.1f);
  EXPECT_NEAR(fire.EffectTime(), 0.1f, 1e-6f) << "a restart zeroes the clock and its last time";
}

TEST(FxClockTest, WaveValuesFollowTheirModes) {
  DS_FireFX fx;
  EXPECT_FLOAT_EQ(fx.WaveValue(2), -1.0f) << "the triangle starts at its low";
  // Modes outside 2 to 5, such as 7 and −1, give 0.
  EXPECT_FLOAT_EQ(fx.WaveValue(7), 0.0f);
  EXPECT_FLOAT_EQ(fx.WaveValue(-1), 0.0f);

  fx.speed.clockTime = 1.25f;
  fx.phase.Set(10);  // a tenth of a turn
  const double p = 10 * 0.06283186, x = p + 1.25;
  struct Case {
    int mode;
    double expected;
  };
  // With clock 1.25 and phase 0.628, turns is about 0.8273, so f > 0.5 and the triangle gives
  // (0.1727 − 0.25) × 4 ≈ −0.309.
  const double turns = 1.25 / 6.2831855 + p, f = turns - std::floor(turns);
  const Case cases[] = {{2, ((f > 0.5 ? 1 - f : f) - 0.25) * 4},
                        {3, std::sin(x)},
                        {4, OctaveValueNoise1D(3, x * 50, 75.0, 0.5)},
                        {5, 0.6 * std::sin(2 * x + 1.5707964) + std::sin(x)}};
  for (const Case& c : cases) EXPECT_NEAR(fx.WaveValue(c.mode), c.expected, 1e-5) << "mode " << c.mode;
}

TEST(FxClockTest, MaskModesDecidePassesAndConsumers) {
  struct Case {
    int maskMode;
    bool hasMask, one, two;
    int passes;
  };
  // Modes 1 and 2 each need one prepass, and only mode 2 makes the object a consumer. Mode 3
  // counts as a mask mode but is neither one nor two.
  const Case cases[] = {{-1, false, false, false, 0},
                        {0, false, false, false, 0},
                        {1, true, true, false, 1},
                        {2, true, false, true, 1},
                        {3, true, false, false, 0}};  // a pass nothing would take
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maskMode);
    DS_UnderwaterFX fx;
    fx.maskMode.Value() = c.maskMode;
    EXPECT_EQ(fx.HasMaskMode(), c.hasMask);
    EXPECT_EQ(fx.IsMaskModeOne(), c.one);
    EXPECT_EQ(fx.IsMaskModeTwo(), c.two);
    std::unique_ptr<DS_ABObj> object(fx.CreateRenderObject());
    auto& brush = dynamic_cast<DS_BrushObj&>(*object);
    EXPECT_EQ(brush.NeedsPrepass(), c.passes);
    EXPECT_EQ(brush.IsConsumer(), c.two);
    EXPECT_EQ(brush.GetKind(), 4);
    brush.SetEnabled(false);
    EXPECT_EQ(brush.NeedsPrepass(), 0) << "a disabled effect announces nothing";
    EXPECT_NE(&brush.Effect(), &fx) << "the run-time object works on a clone";
  }
}

TEST(FxClockTest, ScreenRectsAndRenewedIds) {
  DS_UnderwaterFX fx;
  // The rectangle runs from corner 0 to corner 3: x 10 and y 20, width 50 − 10 = 40, height 90 −
  // 20 = 70.
  fx.quad.corners[0].Value() = D3DXVECTOR3(10, 20, 0);
  fx.quad.corners[3].Value() = D3DXVECTOR3(50, 90, 0);
  std::vector<FloatRect> rects;
  EXPECT_FALSE(fx.CollectScreenRects(rects)) << "an effect never covers the whole scene";
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x, 10);
  EXPECT_EQ(rects[0].y, 20);
  EXPECT_EQ(rects[0].width, 40);
  EXPECT_EQ(rects[0].height, 70);

  const GUID before = fx.maskKey.guid;
  fx.maskKey.name = L"old";
  fx.maskKey.flag = false;
  // RenewIds gives the mask key a fresh GUID, clears its name and sets its flag.
  fx.RenewIds();
  EXPECT_FALSE(IsEqualGUID(fx.maskKey.guid, before));
  EXPECT_TRUE(fx.maskKey.name.empty());
  EXPECT_TRUE(fx.maskKey.flag);
}

}  // namespace
