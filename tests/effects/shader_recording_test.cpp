/*
 * Tests that draw effects against recording shader objects and check what each draw set on them:
 * named float parameters, textures, matrices, the technique, and each begun pass with the
 * parameters it had at that moment. StoreRecordedEffect places a recorder behind an effect link,
 * and RecordOf finds the record from the effect object that the brush holds. Some tests also check
 * that render target 0 is back in place after a draw that renders into an effect's own target.
 * WaveLightRecordingTest adds DrawAt, which stores, times, updates and draws in one step, and
 * keeps the brush in a member so later checks can reach its effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../player/doc_res_test_support.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/blur_fx.h"
#include "effects/shaders/light_fx.h"
#include "effects/shaders/pattern_brush.h"
#include "effects/shaders/water_fx.h"
#include "effects/shaders/waves_fx.h"
#include "fx_drawing_fixture.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

namespace {

class ShaderRecordingTest : public FxDrawingTest {
 protected:
  std::unique_ptr<DS_BrushObj> Brush(DS_FX_Constructor& fx) {
    // The cast assumes the effect's render object is a DS_BrushObj; the caller takes ownership of
    // it.
    return std::unique_ptr<DS_BrushObj>(static_cast<DS_BrushObj*>(fx.CreateRenderObject()));
  }
  // A stored image of three 4 x 2 frames shown 0.1, 0.2 and 0.3 s.
  DS_ImageFileLink StoreThreeFrames() {
    std::vector<StoredResource> records;
    for (uint32_t argb : {0xFF112233u, 0xFF445566u, 0xFF778899u}) {
      records.emplace_back(L"frame.dds");
      const std::vector<uint8_t> bytes = SolidDds(4, 2, argb);
      records.back().SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Each frame is a solid 4 x 2 image in its own colour, so the texture bound at a given time
    // shows which frame was chosen.
    return document->LoadImageLinkFrames(records, {0.1f, 0.2f, 0.3f});
  }
  IDirect3DSurface9* RenderTarget0() {
    ComRef<IDirect3DSurface9> surface;
    device()->GetRenderTarget(0, surface.Receive());
    // The returned pointer is only ever compared, to see which surface is bound.
    return surface.Get();
  }

  RecordingEffects recording;
};

TEST_F(ShaderRecordingTest, ThePatternStepsThroughItsFramesByTheirDelays) {
  DS_PatternBrush fx;
  StoreRecordedEffect(fx.effectLink);
  fx.patternLink = StoreThreeFrames();
  const std::vector<ComRef<IDirect3DTexture9>> frames = document->GetImageTextures(fx.patternLink).textures;
  ASSERT_EQ(frames.size(), 3u);
  fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(1)));
  const auto brush = Brush(fx);
  struct Step {
    float t;
    uint32_t frame;
  };
  for (const Step& s :
       {Step{0, 0}, Step{0.15f, 1}, Step{0.3f, 1}, Step{0.5f, 2}, Step{0.7f, 2}, Step{0.9f, 0}}) {
    SCOPED_TRACE(s.t);
    brush->Update(s.t);
    brush->Draw(*light);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    EXPECT_EQ(r.textures.at("Pattern"), frames[s.frame].Get());
  }
}

TEST_F(ShaderRecordingTest, ThePatternTransformScalesRotatesAndMirrors) {
  ASSERT_EQ(light->GetWidth(), 64u);
  ASSERT_EQ(light->GetHeight(), 32u);
  const float sx = 64.0f / (4 * 2), sy = 32.0f / (2 * 2);  // a 4 x 2 image at scale 2
  struct Case {
    const char* what;
    uint32_t angle;
    int flipX, flipY;
    int applyMode;
    std::vector<float> transform;
    float alpha;
  };
  // With applyMode 1 the mix alpha is the timeline value 0.25; with applyMode 0 it stays at 1.
  // flipX negates the x scale, and a quarter turn moves sx and sy to the off-diagonal terms.
  for (const Case& c :
       {Case{"plain", 0, 0, 0, 1, {sx, 0, 0, sy}, 0.25f}, Case{"flipX", 0, 1, 0, 1, {-sx, 0, 0, sy}, 0.25f},
        Case{"a quarter turn, flipY", 90, 0, 1, 1, {0, sx, sy, 0}, 0.25f},
        Case{"not by the timeline", 0, 0, 0, 0, {sx, 0, 0, sy}, 1.0f}}) {
    SCOPED_TRACE(c.what);
    DS_PatternBrush fx;
    StoreRecordedEffect(fx.effectLink);
    fx.patternLink = StorePicture(4, 2, 0xFF102030);
    fx.patternScale.Set(200);
    fx.offsetX.Set(30);
    fx.offsetY.Set(40);
    fx.angle.Value() = c.angle;
    fx.flipX.Value() = c.flipX;
    fx.flipY.Value() = c.flipY;
    fx.timing.applyMode.Value() = c.applyMode;
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(0.25f)));
    const auto brush = Brush(fx);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    // The mark counts the passes begun before this draw, so the last check sees exactly one pass
    // added by it.
    const size_t mark = r.begun.size();
    brush->Draw(*light);
    const std::vector<float> transform = Floats(r, "coord_transf");
    ASSERT_EQ(transform.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(transform[i], c.transform[i], 1e-5f) << i;
    EXPECT_EQ(Floats(r, "mix_color"), (std::vector<float>{1, 1, 1, c.alpha}));
    EXPECT_EQ(Floats(r, "scale"), (std::vector<float>{2, 1}));
    const std::vector<float> offset = Floats(r, "offset");
    ASSERT_EQ(offset.size(), 2u);
    // Offsets 30 and 40 come out as hundredths, with x negated: -0.3 and 0.4.
    EXPECT_FLOAT_EQ(offset[0], -0.3f);
    EXPECT_FLOAT_EQ(offset[1], 0.4f);
    EXPECT_EQ(r.technique, "Main");
    EXPECT_EQ(r.begun.size(), mark + 1);
  }
}

TEST_F(ShaderRecordingTest, APatternWithoutAnImageSetsItsMixAndDrawsNothing) {
  DS_PatternBrush fx;
  StoreRecordedEffect(fx.effectLink);
  fx.patternLink = DS_ImageFileLink(FileLinkKey{L"missing.dds", 9});
  const auto brush = Brush(fx);
  brush->Draw(*light);
  const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
  // Setting the mix colour is the only call: with no image found, the draw sets no texture, no
  // transform and no pass.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"SetFloatArray mix_color"}));
}

constexpr GUID kQuadId = {0xC0B1E5, 0x7, 0x8, {1, 1, 2, 3, 5, 8, 13, 21}};

TEST_F(ShaderRecordingTest, TheCopyReadsItsSourceAtItsOffset) {
  std::vector<DrawRecord> log;
  struct Case {
    const char* what;
    int source;  // 0 none, 1 the quad, 2 itself, 3 no live object
    int prepass;
    bool drawn;  // the quad drew into the copy's target
  };
  for (const Case& c : {Case{"no source", 0, 0, false}, Case{"a quad", 1, 0, true},
                        Case{"a quad with a pass of its own", 1, 1, true}, Case{"itself", 2, 0, false},
                        Case{"no live object", 3, 0, false}}) {
    SCOPED_TRACE(c.what);
    log.clear();
    TestQuadConstructor quad = Quad(1, {0, 0, 32, 16}, 0xFFFF0000);
    quad.id = 1;
    // The quad has two ids: a numeric one and, through QXI_RenderObjData, the GUID that the copy
    // looks up.
    quad.QXI_RenderObjData::id = kQuadId;
    quad.prepass = c.prepass;
    quad.log = &log;
    const auto objects = Objects({quad});
    DS_BackgroundCopy fx;
    StoreRecordedEffect(fx.effectLink);
    fx.area.centreX.Value() = 16;
    fx.area.centreY.Value() = -8;
    fx.wrapX.Value() = 1;
    fx.id = {0xC0B1, 0, 0, {9}};
    fx.sourceId.Value() = c.source == 1   ? kQuadId
                          : c.source == 2 ? fx.id
                          : c.source == 3 ? GUID{1, 0, 0, {}}
                                          : GUID{};
    const auto brush = Brush(fx);
    IDirect3DSurface9* before = RenderTarget0();
    brush->Draw(*light);
    // Drawing the source into the copy's own target must leave render target 0 as it found it.
    EXPECT_EQ(RenderTarget0(), before);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    const auto& copy = static_cast<const DS_BackgroundCopy&>(brush->Effect());
    ASSERT_TRUE(copy.Target().Current());
    // When the quad drew, the copy samples its own target; in every other case it reads the
    // renderer's target texture.
    EXPECT_EQ(
        r.textures.at("Background"),
        c.drawn ? copy.Target().Current() : static_cast<IDirect3DBaseTexture9*>(light->GetTargetTexture()));
    // The log gets one entry when the quad draws into the copy's target, whether or not it asks
    // for a pass of its own.
    EXPECT_EQ(log.size(), c.drawn ? 1u : 0u);
    // x is 16 / 64 + 1 = 1.25 and y is -8 / 32 = -0.25.
    EXPECT_EQ(Floats(r, "offset"), (std::vector<float>{16.0f / 64 + 1, -8.0f / 32}));
    EXPECT_EQ(Floats(r, "Scale").size(), 2u);
    EXPECT_TRUE(r.Balanced());
  }
}

TEST_F(ShaderRecordingTest, TwoCopiesOfEachOtherEndAndTheTargetComesBackAfterALoss) {
  DS_BackgroundCopy first, second;
  StoreRecordedEffect(first.effectLink);
  first.id = {0xA, 0, 0, {}};
  second.id = {0xB, 0, 0, {}};
  first.sourceId.Value() = second.id;
  second.sourceId.Value() = first.id;
  const auto one = Brush(first);
  const auto two = Brush(second);
  IDirect3DSurface9* before = RenderTarget0();
  auto& copy = static_cast<DS_BackgroundCopy&>(one->Effect());
  // Releasing device objects drops the copy's target, so the draw below must make it again.
  copy.ReleaseDeviceObjects();
  EXPECT_FALSE(copy.Target().Current());
  const EffectRecord& r = RecordOf(copy.effect.Get());
  const size_t mark = r.begun.size();
  one->Draw(*light);
  EXPECT_EQ(RenderTarget0(), before);
  ASSERT_TRUE(copy.Target().Current()) << "made again when drawn";
  EXPECT_EQ(r.textures.at("Background"), copy.Target().Current());
  // The first draws the second, which draws the first again; that one, already drawing,
  // reads the renderer's target instead of going round once more.
  EXPECT_EQ(r.begun.size(), mark + 3);
  EXPECT_TRUE(r.Balanced());
}

}  // namespace

namespace {

class WaveLightRecordingTest : public ShaderRecordingTest {
 protected:
  // Draws `fx` once after its clock reached `t`, at timeline value `v`, and returns the
  // record of that draw's effect.
  const EffectRecord& DrawAt(DS_FX_Constructor& fx, float t, float v) {
    StoreRecordedEffect(fx.effectLink);
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(v)));
    brush = Brush(fx);
    brush->Update(t);
    brush->Draw(*light);
    return RecordOf(brush->Effect().effect.Get());
  }

  static void ExpectFloats(const EffectRecord& r, const std::string& name, std::vector<float> expected) {
    const std::vector<float> got = Floats(r, name);
    // The sizes are asserted first, so the element loop never reads past the end of either vector.
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << name << " " << i;
  }

  std::unique_ptr<DS_BrushObj> brush;
};

TEST_F(WaveLightRecordingTest, WavesRunAgainstTheirDirection) {
  DS_WavesFX fx;
  fx.amplitude.Set(40);   // 0.01
  fx.wavelength.Set(38);  // 0.02
  fx.reverse.Set(1);
  fx.speed.Set(1);
  const EffectRecord& r = DrawAt(fx, 0.1f, 0.5f);
  ExpectFloats(r, "direction", {-1, 0});
  ExpectFloats(r, "direction_n", {-1, 0});  // reversed: against the travel
  ExpectFloats(r, "frequency", {50});
  // Amplitude 0.01 scaled by the timeline value 0.5 gives 0.005; the frequency 50 is 1 / 0.02.
  ExpectFloats(r, "amplitude", {0.005f});
  ExpectFloats(r, "time", {0.1f * 0.08f});
  EXPECT_EQ(r.technique, "Main");
}

TEST_F(WaveLightRecordingTest, TheLightMultiplierFlickers) {
  struct Case {
    int flicker;
    float t;
    float multiplier;
  };
  const float smooth = (std::sin(0.2f * 0.2f) + 1) * 0.5f;
  // Speed 1: the clock is t; sin(u 0.2) crosses its midpoint at u = 5 pi.
  for (const Case& c : {Case{0, 0.2f, 0.8f * 0.5f * smooth}, Case{1, 0.2f, 0.8f * 0.5f}}) {
    SCOPED_TRACE(c.flicker);
    DS_LightFX fx;
    fx.speed.Set(1);
    fx.intensity.Set(80);
    fx.flicker.Value() = c.flicker;
    ExpectFloats(DrawAt(fx, c.t, 0.5f), "multiplier", {c.multiplier});
  }
  // Past the midpoint the on/off light is off.
  DS_LightFX off;
  off.speed.Set(100);
  off.intensity.Set(80);
  off.flicker.Value() = 1;
  StoreRecordedEffect(off.effectLink);
  off.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(0.5f)));
  const auto b = Brush(off);
  float t = 0;
  while (b->Effect().EffectTime() < 5 * 3.14159265f + 1) b->Update(t += 0.2f);  // 20 s a step
  b->Draw(*light);
  ExpectFloats(RecordOf(b->Effect().effect.Get()), "multiplier", {0});
}

TEST_F(WaveLightRecordingTest, TheBlendLightPicksItsTechniqueAndColour) {
  struct Case {
    int blend;
    const char* technique;
  };
  for (const Case& c :
       {Case{0, "Blend_Normal"}, Case{1, "Blend_Screen"}, Case{2, "Blend_ColorDodge"},
        Case{3, "Linear_Dodge"}, Case{5, "Blend_Sum"}, Case{4, "Blend_Sum"}, Case{9, "Blend_Sum"}}) {
    SCOPED_TRACE(c.blend);
    DS_LightFX_II fx;
    fx.effectLink = DS_HLSLEffectFile(FileLinkKey{L"blend.fxo", 3});
    fx.blendMode.Value() = c.blend;
    fx.colour.Value() = 0x00336699;
    fx.opacity.Set(80);
    const EffectRecord& r = DrawAt(fx, 0, 0.5f);
    EXPECT_EQ(r.technique, c.technique) << "4 and unknown modes keep the last one";
    // Colour 0x00336699 is read low byte first, giving 0x99, 0x66, 0x33; the alpha 0.4 is opacity
    // 0.8 times the timeline value 0.5.
    ExpectFloats(r, "BlendColor", {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0.4f});
    EXPECT_EQ(r.textures.at("Background"), light->GetTargetTexture());
    // In every blend mode the mesh has nine vertices and the brush asks for a prepass.
    EXPECT_EQ(brush->Effect().mesh.VertexCount(), 9u);
    EXPECT_EQ(brush->NeedsPrepass(), 1);
  }
}

TEST_F(WaveLightRecordingTest, TheBlendLightsMaskChoiceReplacesTheMaskMode) {
  struct Case {
    int select;
    bool one, two;
  };
  // Mask choice 0 counts as mask mode one, 1 as mode two and 2 as neither, while the stored mask
  // mode 0 is ignored; in each case a mask mode is reported and the background copy is not
  // skipped.
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
    DS_LightFX_II fx;
    fx.maskMode.Value() = 0;
    fx.maskSelect.Value() = c.select;
    EXPECT_TRUE(fx.HasMaskMode());
    EXPECT_EQ(fx.IsMaskModeOne(), c.one);
    EXPECT_EQ(fx.IsMaskModeTwo(), c.two);
    EXPECT_FALSE(fx.SkipsBackgroundCopy());
  }
}

TEST_F(WaveLightRecordingTest, TheLightBandFollowsTheTimelineOrTheClock) {
  struct Case {
    int waveMode;
    float v;
    std::vector<float> pos;
    float alpha;
  };
  // Wave 2 (triangle) at clock 0 is -1: the start.
  for (const Case& c :
       {Case{0, 0, {10, 20}, 0.5f}, Case{0, 1, {50, 80}, 0.5f}, Case{1, 0.5f, {10, 20}, 0.25f}}) {
    SCOPED_TRACE(testing::Message() << c.waveMode << " at " << c.v);
    DS_LightWaveFX fx;
    fx.effectLink = DS_HLSLEffectFile(FileLinkKey{L"band.fxo", 4});
    fx.start.Value() = D3DXVECTOR3(10, 20, 0);
    fx.end.Value() = D3DXVECTOR3(50, 80, 0);
    fx.waveLength.Set(8);
    fx.waveMode.Value() = c.waveMode;
    fx.opacity.Set(50);
    fx.colour.Value() = 0x000000FF;
    const EffectRecord& r = DrawAt(fx, 0, c.v);
    ExpectFloats(r, "WavePos", c.pos);
    const float length = std::sqrt(40.0f * 40 + 60 * 60);
    // End minus start is (40, 60) with length sqrt(5200), and the direction is that unit vector
    // negated.
    ExpectFloats(r, "WaveDir", {-40 / length, -60 / length});
    ExpectFloats(r, "WaveFreq", {3.14159265f / 8});
    ExpectFloats(r, "BgSize",
                 {SceneContext::Current()->SceneWidth(), SceneContext::Current()->SceneHeight()});
    // Colour 0x000000FF is read low byte first, so its 0xFF is red; the wave length 8 gives the
    // frequency pi / 8.
    ExpectFloats(r, "BlendColor", {1, 0, 0, c.alpha});
    EXPECT_EQ(r.technique, "Blend_Normal");
  }
}

TEST_F(WaveLightRecordingTest, WaterSetsItsSurface) {
  DS_WaterFX fx;
  fx.speed.Set(50);
  fx.depth.Set(5000);        // 0.5: x = 3
  fx.bumpScale.Set(100);     // 0.1
  fx.waveStrength.Set(400);  // 0.1
  fx.waveLength.Set(48);     // 0.025
  fx.angle.Set(90);
  fx.shadows.Set(30);
  fx.lightHeight.Set(20);  // 2
  fx.colour.Value() = 0x00FF0080;
  const EffectRecord& r = DrawAt(fx, 0.2f, 1);
  const float a = 0.2f * 0.5f * 9.0f;
  // BampTrans is the rotation by angle a, scaled by the bump scale 0.1.
  ExpectFloats(r, "BampTrans",
               {std::cos(a) * 0.1f, -std::sin(a) * 0.1f, std::sin(a) * 0.1f, std::cos(a) * 0.1f});
  ExpectFloats(r, "P1", {-0.5f, -1, -0.5f});
  ExpectFloats(r, "P2", {1, (std::sqrt(3.0f) + 3) / 2, 1});
  ExpectFloats(r, "Time", {0.4f});
  ExpectFloats(r, "Direction1", {0, -20});
  ExpectFloats(r, "Direction2", {0, -0.05f});
  ExpectFloats(r, "Shadows", {0.3f});
  ExpectFloats(r, "Vhalf", {1 / 3.0f, 2 / 3.0f, 2 / 3.0f});
  // Colour 0x00FF0080 is read low byte first: red 0x80, green 0, blue 0xFF.
  ExpectFloats(r, "Color", {128 / 255.0f, 0, 1});
  EXPECT_EQ(r.textures.count("BumpMap"), 0u) << "no bump image in the document";
}

TEST_F(WaveLightRecordingTest, TheBlurDrawsTwoPassesAndTheResultEvenAfterAReset) {
  DS_BlureFX fx;
  fx.effectLink = DS_HLSLEffectFile(FileLinkKey{L"blur.fxo", 6});
  fx.radius.Value() = 10;
  fx.waveMode.Value() = 2;  // the sine
  fx.phase.Set(25);         // a quarter turn on: 1
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const EffectRecord& r = DrawAt(fx, 0, 0.5f);
    auto& blur = static_cast<DS_BlureFX&>(brush->Effect());
    const size_t mark = r.begun.size();
    const int index = blur.Target().Index();
    IDirect3DTexture9* first = blur.Target().Current();
    if (round == 1) {
      // In the second round the target is released before the draw, so the draw must make it
      // again.
      blur.ReleaseDeviceObjects();
      ASSERT_FALSE(blur.Target().Current());
    }
    IDirect3DSurface9* before = RenderTarget0();
    brush->Draw(*light);
    EXPECT_EQ(RenderTarget0(), before);
    ASSERT_TRUE(blur.Target().Current());
    ASSERT_EQ(r.begun.size(), mark + 3);
    EXPECT_EQ(r.begun[mark].first, "BlurPassBG");
    // The first pass blurs across rows, one pixel being 1 / 32 of the picture's height, and the
    // second across columns, one pixel being 1 / 64 of its width; then the final pass draws the
    // result.
    EXPECT_EQ(r.begun[mark].second.at("PixelSize"), (std::vector<float>{0, 1.0f / 32}));
    EXPECT_EQ(r.begun[mark + 1].second.at("PixelSize"), (std::vector<float>{1.0f / 64, 0}));
    EXPECT_EQ(r.begun[mark + 2].first, "FinalPass");
    // The radius 10 is scaled by the timeline value 0.5.
    EXPECT_NEAR(r.begun[mark].second.at("Radius").at(0), 0.5f * 10, 1e-5f);
    EXPECT_EQ(r.textures.at("Background"), blur.Target().Current());
    EXPECT_NE(blur.Target().Index(), index) << "the pair is not switched back";
    if (round == 0) {
      // Only when the target was kept can the texture now current be compared with the one current
      // before the draw; it must be the other one of the pair.
      EXPECT_NE(blur.Target().Current(), first);
    }
    EXPECT_EQ(r.matrices.count("WorldViewProj"), 1u);
    EXPECT_TRUE(r.Balanced());
  }
}

}  // namespace
