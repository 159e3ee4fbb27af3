/*
 * Tests how DS_2D_Light reads its stored form and how its drawing slots behave. Effect-driven
 * draws are checked through recorded effect calls and back-buffer pixels, including the blend
 * override set by passFlags. Fixed-function sprite, frame-tree, particle, batched-quad, fade,
 * overlay and prepared-mesh draws are checked the same way, along with view-stack pops and the
 * camera switch. Most drawing tests follow one pattern: between BeginScene and EndScene they call
 * ClearAndDrawQuad, draw one thing, then read BackBuffer. The archive tests run in both modes and
 * read a trailing sentinel, which proves the reader took exactly its own fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/registry/registry.h"
#include "light_fixture.h"
#include "player/registration.h"
#include "player/render/device.h"
#include "player/render/effect_factory.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/effect_writer.h"
#include "support/gfx/recording_effect.h"
#include "support/test_archive.h"

namespace {

// ---- the stored form ----------------------------------------------------------------------

class LightReadTest : public BothModesTest {
 protected:
  // The player classes are registered before each read, so the stored tag DS_2D_Light can be
  // resolved by ReadByClassName.
  void SetUp() override { RegisterPlayerClasses(); }
};

TEST_P(LightReadTest, EachVersionReadsItsFields) {
  ArchiveWriter v1;
  // Version 1 stores nothing after its number because the sentinel follows at once. The light
  // keeps its defaults: link assetpak.dll with id 5, camera mode 0 and zoom 120.
  v1.WString(L"DS_2D_Light").Int(1).Int(0x5EA1);
  {
    TestArchive& in = Open(v1);
    const auto light = DS_2D_Light::ReadByClassName(in.archive());
    ASSERT_TRUE(light);
    EXPECT_EQ(light->imageLink.Value().name, L"assetpak.dll");
    EXPECT_EQ(light->imageLink.Value().id, 5);
    EXPECT_EQ(light->camera.cameraMode.Value(), 0);
    EXPECT_EQ(light->camera.zoom.Value(), 120u);
    // The sentinel reads back intact only if the reader consumed exactly the fields of version 1.
    int sentinel = 0;
    in.archive()->ReadInt(sentinel);
    EXPECT_EQ(sentinel, 0x5EA1);
  }

  ArchiveWriter v3;
  // Version 3 adds the image name and id, then a camera block under the default tag that stores
  // mode 1, path 400 x 300 and zoom 150.
  CameraBlock(v3.WString(L"DS_2D_Light").Int(3).WString(L"sky.png").Int64(42)).Int(0x5EA1);
  TestArchive& in = Open(v3);
  const auto light = DS_2D_Light::ReadByClassName(in.archive());
  ASSERT_TRUE(light);
  EXPECT_EQ(light->imageLink.Value().name, L"sky.png");
  EXPECT_EQ(light->imageLink.Value().id, 42);
  EXPECT_EQ(light->camera.cameraMode.Value(), 1);
  EXPECT_EQ(light->camera.zoom.Value(), 150u);
  EXPECT_EQ(light->camera.pathWidth.Value(), 400u);
  int sentinel = 0;
  in.archive()->ReadInt(sentinel);
  EXPECT_EQ(sentinel, 0x5EA1);
}

TEST_P(LightReadTest, UnknownTagsYieldNothingOrEndTheStream) {
  ArchiveWriter unknown;
  // An unknown class name gives no light at all.
  unknown.WString(L"DS_NoSuchLight").Int(3).Int(7);
  TestArchive& first = Open(unknown);
  EXPECT_FALSE(DS_2D_Light::ReadByClassName(first.archive()));

  // A camera block under another tag cannot be skipped: the stream ends, the light stays.
  ArchiveWriter badCamera;
  CameraBlock(badCamera.WString(L"DS_2D_Light").Int(3).WString(L"sky.png").Int64(42), L"DSM_Other")
      .Int(0x5EA1);
  TestArchive& in = Open(badCamera);
  const auto light = DS_2D_Light::ReadByClassName(in.archive());
  ASSERT_TRUE(light);
  // The camera keeps its default mode 0, and Ended shows the reader stopped at the wrong tag and
  // took the rest of the stream, sentinel included.
  EXPECT_EQ(light->camera.cameraMode.Value(), 0);
  EXPECT_TRUE(in.archive()->Ended());
}

INSTANTIATE_BOTH_MODES(LightReadTest);

// ---- effect-driven slots ------------------------------------------------------------------

std::vector<std::string> Calls(const EffectRecord& record) { return record.calls; }

TEST_F(LightTest, EffectSlotsRunEveryPassAndTheBlendOverride) {
  // Effects created while recording is alive log each call they receive. made() lists them, and
  // the first entry is the effect created just below.
  RecordingEffects recording(2);
  ComRef<ID3DXEffect> effect;
  ASSERT_EQ(CreateEffectFromBytes("x", 1, effect.Receive()), D3D_OK);
  const EffectRecord& record = *recording.made().at(0);
  // Every slot is expected to run the whole technique: Begin, both passes, End.
  const std::vector<std::string> twoPasses = {"Begin",       "BeginPass 0", "EndPass",
                                              "BeginPass 1", "EndPass",     "End"};
  DS_IndexedMesh<DX_V::PCT> quad;
  FillQuad(quad, {0, 0, 64, 32}, 0xFFFFFFFF);
  GridMesh grid;
  grid.SetGrid(2, 2);

  device()->BeginScene();
  light->DrawIndexedPT(grid, effect.Get());
  EXPECT_EQ(Calls(record), twoPasses);
  light->DrawIndexedPCT(quad, effect.Get());
  light->DrawIndexedPCTRange(quad, effect.Get(), 0, 2);
  // Three draws of six calls each make 18.
  EXPECT_EQ(record.calls.size(), 3 * twoPasses.size());
  light->DrawIndexedPCTRange(quad, effect.Get(), 0, 0);  // no quads, no passes
  light->DrawIndexedPCTRange(quad, effect.Get(), 6, 2);  // past the buffer: nothing
  // Neither the empty range nor the one starting past the mesh's six indices adds a call.
  EXPECT_EQ(record.calls.size(), 3 * twoPasses.size());

  // With kCapturing, the blended slot first selects the named technique, at index 18 right after
  // the earlier draws. It then leaves ONE/ZERO on the device, so the source replaces what is under
  // it.
  light->passFlags = DS_2D_Light::kCapturing;
  light->DrawIndexedPCTBlended(quad, effect.Get(), "BlendSum", 2);
  EXPECT_EQ(record.calls.at(3 * twoPasses.size()), "SetTechnique BlendSum");
  DWORD src = 0, dest = 0;
  device()->GetRenderState(D3DRS_SRCBLEND, &src);
  device()->GetRenderState(D3DRS_DESTBLEND, &dest);
  EXPECT_EQ(src, static_cast<DWORD>(D3DBLEND_ONE)) << "written straight into the capture";
  EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_ZERO));
  // kAddNext forces only the source factor to ONE. The destination is set to INVSRCALPHA first, so
  // the check can see it kept.
  light->passFlags = DS_2D_Light::kAddNext;
  device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  light->DrawPrimitivesPT(light->GetImageQuad(), effect.Get());
  device()->GetRenderState(D3DRS_SRCBLEND, &src);
  device()->GetRenderState(D3DRS_DESTBLEND, &dest);
  EXPECT_EQ(src, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  device()->EndScene();
  // The flags are cleared so the later draws in this test run without an override.
  light->passFlags = 0;
  EXPECT_TRUE(record.Balanced());

  // A missing effect draws nothing.
  light->DrawPrimitivesPT(light->GetImageQuad(), nullptr);
  light->DrawIndexedPCT(quad, nullptr);
}

TEST_F(LightTest, EffectSlotsDrawWrittenEffectsOverTheScene) {
  // BlendNormal takes its colour from Texture0. Each drawn call sets Texture0 to a one-colour
  // texture, so a slot that covers the scene turns every pixel that colour.
  const ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes("ParticleEffect"));
  ASSERT_TRUE(effect);
  effect->SetTechnique("BlendNormal");
  const auto drawn = [&](uint32_t texture, const std::function<void()>& draw) {
    const ComRef<IDirect3DTexture9> solid = SolidTexture(device(), texture);
    effect->SetTexture("Texture0", solid.Get());
    device()->BeginScene();
    light->ClearAndDrawQuad();
    draw();
    device()->EndScene();
    return BackBuffer();
  };
  // The image quad (no vertex colour: white) through the texture.
  EXPECT_TRUE(drawn(0xFF0000FF, [&] {
                light->DrawPrimitivesPT(light->GetImageQuad(), effect.Get());
              }).AllRgb(0x0000FF));
  // A grid over the scene.
  GridMesh grid;
  grid.SetGrid(3, 2);
  // Each corner reads x, y, z, u, v, and together they span the whole 64 x 32 scene.
  grid.Fill({0, 32, 0, 0, 1}, {0, 0, 0, 0, 0}, {64, 32, 0, 1, 1}, {64, 0, 0, 1, 0});
  EXPECT_TRUE(drawn(0xFFFF0000, [&] { light->DrawIndexedPT(grid, effect.Get()); }).AllRgb(0xFF0000));
  // An indexed quad: white texture times the vertex colour, right half only.
  DS_IndexedMesh<DX_V::PCT> quad;
  // The quad spans x 32..64. Column 10 keeps the fixture's black picture, and column 50 takes the
  // green vertex colour.
  FillQuad(quad, {32, 0, 32, 32}, 0xFF00FF00);
  const Pixels half = drawn(0xFFFFFFFF, [&] { light->DrawIndexedPCT(quad, effect.Get()); });
  EXPECT_EQ(half.RgbAt(10, 10), 0x000000u);
  EXPECT_EQ(half.RgbAt(50, 10), 0x00FF00u);
}

// A pass that leaves blending to the device: texture x vertex colour, nothing else set.
EffectDescription BlendKeptEffect() {
  // The pass sets only the cull mode, so whatever blend states the device holds decide how its
  // output is combined.
  EffectDescription d;
  d.parameters = {{"Texture0", EffectParameterType::Texture, {}, {}, {}},
                  {"Texture0Sampler", EffectParameterType::Sampler, {}, "Texture0", {}}};
  // The texture sample is multiplied by the vertex colour v0 and written out unchanged.
  const char* modulate =
      "ps_2_0\n"
      "dcl v0\n"
      "dcl t0.xy\n"
      "dcl_2d s0\n"
      "texld r0, t0, s0\n"
      "mul r0, r0, v0\n"
      "mov oC0, r0\n";
  d.passes = {
      {"BlendKept", "P0", {{D3DRS_CULLMODE, D3DCULL_NONE}}, {}, {modulate, {{"s0", "Texture0Sampler"}}}}};
  return d;
}

// The colour 0x80800000 has alpha 128 (about 0.5) and red 128. With no override, 0.5 times (128,
// 0, 0) plus 0.5 times 255 gives about BF7F7F. Written straight (ONE, ZERO), the source alone
// remains: 800000. Added (ONE, INVSRCALPHA), red is 128 + 127 = 255 and the other channels are
// 127: FF7F7F.
TEST_F(LightTest, CaptureBlendOverrideShowsInPixels) {
  // A half-transparent dark red quad over white, blended as the object pass leaves the
  // device (source alpha, inverse source alpha) unless the renderer's flags override it.
  const ComRef<ID3DXEffect> effect = LoadEffect(WriteEffect(BlendKeptEffect()));
  ASSERT_TRUE(effect);
  const ComRef<IDirect3DTexture9> white = SolidTexture(device(), 0xFFFFFFFF);
  effect->SetTexture("Texture0", white.Get());
  ShowPicture(StorePicture(64, 32, 0xFFFFFFFF));
  DS_IndexedMesh<DX_V::PCT> quad;
  FillQuad(quad, {0, 0, 64, 32}, 0x80800000);
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t rgb;
  };
  const Case cases[] = {{"no override", 0, 0xBF7F7F},
                        {"into the capture: written straight", DS_2D_Light::kCapturing, 0x800000},
                        {"more consumers: written straight", DS_2D_Light::kMoreConsumers, 0x800000},
                        {"after a premultiplied object: added", DS_2D_Light::kAddNext, 0xFF7F7F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device()->BeginScene();
    light->ClearAndDrawQuad();
    // The device is reset to source alpha and inverse source alpha every round, so any other
    // result must come from passFlags.
    device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    light->passFlags = c.flags;
    light->DrawIndexedPCTBlended(quad, effect.Get(), "BlendKept", 2);
    light->passFlags = 0;
    device()->EndScene();
    const uint32_t rgb = BackBuffer().RgbAt(32, 16);
    // Each channel may differ by 2 to allow for rounding in the blend.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((rgb >> shift) & 255), static_cast<int>((c.rgb >> shift) & 255), 2)
          << std::hex << rgb;
  }
}

// ---- fixed-function slots -----------------------------------------------------------------

// A lit-format quad over (0, 0)-(w, h) wound clockwise on the screen.
void FillTexturedMesh(TexturedMesh& mesh, float w, float h, uint32_t argb, IDirect3DDevice9* d) {
  // Both triangles, 0-1-2 and 2-1-3, share one winding. All normals point along -z.
  mesh.Reserve(4, 2);
  mesh.WriteVertexData([&](DX_V::PNT* v) {
    v[0] = {0, 0, 0, 0, 0, -1, 0, 0};
    v[1] = {w, 0, 0, 0, 0, -1, 1, 0};
    v[2] = {0, h, 0, 0, 0, -1, 0, 1};
    v[3] = {w, h, 0, 0, 0, -1, 1, 1};
  });
  mesh.WriteIndexData([](uint16_t* i) {
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::copy(indices, indices + 6, i);
  });
  mesh.texture = SolidTexture(d, argb);
}

// Builds a frame translated to (x, y) whose visible field takes flag.
DS_Frame At(float x, float y, bool flag = true) {
  DS_Frame frame;
  D3DXMatrixTranslation(&frame.world, x, y, 0);
  frame.visible = flag;
  return frame;
}

TEST_F(LightTest, SpriteMeshesDrawEachNodeWithItsCullMode) {
  TexturedMesh mesh;
  FillTexturedMesh(mesh, 8, 8, 0xFFFF0000, device());
  // front sits at the origin; mirrored sits 16 to the right with its flag cleared.
  DS_Frame front = At(0, 0), mirrored = At(16, 0, false);
  mesh.nodes = {&front, &mirrored};
  // With SELECTARG1, the texture colour alone reaches the pixels, because the first colour
  // argument defaults to the texture.
  device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const auto drawn = [&] {
    device()->BeginScene();
    light->ClearAndDrawQuad();
    light->DrawSpriteMesh(mesh);
    device()->EndScene();
    return BackBuffer();
  };
  const Pixels oneSided = drawn();
  EXPECT_EQ(oneSided.RgbAt(4, 4), 0xFF0000u) << "clockwise faces pass CCW culling";
  EXPECT_EQ(oneSided.RgbAt(20, 4), 0x000000u) << "a flagged node culls them";
  mesh.twoSided = true;
  const Pixels twoSided = drawn();
  EXPECT_EQ(twoSided.RgbAt(4, 4), 0xFF0000u);
  EXPECT_EQ(twoSided.RgbAt(20, 4), 0xFF0000u);
  // The two-sided draw leaves culling off on the device afterwards.
  DWORD cull = 0;
  device()->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(LightTest, FrameTreesDrawEveryChildFromBothSides) {
  TexturedMesh mesh;
  FillTexturedMesh(mesh, 8, 8, 0xFF00FF00, device());
  // Frame trees draw b at 40..48 x 16..24 even with its flag cleared. Column 24, between the two
  // nodes, stays black.
  DS_Frame a = At(0, 0), b = At(40, 16, false);
  mesh.AddChild(&a);
  mesh.AddChild(&b);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  light->DrawFrameTree(mesh);
  device()->EndScene();
  const Pixels pixels = BackBuffer();
  EXPECT_EQ(pixels.RgbAt(4, 4), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(44, 20), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(24, 4), 0x000000u);
}

// Feeds the sprite drawer from plain fields. SecondPart covers the whole mesh as a triangle list.
class TestSprites : public SpriteArrayDrawable {
 public:
  const DS_IndexedMesh<DX_V::PCT>& SpriteMesh() const override { return mesh; }
  const std::vector<ComRef<IDirect3DTexture9>>& FrameTextures() const override { return frames; }
  UINT FrameIndex() const override { return frame; }
  Range SecondPart() const override { return {D3DPT_TRIANGLELIST, mesh.VertexCount()}; }
  bool HasTexture() const override { return hasTexture; }
  UINT ParticleCount() const override { return particles; }
  int BlendMode() const override { return blendMode; }

  DS_IndexedMesh<DX_V::PCT> mesh;
  std::vector<ComRef<IDirect3DTexture9>> frames;
  UINT frame = 0;
  bool hasTexture = false;
  UINT particles = 0;
  int blendMode = 0;
};

// Two 32 x 32 quads fill the left and right halves, each dark grey 202020 over a 404040 picture,
// with a white frame texture.
TEST_F(LightTest, SpriteObjectsDrawTheirParticlesWithTheirBlend) {
  ShowPicture(StorePicture(64, 32, 0xFF404040));
  TestSprites sprites;
  sprites.mesh.AllocateQuads(2);
  sprites.mesh.WriteVertexData([](DX_V::PCT* v) {
    for (int q = 0; q < 2; ++q) {
      const float x = 32.0f * q;
      const D3DCOLOR c = 0xFF202020;
      v[4 * q + 0] = {x, 0, 0, c, 0, 0};
      v[4 * q + 1] = {x, 32, 0, c, 0, 1};
      v[4 * q + 2] = {x + 32, 0, 0, c, 1, 0};
      v[4 * q + 3] = {x + 32, 32, 0, c, 1, 1};
    }
  });
  sprites.frames = {SolidTexture(device(), 0xFFFFFFFF)};
  const auto drawn = [&] {
    device()->BeginScene();
    light->ClearAndDrawQuad();
    light->DrawObject(sprites);
    device()->EndScene();
    return BackBuffer();
  };
  // With one particle only the left quad is drawn. Its alpha is FF, so normal blending gives
  // exactly 202020.
  sprites.particles = 1;
  Pixels pixels = drawn();
  EXPECT_EQ(pixels.RgbAt(10, 10), 0x202020u) << "the first particle, blended normally";
  EXPECT_EQ(pixels.RgbAt(50, 10), 0x404040u) << "only one particle is drawn";

  sprites.particles = 50;  // more than the mesh holds: both quads, nothing more
  // Additive blending gives 404040 + 202020 = 606060 on the right half.
  sprites.blendMode = 1;
  pixels = drawn();
  EXPECT_EQ(pixels.RgbAt(50, 10), 0x606060u) << "additive without a texture";

  // The white texture added over the picture saturates the pixel to FFFFFF. Afterwards, alpha
  // blending is expected to be off and the destination factor back at INVSRCALPHA.
  sprites.hasTexture = true;  // second part from the texture alone, added
  pixels = drawn();
  EXPECT_EQ(pixels.RgbAt(10, 10), 0xFFFFFFu);
  DWORD blending = TRUE, dest = 0;
  device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  device()->GetRenderState(D3DRS_DESTBLEND, &dest);
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
  EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
}

TEST_F(LightTest, QuadMeshesPastOneIndexBufferDrawEveryBatch) {
  // 20,000 quads, all empty but the last of the first batch (red, left), the first of the
  // second (green, middle) and the very last (blue, right).
  DS_IndexedMesh<DX_V::PCT> mesh;
  // Quads 16383 and 16384 sit on either side of the batch edge. 16384 quads of four vertices fill
  // 65536 vertices, the range of a 16-bit index.
  ASSERT_EQ(mesh.AllocateQuadBatches(20000), 20000u);
  mesh.WriteVertexData([](DX_V::PCT* v) {
    // Zeroed vertices make every other quad degenerate, so only the three coloured quads show.
    std::fill(v, v + 4 * 20000, DX_V::PCT{0, 0, 0, 0, 0, 0});
    const auto quad = [&](UINT q, float x, D3DCOLOR c) {
      v[4 * q + 0] = {x, 0, 0, c, 0, 0};
      v[4 * q + 1] = {x, 32, 0, c, 0, 1};
      v[4 * q + 2] = {x + 20, 0, 0, c, 1, 0};
      v[4 * q + 3] = {x + 20, 32, 0, c, 1, 1};
    };
    quad(16383, 0, 0xFFFF0000);
    quad(16384, 20, 0xFF00FF00);
    quad(19999, 40, 0xFF0000FF);
  });
  const ComRef<IDirect3DTexture9> white = SolidTexture(device(), 0xFFFFFFFF);
  device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  device()->SetTexture(0, white.Get());
  // 6 x 16383 is the first index of quad 16383. Four triangles cover that quad and the next, so
  // the draw crosses into the second batch.
  light->DrawIndexedPCTRange(mesh, nullptr, 6 * 16383, 4);  // two quads, one in each batch
  device()->EndScene();
  Pixels pixels = BackBuffer();
  EXPECT_EQ(pixels.RgbAt(10, 16), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(30, 16), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(50, 16), 0x000000u) << "outside the range";

  RecordingEffects recording;
  ComRef<ID3DXEffect> effect;
  ASSERT_EQ(CreateEffectFromBytes("x", 1, effect.Receive()), D3D_OK);
  // All 40,000 triangles are counted, so the full draw must reach quad 19999 in the last batch.
  mesh.SetIndexedPrimitiveCount(2 * 20000);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  device()->SetTexture(0, white.Get());
  light->DrawIndexedPCT(mesh, effect.Get());
  device()->EndScene();
  pixels = BackBuffer();
  EXPECT_EQ(pixels.RgbAt(10, 16), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(30, 16), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(50, 16), 0x0000FFu) << "the last quad of all";
}

// A black fade with alpha 0.5 at every corner over the white picture halves each channel: 255 x
// 0.5 is about 128. Drawing a null quad must leave that grey unchanged.
TEST_F(LightTest, FadeQuadsAndOverlaysDrawPreTransformed) {
  ShowPicture(StorePicture(64, 32, 0xFFFFFFFF));
  QuadCorners corners;
  corners.SetFullScreen();
  ScreenQuad fade;
  fade.SetSolid(corners, 0x00000000);
  fade.SetCornerAlphas(0.5f, 0.5f, 0.5f, 0.5f);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  light->DrawQuad(&fade);
  light->DrawQuad(nullptr);
  device()->EndScene();
  const uint32_t grey = BackBuffer().RgbAt(32, 16) & 0xFF;
  EXPECT_NEAR(static_cast<int>(grey), 128, 1);

  QuadCorners right;
  // A 1 x 1 shape fitted into 64 x 32 becomes the square from x 16 to 48. Column 32 turns red,
  // while column 4 keeps the white picture.
  right.SetFitted(1, 1, 64, 32);  // the centred square
  ScreenQuad overlay;
  const ComRef<IDirect3DTexture9> red = SolidTexture(device(), 0xFFFF0000);
  overlay.SetTextured(red.Get(), right);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  light->DrawOverlay(overlay);
  device()->EndScene();
  const Pixels pixels = BackBuffer();
  EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(4, 16), 0xFFFFFFu);
}

}  // namespace

namespace {

// A grid over the scene that prepares its texture when asked.
class TestPreparedMesh : public PreparedMesh {
 public:
  // Argument 1 picks blue and anything else red. An all-blue frame therefore shows that DrawMesh
  // passed 1 to Prepare and drew with the texture made there.
  void Prepare(int argument) override {
    prepared = argument;
    texture = SolidTexture(CurrentDevice(), argument == 1 ? 0xFF0000FF : 0xFFFF0000);
  }
  IDirect3DTexture9* Texture() const override { return texture.Get(); }

  int prepared = 0;
  ComRef<IDirect3DTexture9> texture;
};

TEST_F(LightTest, PreparedMeshesDrawAfterPreparingThemselves) {
  TestPreparedMesh mesh;
  mesh.SetGrid(2, 2);
  mesh.Fill({0, 32, 0, 0, 1}, {0, 0, 0, 0, 0}, {64, 32, 0, 1, 1}, {64, 0, 0, 1, 0});
  device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  light->DrawMesh(mesh, 1);
  device()->EndScene();
  EXPECT_EQ(mesh.prepared, 1);
  EXPECT_TRUE(BackBuffer().AllRgb(0x0000FF));
  // Alpha blending is expected to be off once the mesh is drawn.
  DWORD blending = TRUE;
  device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
}

TEST_F(LightTest, AnEmptyViewRectangleLeavesTheSceneFrameAlone) {
  // The ASSERT makes sure the frame has a real width, so an all-zero rectangle that was wrongly
  // applied would show as moved corners.
  const SceneFrame before = document->Frame();
  ASSERT_GT(before.corners.corners[2].x, 0.0f);
  light->SetViewRect(QuadCorners());  // every corner at the origin
  const QuadCorners& after = document->Frame().corners;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(after.corners[i].x, before.corners.corners[i].x) << i;
    EXPECT_EQ(after.corners[i].y, before.corners.corners[i].y) << i;
  }
  QuadCorners rect = QuadCorners::Rect(10, 20);
  // With a zero first argument, x is expected to stay 10 rather than collapse, and corner 0's y to
  // read 20.
  rect.ScaleToBackBuffer(0, 20);
  EXPECT_EQ(rect.corners[3].x, 10.0f);
  EXPECT_EQ(rect.corners[0].y, 20.0f);
}

TEST_F(LightTest, PopsOnEmptyStacksKeepTheView) {
  // Popping both stacks while nothing is pushed must keep the view matrix, and the next frame must
  // match the first pixel for pixel.
  const Pixels first = DrawFrame({});
  const D3DXMATRIX view = context.View();
  light->PopViewState();
  light->PopTarget(false);
  EXPECT_EQ(context.View(), view);
  EXPECT_EQ(DrawFrame({}).values, first.values);

  // A pushed view comes back with its pop.
  light->PushViewState(16, 8, SceneContext::kPassThrough);
  EXPECT_NE(context.View(), view);
  light->PopViewState();
  EXPECT_EQ(context.View(), view);
}

TEST_F(LightTest, CameraSwitchAndScreenRects) {
  // SetCameraEnabled returns the state before the switch: false the first time, then true.
  EXPECT_FALSE(light->IsCameraEnabled());
  EXPECT_FALSE(light->SetCameraEnabled(true));
  EXPECT_TRUE(light->IsCameraEnabled());
  EXPECT_TRUE(light->SetCameraEnabled(false));

  // The two calls together yield two rectangles, both the 64 x 32 scene, although the object's own
  // rect is empty.
  std::vector<FloatRect> rects;
  EXPECT_TRUE(light->CollectScreenRects(rects));
  TestQuadConstructor object;
  EXPECT_TRUE(object.CollectScreenRects(rects));
  ASSERT_EQ(rects.size(), 2u);
  for (const FloatRect& r : rects) {
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 32);
  }
}

}  // namespace
