/*
 * Tests that the effect writer turns an EffectDescription into bytes D3DX loads as a working
 * effect. TintEffect builds the shared description: a texture, a sampler reading it, a three-float
 * tint with start values, and two techniques. The tests load written bytes through LoadEffect on
 * the fixture's device, draw quads, and read the back buffer to check what the shaders computed.
 * The error test spoils one field of TintEffect per case and expects the writer to throw. The last
 * test checks that LoadEffect hands out recording effects only while a RecordingEffects object is
 * alive.
 */
#include "support/gfx/effect_writer.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include "player/render/effect_factory.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/recording_effect.h"

namespace {

// Copies the interpolated vertex colour straight to the output, ignoring every parameter.
const char kVertexColour[] = "ps_2_0\ndcl v0\nmov oC0, v0\n";

// Samples s0 at t0, multiplies its RGB by c0, and forces alpha to 1 from c9.w, so the output is
// texture times tint, fully opaque.
const char kTextureTimesColour[] = R"(ps_2_0
def c9, 0, 0, 0, 1
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0.xyz, r0, c0
mov r0.w, c9.w
mov oC0, r0
)";

// A texture read through a sampler and tinted by a colour parameter with a start value.
EffectDescription TintEffect() {
  EffectDescription d;
  // The error test relies on this order: parameters[1] is the sampler and parameters[2] is Tint.
  d.parameters = {
      {"Picture", EffectParameterType::Texture, {}, {}, {}},
      {"PictureSampler",
       EffectParameterType::Sampler,
       {},
       "Picture",
       {{D3DSAMP_MINFILTER, D3DTEXF_POINT}, {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}}},
      {"Tint", EffectParameterType::Float3, {1.0f, 0.5f, 0.25f}, {}, {}},
  };
  // Passes sharing a technique name are grouped into one technique, so these three passes yield
  // two techniques, with Plain holding P0 and P1. Within Tinted, constants[0] binds s0 and
  // constants[1] binds c0; the error cases index these slots.
  d.passes = {{"Tinted",
               "P0",
               {{D3DRS_CULLMODE, D3DCULL_NONE}},
               {},
               {kTextureTimesColour, {{"s0", "PictureSampler"}, {"c0", "Tint"}}}},
              {"Plain", "P0", {{D3DRS_ALPHABLENDENABLE, FALSE}}, {}, {kVertexColour, {}}},
              {"Plain", "P1", {{D3DRS_ALPHABLENDENABLE, FALSE}}, {}, {kVertexColour, {}}}};
  return d;
}

class EffectWriterTest : public DeviceFixture {};

TEST_F(EffectWriterTest, WrittenEffectLoadsWithItsTechniquesPassesAndParameters) {
  const std::vector<uint8_t> bytes = WriteEffect(TintEffect());
  ASSERT_GE(bytes.size(), 8u);
  // The first four bytes, read as a uint32, must equal this header word before D3DX is asked to
  // load the bytes.
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(bytes.data()), 0xFEFF0901u);

  ComRef<ID3DXEffect> effect = LoadEffect(bytes);
  ASSERT_TRUE(effect);
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  // Picture, PictureSampler and Tint; the sampler counts as a parameter of its own.
  EXPECT_EQ(desc.Parameters, 3u);
  EXPECT_EQ(desc.Techniques, 2u);

  D3DXTECHNIQUE_DESC tinted{}, plain{};
  ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechniqueByName("Tinted"), &tinted), D3D_OK);
  ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechniqueByName("Plain"), &plain), D3D_OK);
  EXPECT_STREQ(tinted.Name, "Tinted");
  EXPECT_EQ(tinted.Passes, 1u);
  EXPECT_EQ(plain.Passes, 2u);
  EXPECT_EQ(effect->GetTechniqueByName("Missing"), nullptr);

  float tint[3] = {};
  ASSERT_EQ(effect->GetFloatArray("Tint", tint, 3), D3D_OK);
  EXPECT_EQ(tint[0], 1.0f);
  EXPECT_EQ(tint[1], 0.5f);
  EXPECT_EQ(tint[2], 0.25f);
  D3DXPARAMETER_DESC picture{};
  ASSERT_EQ(effect->GetParameterDesc("Picture", &picture), D3D_OK);
  EXPECT_EQ(picture.Type, D3DXPT_TEXTURE);
}

TEST_F(EffectWriterTest, SamplerReadsItsTextureAndConstantsFollowTheirParameters) {
  ComRef<ID3DXEffect> effect = LoadEffect(WriteEffect(TintEffect()));
  ASSERT_TRUE(effect);
  ComRef<IDirect3DTexture9> white = SolidTexture(device(), 0xFFFFFFFF);
  ASSERT_EQ(effect->SetTexture("Picture", white.Get()), D3D_OK);

  // The start value first, then a value set by the caller.
  DrawQuadWithTechnique(device(), effect.Get(), "Tinted", 0xFFFFFFFF);
  // A white texel times the start tint (1, 0.5, 0.25) gives 255, 127.5 and 63.75, which round to
  // FF, 80 and 40.
  EXPECT_TRUE(BackBuffer().AllRgb(0xFF8040)) << std::hex << BackBuffer().RgbAt(0, 0);

  const float green[3] = {0.0f, 1.0f, 0.0f};
  ASSERT_EQ(effect->SetFloatArray("Tint", green, 3), D3D_OK);
  DrawQuadWithTechnique(device(), effect.Get(), "Tinted", 0xFFFFFFFF);
  // The green tint zeroes red and blue, which shows that the constant follows the value the caller
  // set.
  EXPECT_TRUE(BackBuffer().AllRgb(0x00FF00)) << std::hex << BackBuffer().RgbAt(0, 0);

  // Plain reads neither the texture nor the tint, so only the vertex colour shows.
  DrawQuadWithTechnique(device(), effect.Get(), "Plain", 0xFF123456);
  EXPECT_TRUE(BackBuffer().AllRgb(0x123456)) << std::hex << BackBuffer().RgbAt(0, 0);
}

// A matrix parameter reaches a vertex shader so that m4x4 computes position x matrix, the
// convention of the player's matrices: a translation in the fourth row moves the quad.
TEST_F(EffectWriterTest, VertexShaderMatrixUsesRowVectorConvention) {
  EffectDescription d;
  d.parameters = {{"WorldViewProj", EffectParameterType::Float4x4, {}, {}, {}}};
  d.passes = {
      {"Move",
       "P0",
       {{D3DRS_CULLMODE, D3DCULL_NONE}},
       {"vs_2_0\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmov oD0, v1\n", {{"c0", "WorldViewProj"}}},
       {kVertexColour, {}}}};
  ComRef<ID3DXEffect> effect = LoadEffect(WriteEffect(d));
  ASSERT_TRUE(effect);

  // The layout matches D3DFVF_XYZ | D3DFVF_DIFFUSE set below: a position, then one packed colour.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  // The left half of the target, in clip space.
  const Vertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                          {0, 1, 0.5f, 0xFFFF0000},
                          {-1, -1, 0.5f, 0xFFFF0000},
                          {0, -1, 0.5f, 0xFFFF0000}};
  D3DXMATRIX move;
  // The translation sits in the fourth row. With a row vector v times the matrix, x becomes x + 1,
  // so the quad moves from [-1, 0] to [0, 1]: the right half.
  D3DXMatrixTranslation(&move, 1.0f, 0.0f, 0.0f);
  ASSERT_EQ(effect->SetMatrix("WorldViewProj", &move), D3D_OK);

  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device()->BeginScene();
  effect->SetTechnique("Move");
  UINT passes = 0;
  // The quad is drawn by hand in clip space, so only the matrix bound to c0 can move it.
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  device()->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  effect->EndPass();
  effect->End();
  device()->EndScene();

  const Pixels pixels = BackBuffer();
  // A quarter of the way across lies in the now-empty left half; three quarters across lies in the
  // moved red quad.
  EXPECT_EQ(pixels.RgbAt(kWidth / 4, kHeight / 2), 0x000000u);
  EXPECT_EQ(pixels.RgbAt(3 * kWidth / 4, kHeight / 2), 0xFF0000u);
}

TEST(EffectWriterErrors, MalformedDescriptionsFailInTheWriter) {
  struct Case {
    const char* what;
    void (*spoil)(EffectDescription&);
    const char* message;
  };
  // Each case breaks exactly one rule. passes[1] and passes[2] are Plain's P0 and P1, and
  // constants[0] and constants[1] are Tinted's s0 and c0 bindings.
  const Case cases[] = {
      {"unknown parameter in a binding",
       [](EffectDescription& d) { d.passes[0].pixelShader.constants[1].parameter = "Tnit"; },
       "unknown parameter \"Tnit\""},
      {"shader that does not assemble",
       [](EffectDescription& d) { d.passes[1].pixelShader.assembly = "ps_2_0\nfrobnicate r0\n"; },
       "does not assemble"},
      {"pass with no technique", [](EffectDescription& d) { d.passes[2].technique.clear(); },
       "names no technique"},
      {"no pass at all", [](EffectDescription& d) { d.passes.clear(); }, "no pass"},
      {"sampler register for a number",
       [](EffectDescription& d) { d.passes[0].pixelShader.constants[1].reg = "s1"; },
       "cannot hold parameter \"Tint\""},
      {"texture bound without a sampler",
       [](EffectDescription& d) { d.passes[0].pixelShader.constants[0].parameter = "Picture"; },
       "cannot hold parameter \"Picture\""},
      {"sampler of no texture", [](EffectDescription& d) { d.parameters[1].texture = "Tint"; },
       "which is no texture"},
      {"parameter declared twice", [](EffectDescription& d) { d.parameters[2].name = "Picture"; },
       "declared twice"},
      {"unknown render state",
       [](EffectDescription& d) {
         // Plain's P0 sets only ALPHABLENDENABLE, so the appended fog state is the single state
         // the writer has to reject.
         d.passes[1].renderStates.push_back({D3DRS_FOGENABLE, 0});
       },
       "render state the writer does not know"},
      {"too many start values", [](EffectDescription& d) { d.parameters[2].initial.push_back(1.0f); },
       "more start values"},
  };
  for (const Case& c : cases) {
    EffectDescription d = TintEffect();
    c.spoil(d);
    // A case passes only if WriteEffect throws an EffectWriterError whose message contains the
    // expected fragment. Returning normally counts as a failure.
    try {
      WriteEffect(d);
      ADD_FAILURE() << c.what << ": written";
    } catch (const EffectWriterError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The one effect seam makes real effects of written bytes, unless a test has installed the
// recording effect.
TEST_F(EffectWriterTest, FactorySeamGivesRealOrRecordingEffectsPerTest) {
  const std::vector<uint8_t> bytes = WriteEffect(TintEffect());
  {
    // While this object lives, LoadEffect makes a recording effect that keeps the bytes it was
    // given. Once the scope ends, the same bytes load as a real effect with two techniques.
    RecordingEffects recording;
    ComRef<ID3DXEffect> effect = LoadEffect(bytes);
    ASSERT_TRUE(effect);
    ASSERT_EQ(recording.made().size(), 1u);
    EXPECT_EQ(recording.made()[0]->bytes, bytes);
  }
  ComRef<ID3DXEffect> real = LoadEffect(bytes);
  ASSERT_TRUE(real);
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(real->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Techniques, 2u);
}

}  // namespace
