/*
 * Checks that effect brushes and the flame and underwater lights give their shaders the expected
 * technique, parameters, matrices and textures, using recording effects that log each call. Each
 * test first stores a recorded effect for an effect link, then creates render objects and reads
 * the record of the effect a brush holds. Objects of one link share that effect and its record, so
 * counts after a draw are taken from a mark. The tests cover mask modes, the stored mask image,
 * fire values against timeline and clock, grid coordinates, the underwater clock, both lights, and
 * pass balance over whole slide frames.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../player/doc_res_test_support.h"
#include "effects/base/brush_obj.h"
#include "effects/fire/fire_fx.h"
#include "effects/fire/underwater_fx.h"
#include "effects/shader_lights/fake_underwater.h"
#include "effects/shader_lights/flame_light.h"
#include "fx_drawing_fixture.h"
#include "player/render/device.h"
#include "player/slides/slide_container.h"

namespace {

// The mask key and the stored mask entry written below both carry this GUID, so the stored image
// is looked up by it.
constexpr GUID kMaskGuid = {0x600DF00D, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// An effect drawn through the common binding and the mask-mode draw.
class CommonFx final : public DS_FX_Constructor {
 public:
  // A link of its own lets the test store a recorded effect for it, separate from the underwater
  // effect's record.
  CommonFx() { effectLink = DS_HLSLEffectFile(FileLinkKey{L"common.fxo", 5}); }
  // Binding comes before the mask-mode draw. The test checks that, in every mode, one render sets
  // Scale only once and calls Begin only once.
  void ApplyParameters(DS_ABRender& renderer) override {
    BindCommonParameters(renderer);
    DrawByMaskMode(renderer);
  }
  DS_FX_Constructor* Clone() const override { return new CommonFx(*this); }
};

// The calls `call` in the record from call number `from` on: objects of one link share
// their effect, and with it its record.
size_t CountCalls(const EffectRecord& record, const std::string& call, size_t from = 0) {
  // `from` is an offset into `calls` and must be at most `calls.size()`.
  return static_cast<size_t>(std::count(record.calls.begin() + from, record.calls.end(), call));
}

class FxRecordingTest : public FxDrawingTest {
 protected:
  std::unique_ptr<DS_BrushObj> Brush(DS_FX_Constructor& fx) {
    // The cast assumes every effect passed here creates a DS_BrushObj. The unique_ptr takes
    // ownership of the new object.
    return std::unique_ptr<DS_BrushObj>(static_cast<DS_BrushObj*>(fx.CreateRenderObject()));
  }

  RecordingEffects recording;
};

// In every mode both effects use "Main" only for mode 0 and "MainFX" otherwise. Each render sets
// Scale once and binds the light's target texture as Background.
TEST_F(FxRecordingTest, TechniqueScaleAndPassesFollowTheMaskMode) {
  CommonFx common;
  DS_UnderwaterFX underwater;
  StoreRecordedEffect(common.effectLink);
  StoreRecordedEffect(underwater.effectLink);
  for (int mode : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    const char* technique = mode == 0 ? "Main" : "MainFX";
    common.maskMode.Value() = underwater.maskMode.Value() = mode;
    common.scale.Set(100);  // 2.0; the picture's aspect is 2
    underwater.scale.Set(100);
    for (DS_FX_Constructor* fx :
         {static_cast<DS_FX_Constructor*>(&common), static_cast<DS_FX_Constructor*>(&underwater)}) {
      // A fresh brush for each effect and mode. The record belongs to the shared effect, so
      // earlier calls stay in it and the mark below separates them.
      const auto brush = Brush(*fx);
      ASSERT_TRUE(brush->Effect().effect);
      const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
      const size_t mark = r.calls.size();
      int pass = 1;
      // `pass` starts at 1. Render lowers it to 0 only in mode 1; the other modes leave the pass
      // to the caller.
      brush->Render(*light, pass);
      EXPECT_EQ(pass, mode == 1 ? 0 : 1) << "only mode 1 takes its pass itself";
      EXPECT_EQ(r.technique, technique);
      EXPECT_TRUE(r.Balanced());
      EXPECT_EQ(CountCalls(r, "Begin", mark), 1u);
      EXPECT_EQ(CountCalls(r, "SetFloatArray Scale", mark), 1u) << "masked draws set nothing again";
      const bool common4 = fx == &common;
      // Both effects start Scale with 1 and 0.5. Only the common binding appends two more values,
      // 1 and 2.
      EXPECT_EQ(Floats(r, "Scale"),
                common4 ? (std::vector<float>{1, 0.5f, 1, 2}) : (std::vector<float>{1, 0.5f}));
      EXPECT_EQ(r.textures.count("Background"), 1u);
      EXPECT_EQ(r.textures.at("Background"), light->GetTargetTexture());
    }
  }
}

// Only a single stored frame becomes the Mask texture. With no mask entry, or an entry holding a
// two-frame image archive, Mask is bound to null. In each case the bound texture equals
// GetMaskTexture.
TEST_F(FxRecordingTest, TheMaskIsTheStoredImageOfExactlyOneFrame) {
  DS_UnderwaterFX fx;
  StoreRecordedEffect(fx.effectLink);
  fx.maskKey.guid = kMaskGuid;
  for (int frames : {0, 1, 2}) {
    SCOPED_TRACE(frames);
    DS_DocResManager stored;
    // A fresh manager per case, made current, so no case sees resources loaded by another. The
    // fixture's document is made current again after the loop.
    DS_DocResManager::MakeCurrent(&stored);
    StoredResource record(L"effect.fxo");
    record.SetBytes("fx", 2);
    // The effect's own bytes are stored under its link, so the effect still resolves while this
    // manager is current.
    stored.GetStoredResources(ResourceKey(fx.effectLink.Value())).push_back(record);
    ArchiveWriter w;
    w.Int(0).Int(0).Int(0);
    // With zero frames the mask list count is 0. Otherwise one entry under kMaskGuid carries
    // either a plain DDS (one frame) or an image archive of frames.
    if (frames == 0) {
      w.Int(0);
    } else {
      std::vector<FrameBytes> images(frames, FrameBytes{SolidDds(2, 2, 0xFF445566), 0.5f});
      w.Int(1).Guid(kMaskGuid).WString(L"mask").Bool(true).NamedBuffer(
          L"m.dds", frames == 1 ? SolidDds(2, 2, 0xFF445566) : ImageArchive(images));
    }
    TestArchive in(w.bytes(), SourceMode::Memory);
    stored.Load(in.archive(), 3);
    const auto brush = Brush(fx);
    brush->Draw(*light);
    ASSERT_TRUE(brush->Effect().effect);
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    ASSERT_EQ(r.textures.count("Mask"), 1u);
    EXPECT_EQ(r.textures.at("Mask") != nullptr, frames == 1);
    EXPECT_EQ(r.textures.at("Mask"), brush->Effect().GetMaskTexture().Get());
  }
  DS_DocResManager::MakeCurrent(document.get());
}

// The cases fit brightness growing as 0.8·v² (0.2 at v = 0.5) and density running linearly from -1
// to 0.5 as the timeline value v goes from 0 to 1.
TEST_F(FxRecordingTest, FireValuesFollowColoursTimelineAndClock) {
  DS_FireFX fire;
  StoreRecordedEffect(fire.effectLink);
  fire.brightness.Set(40);  // 0.8
  fire.density.Set(150);    // 0.5
  struct Case {
    float v;
    float brightness, density;
  };
  for (const Case& c : {Case{0, 0, -1}, Case{0.5f, 0.2f, -0.25f}, Case{1, 0.8f, 0.5f}}) {
    SCOPED_TRACE(c.v);
    fire.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(c.v)));
    const auto brush = Brush(fire);
    brush->Update(1.0f);  // a capped step: t = 0.2
    // A non-zero clip-plane state is set before Draw, so the check after it shows Draw puts the
    // state back.
    device()->SetRenderState(D3DRS_CLIPPLANEENABLE, 5);
    brush->Draw(*light);
    DWORD clip = 0;
    device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
    EXPECT_EQ(clip, 5u) << "the clip planes come back";
    const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
    EXPECT_EQ(r.technique, "Main");
    EXPECT_EQ(Floats(r, "ColorK1"), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(Floats(r, "ColorK2"), (std::vector<float>{0, 1, 0}));
    EXPECT_FLOAT_EQ(Floats(r, "Brightness").at(0), c.brightness);
    EXPECT_FLOAT_EQ(Floats(r, "Density").at(0), c.density);
    EXPECT_EQ(Floats(r, "bg_scale_factor"), (std::vector<float>{1.0f / 64, 1.0f / 32}));
    const std::vector<float> c11 = Floats(r, "c11"), c12 = Floats(r, "c12"), c13 = Floats(r, "c13");
    // The second components of c11, c12 and c13 are fixed rates times the clock, which is 0.2
    // after the capped update. The first component of c11 stays 0.
    EXPECT_FLOAT_EQ(c11.at(1), 1.3f * 0.2f);
    EXPECT_FLOAT_EQ(c12.at(1), 2.1f * 0.2f);
    EXPECT_FLOAT_EQ(c13.at(1), 2.3f * 0.2f);
    EXPECT_EQ(c11.at(0), 0);
    // Both matrices and all three textures must be bound by a single Draw.
    EXPECT_EQ(r.matrices.count("WorldViewProj") + r.matrices.count("ViewProj"), 2u);
    EXPECT_EQ(r.textures.count("Noise") + r.textures.count("Pattern") + r.textures.count("Mask"), 3u);
  }
}

// The smallest and largest u and x of a grid's vertices.
struct GridSpan {
  // The start values are far outside any vertex range, so the first vertex replaces them. An empty
  // or unlockable mesh returns them as they are.
  float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f, minX = 1e9f, maxX = -1e9f;
};

GridSpan SpanOf(const GridMesh& mesh) {
  GridSpan s;
  void* data = nullptr;
  // No buffer or a failed lock returns the unchanged start values.
  if (!mesh.VertexBuffer() || FAILED(mesh.VertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY))) return s;
  // The buffer is read as position-texture vertices, VertexCount of them.
  const auto* v = static_cast<const DX_V::PT*>(data);
  for (UINT i = 0; i < mesh.VertexCount(); ++i) {
    s.minU = std::min(s.minU, v[i].u), s.maxU = std::max(s.maxU, v[i].u);
    s.minV = std::min(s.minV, v[i].v), s.maxV = std::max(s.maxV, v[i].v);
    s.minX = std::min(s.minX, v[i].x), s.maxX = std::max(s.maxX, v[i].x);
  }
  mesh.VertexBuffer()->Unlock();
  return s;
}

// The quad is centred at x 32 with width 48, so the grid spans x 8..56. Tiling 100 gives u up to 1
// and 200 gives 0.5, while 0 gives 0 rather than an infinite u. The 9 x 9 grid makes 81 vertices.
TEST_F(FxRecordingTest, FireTilingSpansTheGridsTextureAcrossTheQuad) {
  struct Case {
    unsigned tiling;
    float maxU;
  };
  for (const Case& c : {Case{200, 0.5f}, Case{100, 1.0f}, Case{0, 0.0f}}) {  // 0: no infinity
    SCOPED_TRACE(c.tiling);
    DS_FireFX fire;
    fire.tiling.Set(c.tiling);
    fire.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 48, 24);
    // No recorded effect is stored here; only the grid built by AcquireEffect is inspected.
    fire.AcquireEffect(ComRef<IDirect3DTexture9>());
    EXPECT_EQ(fire.mesh.VertexCount(), 81u);
    const GridSpan s = SpanOf(fire.mesh);
    EXPECT_FLOAT_EQ(s.minU, 0);
    EXPECT_FLOAT_EQ(s.maxU, c.maxU);
    EXPECT_FLOAT_EQ(s.minV, 0);
    EXPECT_FLOAT_EQ(s.maxV, 1);
    EXPECT_FLOAT_EQ(s.minX, 8);
    EXPECT_FLOAT_EQ(s.maxX, 56);
  }
}

// u and v are vertex positions over the document frame. The quad spanning 8..56 by 4..28 in a 64 x
// 32 frame gives maxU 56/64 and maxV 28/32. A 0 x 0 frame gives 0, not infinity.
TEST_F(FxRecordingTest, TheBaseGridTakesSceneNormalisedCoordinates) {
  struct Case {
    int32_t width, height;
    float maxU, maxV;
  };
  for (const Case& c : {Case{64, 32, 56.0f / 64, 28.0f / 32}, Case{0, 0, 0, 0}}) {  // 0 x 0: no infinity
    SCOPED_TRACE(c.width);
    document->Frame().width = c.width;
    document->Frame().height = c.height;
    DS_UnderwaterFX fx;
    fx.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 48, 24);
    fx.UpdateQuadCoords();  // no grid yet: nothing
    // The grid exists only from here, so only the second UpdateQuadCoords writes coordinates.
    fx.mesh.SetGrid(2, 2);
    fx.UpdateQuadCoords();
    const GridSpan s = SpanOf(fx.mesh);
    EXPECT_FLOAT_EQ(s.maxU, c.maxU);
    EXPECT_FLOAT_EQ(s.maxV, c.maxV);
    EXPECT_FLOAT_EQ(s.maxX, 56);
  }
}

TEST_F(FxRecordingTest, UnderwaterTimeRunsAtTwoASecond) {
  DS_UnderwaterFX fx;
  StoreRecordedEffect(fx.effectLink);
  const auto brush = Brush(fx);
  // Ten updates at times 0.1 to 1.0, then one Draw that uploads the accumulated time. The test
  // expects 2 after the last update.
  for (int i = 1; i <= 10; ++i) brush->Update(0.1f * i);
  brush->Draw(*light);
  const EffectRecord& r = RecordOf(brush->Effect().effect.Get());
  EXPECT_NEAR(Floats(r, "time").at(0), 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(Floats(r, "amplitude").at(0), 0.00625f);
  EXPECT_EQ(Floats(r, "frequency"), (std::vector<float>{2 / 0.101f, 1 / 0.101f}));
}

// ---- the lights ---------------------------------------------------------------------------

using FxLightRecordingTest = FxRecordingTest;

// Reads the four corners of a position-texture quad.
std::vector<DX_V::PT> QuadVertices(const ColourRect& quad) {
  // Four zeroed vertices come back when there is no buffer or the lock fails.
  std::vector<DX_V::PT> out(4);
  void* data = nullptr;
  if (quad.VertexBuffer() && SUCCEEDED(quad.VertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY))) {
    // The first four vertices are assumed to be the quad's corners.
    std::copy_n(static_cast<const DX_V::PT*>(data), 4, out.begin());
    quad.VertexBuffer()->Unlock();
  }
  return out;
}

TEST_F(FxLightRecordingTest, TheFlameLightDrivesItsLayerAndItsFire) {
  auto made = std::make_unique<DS_FlameLight>();
  StoreRecordedEffect(made->layer.effectLink);
  StoreRecordedEffect(made->fire->effectLink);
  // The effects are stored before Use, so the effects the light holds afterwards are recording
  // ones.
  DS_FlameLight& flame = Use(std::move(made));
  ASSERT_TRUE(flame.layer.effect);
  ASSERT_TRUE(flame.fire->effect);
  EXPECT_EQ(flame.showDistortion.Value(), 1);
  flame.Advance(0.1f);
  flame.Advance(5.0f);  // capped: 0.3 s in all
  const EffectRecord& layer = RecordOf(flame.layer.effect.Get());
  // "stenght" is the parameter name as the effect records it.
  EXPECT_FLOAT_EQ(Floats(layer, "stenght").at(0), 0.05f * 0.05f);
  const std::vector<float> offset = Floats(layer, "Offset");
  EXPECT_NEAR(offset.at(0), 0.3f * 0.05f, 1e-6f);
  EXPECT_NEAR(offset.at(1), -0.3f * 0.05f, 1e-6f);
  const std::vector<float> bumpScale = Floats(layer, "bump_scale");
  EXPECT_FLOAT_EQ(bumpScale.at(0), 0.208f);
  EXPECT_FLOAT_EQ(bumpScale.at(1), 0.208f * 0.5f) << "scaled by height / width";

  device()->BeginScene();
  // DrawSlideFrame returns the passes left open. The light's Render consumes its own pass, so one
  // is left.
  EXPECT_EQ(DrawSlideFrame(flame, {}), 1) << "the light's own pass is taken by its Render";
  device()->EndScene();
  EXPECT_EQ(layer.technique, "BumpmapDistortLow2");
  EXPECT_TRUE(layer.Balanced());
  EXPECT_EQ(CountCalls(layer, "Begin"), 1u);
  EXPECT_NE(layer.textures.at("Background"), nullptr) << "the captured picture";
  const EffectRecord& fire = RecordOf(flame.fire->effect.Get());
  // The fire draws with its "AsEffect" technique inside the light, not "Main".
  EXPECT_EQ(fire.technique, "AsEffect");
  EXPECT_EQ(CountCalls(fire, "Begin"), 1u);
  EXPECT_TRUE(fire.Balanced());
  EXPECT_NEAR(Floats(fire, "c11").at(1), 1.3f * 0.3f, 1e-6f) << "the fire's clock advanced with the light";

  // Hiding the fire between frames leaves its Begin count at one, from the earlier frame.
  flame.showFire.Value() = 0;
  device()->BeginScene();
  DrawSlideFrame(flame, {});
  device()->EndScene();
  EXPECT_EQ(CountCalls(fire, "Begin"), 1u) << "a hidden fire is not drawn";
}

// The fire quad spans the whole 64-pixel width. Its top and bottom are fractions of the 32-pixel
// scene height, and fireDrop 100 lowers both by half a height. Its v runs only to 0.95.
TEST_F(FxLightRecordingTest, TheFireBandStandsOnTheBottomAndDropsWithItsValue) {
  struct Case {
    unsigned drop;
    float top, bottom;  // times the scene height
  };
  for (const Case& c : {Case{0, 0.35f, 1.0f}, Case{100, 0.85f, 1.5f}}) {
    SCOPED_TRACE(c.drop);
    auto made = std::make_unique<DS_FlameLight>();
    made->fireDrop.Value() = c.drop;
    DS_FlameLight& flame = Use(std::move(made));
    const std::vector<DX_V::PT> v = QuadVertices(flame.fireQuad);
    // For drop 0, the top y is 0.35 · 32 = 11.2 and the bottom y is 32.
    const float expected[4][4] = {{0, c.top * 32, 0, 0},
                                  {64, c.top * 32, 1, 0},
                                  {0, c.bottom * 32, 0, 0.95f},
                                  {64, c.bottom * 32, 1, 0.95f}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
      EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
      EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
      EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }
    // The layer quad's first corner lies at y 32 with v 1, and its third corner at x 64.
    const std::vector<DX_V::PT> layer = QuadVertices(flame.layer.quad);
    EXPECT_FLOAT_EQ(layer[0].y, 32);
    EXPECT_FLOAT_EQ(layer[2].x, 64);
    EXPECT_FLOAT_EQ(layer[0].v, 1);
  }
}

TEST_F(FxLightRecordingTest, TheUnderwaterLightDrawsThePictureThroughItsEffect) {
  // FakeUndervater is used by its name as declared.
  auto made = std::make_unique<FakeUndervater>();
  StoreRecordedEffect(made->underwater->effectLink);
  FakeUndervater& water = Use(std::move(made));
  ASSERT_TRUE(water.underwater->effect);
  // One half-second advance before the frame determines the uploaded time.
  water.Advance(0.5f);
  device()->BeginScene();
  DrawSlideFrame(water, {});
  device()->EndScene();
  const EffectRecord& r = RecordOf(water.underwater->effect.Get());
  EXPECT_EQ(r.technique, "Main");
  EXPECT_TRUE(r.Balanced());
  EXPECT_EQ(CountCalls(r, "Begin"), 1u);
  EXPECT_NEAR(Floats(r, "time").at(0), 0.2f * 25 * 0.08f, 1e-5f);
  EXPECT_NE(r.textures.at("Background"), nullptr);
  // Background must be the capture the light made, not the picture's own texture.
  EXPECT_NE(r.textures.at("Background"), water.imageQuad.image.texture.Get())
      << "the capture, not the picture";
}

// ---- pass balance ---------------------------------------------------------------------------

TEST_F(FxRecordingTest, SlidesOfEffectsInEveryMaskModeCloseEachFrame) {
  // Objects 0 and 2 are two fires of one link and share one effect, so the fire record sees four
  // Begins over two frames and the underwater record two. After each frame the render target must
  // be the back buffer again, in every mode.
  DS_FireFX fire;
  DS_UnderwaterFX underwater;
  StoreRecordedEffect(fire.effectLink);
  StoreRecordedEffect(underwater.effectLink);
  for (int mode : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    fire.maskMode.Value() = underwater.maskMode.Value() = mode;
    std::vector<DS_SafePtr<QXI_RenderObj>> objects;
    objects.emplace_back(fire.CreateRenderObject());
    objects.emplace_back(underwater.CreateRenderObject());
    objects.emplace_back(fire.CreateRenderObject());
    // Reading objects[0] is enough: objects[2] shares the same effect and record.
    const EffectRecord& fireRecord = RecordOf(static_cast<DS_BrushObj&>(*objects[0]).Effect().effect.Get());
    const EffectRecord& waterRecord = RecordOf(static_cast<DS_BrushObj&>(*objects[1]).Effect().effect.Get());
    const size_t fireMark = fireRecord.calls.size(), waterMark = waterRecord.calls.size();
    for (int frame = 0; frame < 2; ++frame) {
      device()->BeginScene();
      EXPECT_EQ(DrawSlideFrame(*light, objects), 0) << "every announced pass taken";
      device()->EndScene();
      ComRef<IDirect3DSurface9> target, backBuffer;
      device()->GetRenderTarget(0, target.Receive());
      device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive());
      EXPECT_EQ(target.Get(), backBuffer.Get());
    }
    EXPECT_TRUE(fireRecord.Balanced());
    EXPECT_TRUE(waterRecord.Balanced());
    EXPECT_EQ(CountCalls(fireRecord, "Begin", fireMark), 4u) << "both fires in both frames";
    EXPECT_EQ(CountCalls(waterRecord, "Begin", waterMark), 2u);
  }
}

}  // namespace
