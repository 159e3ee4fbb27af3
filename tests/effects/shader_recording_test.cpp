#include <gtest/gtest.h>

#include "../player/doc_res_test_support.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/pattern_brush.h"
#include "fx_drawing_fixture.h"
#include "player/render/device.h"

namespace {

class ShaderRecordingTest : public FxDrawingTest {
 protected:
  std::unique_ptr<DS_BrushObj> Brush(DS_FX_Constructor& fx) {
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
    return document->LoadImageLinkFrames(records, {0.1f, 0.2f, 0.3f});
  }
  IDirect3DSurface9* RenderTarget0() {
    ComRef<IDirect3DSurface9> surface;
    device()->GetRenderTarget(0, surface.Receive());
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
    const size_t mark = r.begun.size();
    brush->Draw(*light);
    const std::vector<float> transform = Floats(r, "coord_transf");
    ASSERT_EQ(transform.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(transform[i], c.transform[i], 1e-5f) << i;
    EXPECT_EQ(Floats(r, "mix_color"), (std::vector<float>{1, 1, 1, c.alpha}));
    EXPECT_EQ(Floats(r, "scale"), (std::vector<float>{2, 1}));
    const std::vector<float> offset = Floats(r, "offset");
    ASSERT_EQ(offset.size(), 2u);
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
    fx.sourceId.Value() = c.source == 1 ? kQuadId : c.source == 2 ? fx.id : c.source == 3 ? GUID{1} : GUID{};
    const auto brush = Brush(fx);
    IDirect3DSurface9* before = RenderTarget0();
    brush->Draw(*light);
    EXPECT_EQ(RenderTarget0(), before);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    const auto& copy = static_cast<const DS_BackgroundCopy&>(brush->Effect());
    ASSERT_TRUE(copy.Target().Current());
    EXPECT_EQ(
        r.textures.at("Background"),
        c.drawn ? copy.Target().Current() : static_cast<IDirect3DBaseTexture9*>(light->GetTargetTexture()));
    EXPECT_EQ(log.size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(Floats(r, "offset"), (std::vector<float>{16.0f / 64 + 1, -8.0f / 32}));
    EXPECT_EQ(Floats(r, "Scale").size(), 2u);
    EXPECT_TRUE(r.Balanced());
  }
}

TEST_F(ShaderRecordingTest, TwoCopiesOfEachOtherEndAndTheTargetComesBackAfterALoss) {
  DS_BackgroundCopy first, second;
  StoreRecordedEffect(first.effectLink);
  first.id = {0xA};
  second.id = {0xB};
  first.sourceId.Value() = second.id;
  second.sourceId.Value() = first.id;
  const auto one = Brush(first);
  const auto two = Brush(second);
  IDirect3DSurface9* before = RenderTarget0();
  auto& copy = static_cast<DS_BackgroundCopy&>(one->Effect());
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
