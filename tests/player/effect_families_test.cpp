// The library effects of the sprite and text objects, the generators and the full-screen
// effects: filed under the ids the player links, with the names and types its setters
// use, drawing the arithmetic their headers promise.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"

namespace {

enum class Kind { Float, Float2, Float3, Float4, Matrix, Texture };

struct Declared {
  const char* name;
  Kind kind;
};

struct FiledEffect {
  const char* name;
  uint32_t resourceId;
  std::vector<const char*> techniques;
  std::vector<Declared> parameters;
};

// Written out again from what the scene objects set, names exactly as they use them.
const std::vector<FiledEffect>& FiledEffects() {
  using K = Kind;
  static const std::vector<FiledEffect> effects = {
      {"SpriteEffect",
       97,
       {"Blend_Max", "Blend_Screen", "Blend_Normal", "Common", "CommonVretexColor", "ScrollText", "Main"},
       {{"Texture1", K::Texture},
        {"Texture2", K::Texture},
        {"BlendColor", K::Float4},
        {"Shift", K::Float2},
        {"GradientTex", K::Texture},
        {"NoiseTex", K::Texture},
        {"color1", K::Float3},
        {"color2", K::Float3},
        {"noise_shift", K::Float4},
        {"noise_params", K::Float3},
        {"time", K::Float2},
        {"phase_3rd", K::Float2},
        {"phase_1st", K::Float}}},
      {"ParticleTextEffect",
       198,
       {"Main", "Shadow"},
       {{"Texture", K::Texture}, {"Shift", K::Float2}, {"Color", K::Float4}}},
      {"TextPictureEffect",
       901,
       {"Background", "Shadow", "MainColorFill", "MainTexFill"},
       {{"wvpMatrix", K::Matrix},
        {"TaxtImg", K::Texture},
        {"TextEffect", K::Texture},
        {"Filling", K::Texture},
        {"Fade_Alpha", K::Float},
        {"fade_pos", K::Float4},
        {"Color", K::Float4},
        {"Shift", K::Float4},
        {"fill_tex_scale", K::Float2}}},
      {"GeneratorEffect",
       116,
       {"BlendMask", "JoinMask", "CommonTex", "Blend_ScreenTex", "Blend_ColorDodgeTex", "Blend_SumTex",
        "BlendMask_Max", "Main", "Blend_Normal", "CommonVretexColor"},
       {{"Texture1", K::Texture},
        {"Texture2", K::Texture},
        {"Texture3", K::Texture},
        {"Texture", K::Texture},
        {"Color", K::Float4},
        {"Time", K::Float},
        {"Frequency", K::Float},
        {"WMagnitude", K::Float},
        {"BMagnitude", K::Float},
        {"color", K::Float4}}},
      {"FireEffect",
       92,
       {"Main", "MainFX", "AsEffect"},
       {{"WorldViewProj", K::Matrix},
        {"ViewProj", K::Matrix},
        {"Noise", K::Texture},
        {"Pattern", K::Texture},
        {"c11", K::Float2},
        {"c12", K::Float2},
        {"c13", K::Float2},
        {"bg_scale_factor", K::Float2},
        {"ColorK1", K::Float3},
        {"ColorK2", K::Float3},
        {"Mask", K::Texture},
        {"Background", K::Texture},
        {"Brightness", K::Float},
        {"Density", K::Float}}},
      {"UnderwaterEffect",
       88,
       {"Main", "MainFX"},
       {{"Scale", K::Float4},
        {"Mask", K::Texture},
        {"Background", K::Texture},
        {"frequency", K::Float2},
        {"amplitude", K::Float},
        {"time", K::Float}}},
      {"BumpDistortEffect",
       63,
       {"BumpmapDistortLow2"},
       {{"Background", K::Texture},
        {"Bumpmap", K::Texture},
        {"stenght", K::Float},
        {"Offset", K::Float2},
        {"bump_scale", K::Float2}}},
      {"LightEffect",
       76,
       {"Main", "MainFX"},
       {{"Scale", K::Float4}, {"Mask", K::Texture}, {"Background", K::Texture}, {"multiplier", K::Float}}},
      {"BlendLightEffect",
       190,
       {"Blend_Normal", "Blend_Screen", "Blend_ColorDodge", "Linear_Dodge", "Blend_Sum"},
       {{"BlendColor", K::Float4},
        {"Mask", K::Texture},
        {"Background", K::Texture},
        {"WaveDir", K::Float2},
        {"WavePos", K::Float2},
        {"BgSize", K::Float2},
        {"WaveFreq", K::Float}}},
      {"MoveEffect",
       91,
       {"Main", "MainFX"},
       {{"Direction", K::Float2}, {"Scale", K::Float4}, {"Mask", K::Texture}, {"Background", K::Texture}}},
      {"BackgroundCopyEffect",
       75,
       {"Main", "MainFX"},
       {{"offset", K::Float2}, {"Scale", K::Float4}, {"Mask", K::Texture}, {"Background", K::Texture}}},
      {"ScreenBlurEffect",
       903,
       {"BlurPassBG", "BlurPass", "FinalPass"},
       {{"Radius", K::Float},
        {"PixelSize", K::Float2},
        {"WorldViewProj", K::Matrix},
        {"Mask", K::Texture},
        {"Background", K::Texture}}},
  };
  return effects;
}

// What the loaded effect must report for a parameter of each kind.
struct Shape {
  D3DXPARAMETER_CLASS parameterClass;
  D3DXPARAMETER_TYPE type;
  UINT rows, columns;
};

Shape ShapeOf(Kind kind) {
  switch (kind) {
    case Kind::Float:
      return {D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1};
    case Kind::Float2:
      return {D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2};
    case Kind::Float3:
      return {D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3};
    case Kind::Float4:
      return {D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4};
    case Kind::Matrix:
      return {D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4};
    case Kind::Texture:
      break;
  }
  return {D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0};
}

class EffectFamiliesTest : public DeviceFixture {
 protected:
  // Each library effect loaded once per test.
  ID3DXEffect* Effect(const std::string& name) {
    ComRef<ID3DXEffect>& effect = loaded_[name];
    if (!effect) effect = LoadEffect(LibraryEffectBytes(name));
    return effect.Get();
  }

 private:
  std::map<std::string, ComRef<ID3DXEffect>> loaded_;
};

TEST_F(EffectFamiliesTest, EachEffectIsFiledWithItsTechniquesAndTypedParameters) {
  ComRef<IDirect3DTexture9> texture = SolidTexture(device(), 0xFFFFFFFF);
  ASSERT_TRUE(texture);
  const float numbers[16] = {};
  const D3DXVECTOR4 vector(0, 0, 0, 0);
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  for (const FiledEffect& filed : FiledEffects()) {
    const LibraryEffect& library = FindLibraryEffect(filed.name);
    EXPECT_EQ(library.module, "assetpak.dll") << filed.name;
    EXPECT_EQ(library.resourceId, filed.resourceId) << filed.name;
    ID3DXEffect* effect = Effect(filed.name);
    ASSERT_NE(effect, nullptr) << filed.name;

    D3DXEFFECT_DESC desc{};
    ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Techniques, filed.techniques.size()) << filed.name;
    for (const char* technique : filed.techniques)
      EXPECT_EQ(effect->SetTechnique(technique), D3D_OK) << filed.name << " " << technique;

    for (const Declared& p : filed.parameters) {
      const std::string what = std::string(filed.name) + " " + p.name;
      D3DXPARAMETER_DESC found{};
      ASSERT_EQ(effect->GetParameterDesc(p.name, &found), D3D_OK) << what;
      const Shape shape = ShapeOf(p.kind);
      EXPECT_EQ(found.Class, shape.parameterClass) << what;
      EXPECT_EQ(found.Type, shape.type) << what;
      if (p.kind == Kind::Texture) {
        EXPECT_EQ(effect->SetTexture(p.name, texture.Get()), D3D_OK) << what;
        continue;
      }
      EXPECT_EQ(found.Rows, shape.rows) << what;
      EXPECT_EQ(found.Columns, shape.columns) << what;
      EXPECT_EQ(effect->SetFloatArray(p.name, numbers, shape.rows * shape.columns), D3D_OK) << what;
      // The setter the player uses for each kind.
      HRESULT set = D3D_OK;
      if (p.kind == Kind::Float) set = effect->SetFloat(p.name, 0.5f);
      if (p.kind == Kind::Matrix) set = effect->SetMatrix(p.name, &matrix);
      if (shape.parameterClass == D3DXPC_VECTOR) set = effect->SetVector(p.name, &vector);
      EXPECT_EQ(set, D3D_OK) << what;
    }
  }
}

// A texture set by a row: one colour, or two side by side.
struct TextureValue {
  TextureValue(const char* name, uint32_t argb) : TextureValue(name, argb, argb) {}
  TextureValue(const char* name, uint32_t left, uint32_t right) : name(name), left(left), right(right) {}
  const char* name;
  uint32_t left;
  uint32_t right;
};

struct NumberValue {
  const char* name;
  std::vector<float> values;
};

// Columns probed on the middle row: u = 0.13 and u = 0.63 of the quad, well inside the
// halves of a two-colour texture, and still so after a shift of 0.5.
constexpr int kLeft = 8;
constexpr int kRight = 40;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Each row: the target's colour before, what the row sets, the technique drawn over the
// whole target with a vertex colour, and the pixel worked out by hand from the header.
TEST_F(EffectFamiliesTest, TechniquesDrawTheirArithmetic) {
  struct Case {
    const char* effect;
    const char* technique;
    uint32_t background;
    std::vector<TextureValue> textures;
    std::vector<NumberValue> numbers;
    uint32_t expected;
    uint32_t vertex = kWhite;
    int column = kLeft;
  };
  // The blend light's formulas on b = 0.251 under white at half weight.
  const auto blendLight = [](const char* technique, uint32_t expected) {
    return Case{"BlendLightEffect",
                technique,
                0x00FF00,
                {{"Background", 0xFF404040}},
                {{"BlendColor", {1, 1, 1, 0.5f}}},
                expected};
  };
  const Case cases[] = {
      // the larger of 0x402010 and 0x204060, channel by channel
      {"SpriteEffect", "Blend_Max", 0x204060, {{"Texture1", 0xFF402010}}, {}, 0x404060},
      // screen: 0.502 + 0.5 x 0.498
      {"SpriteEffect",
       "Blend_Screen",
       0x00FF00,
       {{"Texture1", 0xFF808080}, {"Texture2", kWhite}},
       {{"BlendColor", {1, 1, 1, 0.5f}}},
       0xBFBFBF},
      // blue mixed half way towards the glow (1, 0.5, 0); a clear glow leaves the scene
      {"SpriteEffect",
       "Blend_Normal",
       0x00FF00,
       {{"Texture1", kBlue}, {"Texture2", kWhite}},
       {{"BlendColor", {1, 0.5f, 0, 0.5f}}},
       0x804080},
      {"SpriteEffect",
       "Blend_Normal",
       0x00FF00,
       {{"Texture1", kBlue}, {"Texture2", 0x00FFFFFF}},
       {{"BlendColor", {1, 0.5f, 0, 1}}},
       0x0000FF},
      // red at alpha 128/255 over blue
      {"SpriteEffect", "CommonVretexColor", 0x0000FF, {{"Texture1", kWhite}}, {}, 0x80007F, 0x80FF0000},
      {"SpriteEffect", "Common", 0x0000FF, {{"Texture1", 0x80FF0000}}, {}, 0x80007F},
      // the left column reads the right half
      {"SpriteEffect",
       "ScrollText",
       0x000000,
       {{"Texture1", kRed, kGreen}},
       {{"Shift", {0.5f, 0}}},
       0x00FF00},
      // 0.502 x red + the shifted noise (white) x blue
      {"SpriteEffect",
       "Main",
       0x00FF00,
       {{"GradientTex", 0xFF808080}, {"NoiseTex", 0xFF000000, kWhite}},
       {{"color1", {1, 0, 0}}, {"color2", {0, 0, 1}}, {"noise_shift", {0.5f, 0, 0, 0}}},
       0x8000FF},
      {"ParticleTextEffect",
       "Main",
       0x000000,
       {{"Texture", kRed, kGreen}},
       {{"Shift", {0.5f, 0}}},
       0x008000,
       0xFF808080},
      // green at half alpha where the shifted text is opaque
      {"ParticleTextEffect",
       "Shadow",
       0x0000FF,
       {{"Texture", 0x00FFFFFF, kWhite}},
       {{"Color", {0, 1, 0, 0.5f}}, {"Shift", {0.5f, 0}}},
       0x008080},
      {"TextPictureEffect", "Background", 0x0000FF, {{"TaxtImg", 0x80FF0000}}, {}, 0x80007F},
      // red at alpha 1 x 1 x 0.5
      {"TextPictureEffect",
       "Shadow",
       0x0000FF,
       {{"TaxtImg", kWhite}},
       {{"Color", {1, 0, 0, 1}}, {"Shift", {0, 0, 0, 0}}, {"Fade_Alpha", {0.5f}}},
       0x800080},
      // green x the effect picture 0.502, where the shifted text is opaque
      {"TextPictureEffect",
       "MainColorFill",
       0x000000,
       {{"TaxtImg", 0x00FFFFFF, kWhite}, {"TextEffect", 0xFF808080}},
       {{"Color", {0, 1, 0, 1}}, {"Shift", {0.5f, 0, 0, 0}}, {"Fade_Alpha", {1}}},
       0x008000},
      // the fill read at u x 0.25 (red) x 0.502, at alpha 0.502 x 0.5, over blue
      {"TextPictureEffect",
       "MainTexFill",
       0x0000FF,
       {{"TaxtImg", 0x80FFFFFF}, {"TextEffect", 0xFF808080}, {"Filling", kRed, kGreen}},
       {{"Color", {0, 0, 1, 1}},
        {"Shift", {0, 0, 0, 0}},
        {"Fade_Alpha", {0.5f}},
        {"fill_tex_scale", {0.25f, 1}}},
       0x2000BF,
       kWhite,
       kRight},
      {"GeneratorEffect", "CommonTex", 0x0000FF, {{"Texture1", 0x80FF0000}}, {}, 0x80007F},
      {"GeneratorEffect", "Blend_SumTex", 0x000040, {{"Texture1", 0x80FF0000}}, {}, 0x800040},
      {"GeneratorEffect", "BlendMask_Max", 0x204060, {{"Texture1", 0xFF402010}}, {}, 0x404060},
      // screen: 0.502 + 0.502 x 0.498; dodge: 0.251 / (1 - 0.502)
      {"GeneratorEffect",
       "Blend_ScreenTex",
       0x00FF00,
       {{"Texture1", 0xFF808080}, {"Texture2", 0x80FFFFFF}},
       {},
       0xC0C0C0},
      {"GeneratorEffect",
       "Blend_ColorDodgeTex",
       0x00FF00,
       {{"Texture1", 0xFF404040}, {"Texture2", 0x80FFFFFF}},
       {},
       0x808080},
      // 0x20 grey + red x 0.502 + blue x 1, saturated
      {"GeneratorEffect",
       "Main",
       0x00FF00,
       {{"Texture1", 0xFF202020}, {"Texture2", 0x80FF0000}, {"Texture3", kBlue}},
       {},
       0xA020FF},
      {"GeneratorEffect",
       "Blend_Normal",
       0x000000,
       {{"Texture", kWhite}},
       {{"Color", {1, 0.5f, 0, 0.5f}}},
       0x804000},
      {"GeneratorEffect", "CommonVretexColor", 0x0000FF, {{"Texture1", kWhite}}, {}, 0x80007F, 0x80FF0000},
      // the fire's default colours at v 0.52, whatever is set
      {"FireEffect", "AsEffect", 0x00FF00, {}, {{"ColorK1", {0.25f, 0.5f, 1}}}, 0xFF8400},
      {"FireEffect", "Main", 0x00FF00, {}, {{"ColorK1", {1, 0, 0}}}, 0xFF0000},
      {"UnderwaterEffect", "MainFX", 0x00FF00, {{"Background", 0x80123456}}, {}, 0x123456},
      {"BumpDistortEffect", "BumpmapDistortLow2", 0x00FF00, {{"Background", 0x80654321}}, {}, 0x654321},
      {"LightEffect", "Main", 0x00FF00, {{"Background", 0xFF804020}}, {{"multiplier", {0.5f}}}, 0x402010},
      // blue a quarter of the way to red
      {"BlendLightEffect",
       "Blend_Normal",
       0x00FF00,
       {{"Background", kBlue}},
       {{"BlendColor", {1, 0, 0, 0.25f}}},
       0x4000BF},
      blendLight("Blend_Screen", 0x9F9F9F),  // 0.251 + 0.5 x 0.749
      blendLight("Blend_ColorDodge", 0x808080),
      blendLight("Linear_Dodge", 0xBFBFBF),
      blendLight("Blend_Sum", 0xBFBFBF),
      {"MoveEffect",
       "MainFX",
       0x000000,
       {{"Background", kRed, kGreen}},
       {{"Direction", {0.5f, 0}}},
       0x00FF00},
      {"BackgroundCopyEffect",
       "Main",
       0x000000,
       {{"Background", kRed, kGreen}},
       {{"offset", {0.5f, 0}}},
       0xFF0000,
       kWhite,
       kRight},
      {"ScreenBlurEffect", "FinalPass", 0x00FF00, {{"Background", 0x80336699}}, {}, 0x336699},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.effect) + " " + c.technique;
    ID3DXEffect* effect = Effect(c.effect);
    ASSERT_NE(effect, nullptr) << what;
    std::vector<ComRef<IDirect3DTexture9>> textures;
    for (const TextureValue& t : c.textures) {
      textures.push_back(TwoColourTexture(device(), t.left, t.right));
      ASSERT_EQ(effect->SetTexture(t.name, textures.back().Get()), D3D_OK) << what << " " << t.name;
    }
    for (const NumberValue& n : c.numbers)
      ASSERT_EQ(effect->SetFloatArray(n.name, n.values.data(), static_cast<UINT>(n.values.size())), D3D_OK)
          << what << " " << n.name;
    ASSERT_EQ(effect->SetTechnique(c.technique), D3D_OK) << what;
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | c.background, 1.0f, 0);
    DrawQuadWithTechnique(device(), effect, c.technique, c.vertex);
    EXPECT_TRUE(WithinOneStep(BackBuffer().RgbAt(c.column, kHeight / 2), c.expected)) << what;
  }
}

// A generator's layer drawn through a mask technique into a cleared off-screen target,
// then composed over the scene through "CommonTex": red at alpha 128/255 over blue.
TEST_F(EffectFamiliesTest, MaskedLayerComposesOverTheScene) {
  struct Case {
    const char* technique;
    uint32_t cleared;  // the target's colour and alpha before the layer
    uint32_t expected;
  };
  const Case cases[] = {
      // the layer's own colour and alpha: 0.502 red + 0.498 blue
      {"BlendMask", 0x00000000, 0x80007F},
      // the same: the white beneath holds no alpha, so none of it shows
      {"JoinMask", 0x00FFFFFF, 0x80007F},
  };
  ID3DXEffect* effect = Effect("GeneratorEffect");
  ASSERT_NE(effect, nullptr);
  ComRef<IDirect3DTexture9> layer = SolidTexture(device(), 0x80FFFFFF);
  ComRef<IDirect3DTexture9> target;
  ASSERT_EQ(device()->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, target.Receive(), nullptr),
            D3D_OK);
  ComRef<IDirect3DSurface9> back, surface;
  device()->GetRenderTarget(0, back.Receive());
  target->GetSurfaceLevel(0, surface.Receive());
  for (const Case& c : cases) {
    device()->SetRenderTarget(0, surface.Get());
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, c.cleared, 1.0f, 0);
    effect->SetTexture("Texture1", layer.Get());
    DrawQuadWithTechnique(device(), effect, c.technique, 0xFFFF0000);

    device()->SetRenderTarget(0, back.Get());
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    effect->SetTexture("Texture1", target.Get());
    DrawQuadWithTechnique(device(), effect, "CommonTex", kWhite);
    EXPECT_TRUE(WithinOneStep(BackBuffer().RgbAt(kLeft, kHeight / 2), c.expected)) << c.technique;
  }
}

}  // namespace
