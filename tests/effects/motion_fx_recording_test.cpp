/*
 * Checks that motion and centre-based shader effects, once made into a brush and drawn, hand the
 * recorded shader the expected values and passes. Each test sets an effect's raw parameters and
 * calls DrawAt, which links a recording effect, gives the effect a fixed timeline, makes the
 * render object, moves its clock to a time and draws it with the fixture's light. The returned
 * record is read with ExpectFloats, and pass order is read from `mark` onward, the count of passes
 * begun before the draw. Scene sizes come from the current SceneContext; unless a test sets its
 * projection, the expected values assume a 64 x 32 scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/centre_fx.h"
#include "effects/shaders/direction_fx.h"
#include "fx_drawing_fixture.h"
#include "player/render/scene_context.h"
#include "shader_fixtures.h"

namespace {

// A line effect with nothing of its own, to show the lines.
class TestLineFx final : public DS_LineBased {
 public:
  // Only the line parameters are set, so every value the line-axis test reads comes from
  // DS_LineBased.
  void ApplyParameters(DS_ABRender& renderer) override { SetLineParameters(renderer); }
  // Cloning by value keeps the playing copy a TestLineFx, which the line-axis test relies on when
  // it casts brush->Effect() back.
  DS_FX_Constructor* Clone() const override { return new TestLineFx(*this); }
};

class MotionFxRecordingTest : public FxDrawingTest {
 protected:
  // Draws `fx` once after its clock reached `t`, at timeline value `v`.
  const EffectRecord& DrawAt(DS_FX_Constructor& fx, float t, float v) {
    // Only an effect with no linked file name gets this link, so effects that bring their own
    // shader keep it while the record still has a key to be stored under.
    if (fx.effectLink.Value().name.empty()) fx.effectLink = DS_HLSLEffectFile(FileLinkKey{L"motion.fxo", 7});
    // Stored before the render object is made, so the brush's effect can be found with RecordOf
    // afterwards.
    StoreRecordedEffect(fx.effectLink);
    // The timeline gives `v` at every time, so `v` scales whatever the effect takes from it: 0.5
    // halves the move's Direction, and in timing mode 1 it becomes the rotation's alpha.
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(v)));
    // Replaces and frees the previous draw's brush; the cast assumes the render object is a
    // DS_BrushObj.
    brush.reset(static_cast<DS_BrushObj*>(fx.CreateRenderObject()));
    // The clock is the speed times `t`: a speed of 1 a second gives clock 0.2 at t = 0.2.
    brush->Update(t);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    // Taken after Update and before Draw, so passes begun by earlier draws of the same record are
    // not counted and r.begun[mark] is this draw's first pass.
    mark = r.begun.size();
    brush->Draw(*light);
    return r;
  }
  // Read at each call, so they follow any SetupProjection done in the test.
  float SceneW() const { return SceneContext::Current()->SceneWidth(); }
  float SceneH() const { return SceneContext::Current()->SceneHeight(); }

  RecordingEffects recording;
  std::unique_ptr<DS_BrushObj> brush;
  size_t mark = 0;
};

// A wide and a tall scene show the values are normalised: a centre at (w / 2, h / 2) gives the
// same numbers for both.
TEST_F(MotionFxRecordingTest, AnAxisThroughTheMiddleGivesTheMiddleLines) {
  for (const FloatRect& size : {FloatRect{0, 0, 64, 32}, FloatRect{0, 0, 300, 500}}) {
    SCOPED_TRACE(size.width);
    // The projection is set to the size itself; the assert checks that SceneW then reports that
    // width.
    SceneContext::Current()->SetupProjection(size, size, 1);
    const float w = SceneW(), h = SceneH();
    ASSERT_EQ(w, size.width);
    TestLineFx fx;
    fx.centre.Value() = D3DXVECTOR3(w / 2, h / 2, 0);
    const EffectRecord& r = DrawAt(fx, 0, 1);
    const auto& line = static_cast<const TestLineFx&>(brush->Effect());
    // The normal (0, 1) with constant -0.5 puts the line at half the normalised height; Lt is the
    // tangent (1, 0) with the same constant.
    EXPECT_NEAR(line.lineN.x, 0, 1e-5f);
    EXPECT_NEAR(line.lineN.y, 1, 1e-5f);
    EXPECT_NEAR(line.lineN.z, -0.5f, 1e-5f);
    ExpectFloats(r, "Ln", {0, 1, -0.5f});
    ExpectFloats(r, "Lt", {1, 0, -0.5f});
    ExpectFloats(r, "n", {1, 0});
    ExpectFloats(r, "t", {0, -1});
    ExpectFloats(r, "Center", {0.5f, 0.5f});
    EXPECT_EQ(Floats(r, "Scale").size(), 4u) << "the common parameters";
  }
}

TEST_F(MotionFxRecordingTest, TheWaterfallSpreadsItsLayersInPhase) {
  DS_WaterfallFX fx;
  fx.layerCount.Value() = 4;
  fx.layerAlpha.Set(20);  // 0.8
  fx.amount.Set(250);     // 1.0
  fx.angle.Set(90);       // up: (0, -1)
  fx.noiseAmplitude.Set(30);
  fx.threshold.Set(100);
  fx.baseColor.Value() = 0x000080FF;
  const EffectRecord& r = DrawAt(fx, 0, 1);
  const auto& fall = static_cast<const DS_WaterfallFX&>(brush->Effect());
  // Layer i sits at phase i / 4; its alpha rises from 0 at phase 0 to the full 0.8 at phase 0.5
  // and falls back, so 0.25 and 0.75 both give 0.4.
  const float phases[4] = {0, 0.25f, 0.5f, 0.75f};
  const float alphas[4] = {0, 0.4f, 0.8f, 0.4f};
  ASSERT_EQ(fall.layers.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // With the direction straight up, each layer's shift lies on y alone.
    EXPECT_NEAR(fall.layers[i].shiftX, 0, 1e-6f);
    EXPECT_NEAR(fall.layers[i].shiftY, phases[i], 1e-6f);
    EXPECT_NEAR(fall.layers[i].alpha, alphas[i], 1e-6f);
  }
  // Five passes after `mark`: one noise pass, then one ColorWaves pass per layer in layer order,
  // each carrying its layer's alpha and phase.
  ASSERT_EQ(r.begun.size(), mark + 5) << "the noise, then the four layers";
  EXPECT_EQ(r.begun[mark].first, "Noise");
  // A noise amplitude of 30 reaches the shader as 0.003.
  EXPECT_NEAR(r.begun[mark].second.at("noise_amplitude").at(0), 0.003f, 1e-6f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.begun[mark + 1 + i].first, "ColorWaves");
    EXPECT_NEAR(r.begun[mark + 1 + i].second.at("transluency").at(0), alphas[i], 1e-6f);
    EXPECT_NEAR(r.begun[mark + 1 + i].second.at("shift").at(1), phases[i], 1e-6f);
  }
  // 0x000080FF is read low byte first: 0xFF red, 0x80 green, 0 blue.
  ExpectFloats(r, "base_color", {1, 128 / 255.0f, 0});
  // "treshold" is the shader's parameter name as it stands; the threshold of 100 arrives as 0.9.
  ExpectFloats(r, "treshold", {0.9f});

  // Pass mode 1 begins no pass at all, even with noise set, yet the draw still ends by setting the
  // mask and background textures.
  DS_WaterfallFX off;
  off.layerCount.Value() = 4;
  off.passMode.Value() = 1;
  off.noiseAmplitude.Set(30);
  const EffectRecord& none = DrawAt(off, 0, 1);
  EXPECT_EQ(none.begun.size(), mark) << "pass mode 1 draws nothing";
  EXPECT_EQ(std::vector<std::string>(none.calls.end() - 2, none.calls.end()),
            (std::vector<std::string>{"SetTexture Mask", "SetTexture Background"}));
}

TEST_F(MotionFxRecordingTest, TheWaterfallsNoiseDriftsAgainstItsDirection) {
  DS_WaterfallFX fx;
  fx.layerCount.Value() = 1;
  fx.angle.Set(30);   // (0.866, -0.5)
  fx.speed.Set(50);   // 1 a second: clock 0.2
  fx.scale.Set(100);  // 2
  fx.noiseAmplitude.Set(30);
  const EffectRecord& r = DrawAt(fx, 0.2f, 1);
  // noise_shift is minus the direction times 0.1 times the clock 0.2, over the scale 2: about
  // -0.00866 on x and 0.005 on y.
  ExpectFloats(r, "noise_shift", {-0.866025f * 0.1f * 0.2f / 2, 0.5f * 0.1f * 0.2f / 2});
  // bump_scale is the scene's aspect over the scale: (64 / 32) / 2 = 1 on x, 1 / 2 on y.
  ExpectFloats(r, "bump_scale", {(64.0f / 32) / 2, 1.0f / 2});
}

TEST_F(MotionFxRecordingTest, AStoredHugeLayerCountDrawsItsCappedLayersAndEnds) {
  RegisterAllClasses();
  ArchiveWriter w;
  // 0xFFFFFFFF is the stored layer count; the drawn copy must hold only kMaxLayers layers.
  w.Block(L"DS_WaterfallFX", 1).UInt(20).UInt(0xFFFFFFFF).UInt(0).UInt(7).UInt(100);
  w.WString(L"noise.dds").Int64(61).Int(0).Int(0);
  fx_fixtures::WriteDirectionBlock(w);
  const auto fall = fx_fixtures::ReadFx<DS_WaterfallFX>(w.bytes());
  ASSERT_TRUE(fall);
  const EffectRecord& r = DrawAt(*fall, 0.5f, 1);
  EXPECT_EQ(static_cast<const DS_WaterfallFX&>(brush->Effect()).layers.size(), DS_WaterfallFX::kMaxLayers);
  // No noise pass begins, so the passes after `mark` are exactly one per capped layer, and the
  // record must still come out balanced.
  EXPECT_EQ(r.begun.size(), mark + DS_WaterfallFX::kMaxLayers) << "one draw a layer, no noise";
  EXPECT_TRUE(r.Balanced());
}

TEST_F(MotionFxRecordingTest, ModesChooseTheSpeedsOfMoveExpandAndBend) {
  struct Case {
    int mode;
    float move;  // the rate along the direction
    std::vector<float> expand;
    float bend;
  };
  // P 0.4, Q 0.2 (move: A 0.4, B 0.2); mode 3 is the sine, 0 at clock 0 with phase 0: (P - Q) / 2.
  for (const Case& c :
       {Case{0, 0.4f, {0.2f, 0}, -0.4f}, Case{1, -0.4f, {0, 0.1f}, 0.4f}, Case{3, 0.1f, {0.05f, 0}, 0.1f}}) {
    SCOPED_TRACE(c.mode);
    DS_MoveFX move;
    move.amount.Set(2000);
    move.backSpeed.Set(1000);
    move.mode.Value() = c.mode;
    // The recorded x is minus half the rate, the timeline being 0.5: mode 1's -0.4 gives 0.2.
    ExpectFloats(DrawAt(move, 0, 0.5f), "Direction", {-0.5f * c.move, 0});

    DS_ExpandFX expand;
    expand.outSpeed.Set(80);
    expand.inSpeed.Set(40);
    expand.mode.Value() = c.mode;
    // Mode 0 puts the out rate 0.2 in the first slot, mode 1 the in rate 0.1 in the second, and
    // mode 3 the sine's (0.2 - 0.1) / 2 = 0.05 in the first.
    ExpectFloats(DrawAt(expand, 0, 0.5f), "amplitude", c.expand);

    DS_BendFX bend;
    bend.speedA.Set(200);
    bend.speedB.Set(100);
    bend.bend.Set(50);
    bend.mode.Value() = c.mode;
    const EffectRecord& r = DrawAt(bend, 0, 0.5f);
    // Angle is half the rate for the same reason; the bend of 50 arrives as 1.
    ExpectFloats(r, "Angle", {0.5f * c.bend});
    ExpectFloats(r, "Bend", {1});
  }
  // With no out speed, the expand has nothing to move even at a full timeline.
  DS_ExpandFX still;
  still.outSpeed.Set(0);
  ExpectFloats(DrawAt(still, 0, 1), "amplitude", {0, 0});
}

TEST_F(MotionFxRecordingTest, CentreEffectsSetTheirValues) {
  const float w = SceneW(), h = SceneH();
  {
    SCOPED_TRACE("radial wave");
    // Only inward 0 runs the wave's time backwards; 1 and 2 both give +0.08 per unit of clock.
    for (int inward : {0, 1, 2}) {
      DS_RadialWaveFX fx;
      fx.speed.Set(1);
      fx.inward.Value() = inward;
      fx.centre.Value() = D3DXVECTOR3(16, 8, 0);
      fx.size.Set(50);  // 75
      const EffectRecord& r = DrawAt(fx, 0.2f, 0.5f);
      ExpectFloats(r, "time", {0.2f * (inward == 0 ? -0.08f : 0.08f)});
      // The centre and the background scale are normalised to the 64 x 32 scene: 16 / 64, 8 / 32
      // and h / w = 0.5.
      ExpectFloats(r, "center", {16.0f / 64, 8.0f / 32});
      ExpectFloats(r, "bg_scale_factor", {1, 32.0f / 64});
      ExpectFloats(r, "frequency", {1 / 0.006f});
      // The amplitude follows the timeline: 0.0125 at full value, halved at 0.5.
      ExpectFloats(r, "amplitude", {0.0125f * 0.5f});
    }
  }
  {
    SCOPED_TRACE("rotation");
    DS_RotationFX fx;
    fx.ratio.Set(1000);  // k 1: a plain turn
    fx.speed.Set(1000);  // 5 a second: clock 1 after 0.2 s
    fx.centre.Value() = D3DXVECTOR3(w / 4, h / 2, 0);
    for (int reverse : {0, 1}) {
      fx.reverse.Value() = reverse;
      const EffectRecord& r = DrawAt(fx, 0.2f, 0.5f);
      // Speed 1000 gives clock 1 after 0.2 s, so the turn is 1 radian, negated by reverse.
      const float a = reverse ? -1.0f : 1.0f;
      ExpectFloats(r, "coord_transf", {std::cos(a), std::sin(a), -std::sin(a), std::cos(a)});
      // The offset is minus the centre in normalised units: (w / 4, h / 2) gives (-0.25, -0.5).
      ExpectFloats(r, "offset", {-0.25f, -0.5f});
      ExpectFloats(r, "mix_color", {1, 1, 1, 1});  // the timing mode is 2
    }
  }
  {
    SCOPED_TRACE("rotation along a tilted ellipse");
    struct Case {
      int reverse, timingMode;
      std::vector<float> transform;  // worked out by hand: Z(-30) R' Z(30)
      float alpha;
    };
    // The reverse matrix is the inverse of the forward one: its determinant is 1 (1.086854 ×
    // -0.006249 + 0.736287 × 1.367390 ≈ 1), so the inverse swaps the diagonal and negates the
    // other two entries.
    for (const Case& c : {Case{0, 2, {1.086854f, 0.736287f, -1.367390f, -0.006249f}, 1},
                          Case{1, 1, {-0.006249f, -0.736287f, 1.367390f, 1.086854f}, 0.5f}}) {
      SCOPED_TRACE(c.reverse);
      DS_RotationFX fx;
      fx.ratio.Set(500);  // k 0.5
      fx.tilt.Value() = 30;
      fx.speed.Set(1000);  // clock 1 after 0.2 s: a turn of 1 or -1
      fx.reverse.Value() = c.reverse;
      fx.timing.applyMode.Value() = c.timingMode;
      const EffectRecord& r = DrawAt(fx, 0.2f, 0.5f);
      ExpectFloats(r, "coord_transf", c.transform);
      ExpectFloats(r, "mix_color", {1, 1, 1, c.alpha});  // the timeline's value in timing mode 1 only
    }
  }
  {
    SCOPED_TRACE("vortical embers");
    for (int reverse : {0, 1, 2}) {
      DS_EmberwingVortical fx;
      fx.reverse.Value() = reverse;
      fx.amplitude.Set(40);
      fx.ellipse.Set(300);
      fx.tilt.Value() = 90;
      const EffectRecord& r = DrawAt(fx, 0, 1);
      // Only reverse 1 flips the amplitude; 0 and 2 both give the 40 as +0.2.
      ExpectFloats(r, "Amplitude", {reverse == 1 ? -0.2f : 0.2f});
      ExpectFloats(r, "ElipsDeform", {0.3f});
      EXPECT_NEAR(r.matrices.at("r_matrix2")._12, 1, 1e-6f);
      EXPECT_NEAR(r.matrices.at("r_matrix3")._12, -1, 1e-6f);
    }
  }
  {
    SCOPED_TRACE("radial embers");
    for (int axis : {0, 1}) {
      DS_EmberwingRadial fx;
      fx.axis.Value() = axis;
      fx.amplitude.Set(40);
      // Axis 0 puts the 0.2 on y, axis 1 on x.
      ExpectFloats(DrawAt(fx, 0, 1), "Amplitude",
                   axis == 0 ? std::vector<float>{0, 0.2f} : std::vector<float>{0.2f, 0});
    }
  }
}

TEST_F(MotionFxRecordingTest, EmbersAndCloudsDriftAlongTheDirection) {
  DS_EmberwingLinear ember;
  ember.amount.Set(100);  // 0.2
  ember.angle.Set(90);
  ember.speed.Set(10);  // 1 a second: clock 0.2
  const EffectRecord& e = DrawAt(ember, 0.2f, 1);
  // The angle of 90 points up, (0, -1), scaled by the amount 0.2.
  ExpectFloats(e, "Direction", {0, -0.2f});
  // Shift is the clock 0.2 over 2π.
  ExpectFloats(e, "Shift", {0.2f / 6.2831855f});

  DS_CloudFX cloud;
  cloud.angle.Set(180);
  cloud.speed.Set(1000);              // 1 a second
  cloud.projection.stretchX.Set(50);  // 2
  cloud.projection.stretchY.Set(8);   // 2
  cloud.projection.shift.Set(30);
  cloud.projection.flip.Value() = 1;
  cloud.colour1.Value() = 0x000000FF;
  cloud.quad.SetCentered(D3DXVECTOR3(20, 14, 0), 32, 8);  // left 4, top 10 on the 64 x 32 scene
  const EffectRecord& c = DrawAt(cloud, 0.2f, 1);
  // mask_tex_shift is the quad's width and left over 64, then its height and top over 32: 32 / 64,
  // 4 / 64, 8 / 32 and 10 / 32.
  ExpectFloats(c, "mask_tex_shift", {0.5f, 0.0625f, 0.25f, 0.3125f});
  // The clock after 0.2 s at 1 a second is 0.2, all of it on x for an angle of 180.
  ExpectFloats(c, "Velocity", {0.2f, 0});
  // A stretch of 2 on x arrives inverted as 1 / 2; both y values are the stretch itself.
  ExpectFloats(c, "PX_Transform", {0.5f});
  ExpectFloats(c, "PY_TransformH", {2});
  ExpectFloats(c, "PY_TransformZ", {2});
  // With the flip set and a shift of 30, tex_shift carries -0.3 in its third slot.
  ExpectFloats(c, "tex_shift", {1, -1, -0.3f, 1});
  // 0x000000FF is red alone, read low byte first.
  ExpectFloats(c, "ColorK1", {1, 0, 0});
  const auto& made = static_cast<const DS_CloudFX&>(brush->Effect());
  // The playing copy builds its own mesh of nine vertices.
  EXPECT_EQ(made.mesh.VertexCount(), 9u);
}

}  // namespace
