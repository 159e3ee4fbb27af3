#include "support/gfx/effect_library.h"

#include <d3dx9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "core/links/module_resource.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_module.h"
#include "support/scratch_folder.h"

namespace {

class EffectLibraryTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    effect_ = LoadEffect(LibraryEffectBytes("ParticleEffect"));
    ASSERT_TRUE(effect_);
    // The blur passes read the target's size, as the player sets it.
    effect_->SetFloat("TexW", kWidth);
    effect_->SetFloat("TexH", kHeight);
  }

  void SetTexture(const char* name, uint32_t argb) {
    ComRef<IDirect3DTexture9> texture = SolidTexture(device(), argb);
    ASSERT_TRUE(texture);
    ASSERT_EQ(effect_->SetTexture(name, texture.Get()), D3D_OK) << name;
  }

  ComRef<ID3DXEffect> effect_;
};

TEST_F(EffectLibraryTest, EveryTechniqueAndParameterIsFoundByName) {
  for (const LibraryEffect& library : EffectLibrary()) {
    ComRef<ID3DXEffect> effect = LoadEffect(WriteEffect(library.description));
    ASSERT_TRUE(effect) << library.name;
    for (const EffectPass& pass : library.description.passes) {
      D3DXHANDLE technique = effect->GetTechniqueByName(pass.technique.c_str());
      EXPECT_NE(technique, nullptr) << library.name << " " << pass.technique;
      EXPECT_EQ(effect->ValidateTechnique(technique), D3D_OK) << pass.technique;
    }
    for (const EffectParameter& parameter : library.description.parameters)
      EXPECT_NE(effect->GetParameterByName(nullptr, parameter.name.c_str()), nullptr)
          << library.name << " " << parameter.name;
  }
  for (const char* name :
       {"BlendNormal", "BlendSum", "BlendMultiplay", "DrawGlowNormal", "DrawGlowScreen", "GaussianBlurVFirst",
        "GaussianBlurH", "GaussianBlurV", "InnerGlowFirstStep", "MaskedNormalEffect"})
    EXPECT_NE(effect_->GetTechniqueByName(name), nullptr) << name;
  for (const char* name :
       {"Texture0", "Background", "Texture", "Mask", "GlowColor", "GlowBrightness", "TexW", "TexH", "Color"})
    EXPECT_NE(effect_->GetParameterByName(nullptr, name), nullptr) << name;
}

// Each row: the target's colour before, the textures and numbers set, the technique drawn
// with a vertex colour, and the shader's arithmetic worked out by hand.
TEST_F(EffectLibraryTest, TechniquesDrawTheirArithmeticOverAKnownBackground) {
  struct Case {
    const char* technique;
    uint32_t background;  // cleared into the target
    uint32_t texture0, backgroundTexture, texture, mask;
    uint32_t vertex;
    float colour[4];
    uint32_t expected;
  };
  const Case cases[] = {
      // red at alpha 128/255 over blue: 255 x 0.502 = 128, 255 x 0.498 = 127
      {"BlendNormal", 0x0000FF, 0xFFFF0000, 0, 0, 0, 0x80FFFFFF, {}, 0x80007F},
      // grey 0x80 x vertex 0x80 = 0x40, added to 0x404040
      {"BlendSum", 0x404040, 0xFF808080, 0, 0, 0, 0xFF808080, {}, 0x808080},
      // background 0x80 x green; half covered, 0x80 x (0.5, 1, 0.5); where the texture is
      // black (nothing drawn) the background stays, whatever the alpha
      {"BlendMultiplay", 0x000000, 0x0000FF00, 0xFF808080, 0, 0, 0xFFFFFFFF, {}, 0x008000},
      {"BlendMultiplay", 0x000000, 0x00008000, 0xFF808080, 0, 0, 0xFFFFFFFF, {}, 0x408040},
      {"BlendMultiplay", 0x000000, 0xFF000000, 0xFF808080, 0, 0, 0xFFFFFFFF, {}, 0x808080},
      // a blur of one colour, and a copy, give that colour whatever was there
      {"GaussianBlurVFirst", 0x00FF00, 0, 0, 0xFF123456, 0, 0xFFFFFFFF, {}, 0x123456},
      {"GaussianBlurH", 0x00FF00, 0, 0, 0xFF654321, 0, 0xFFFFFFFF, {}, 0x654321},
      {"GaussianBlurV", 0x00FF00, 0, 0, 0xFFABCDEF, 0, 0xFFFFFFFF, {}, 0xABCDEF},
      {"InnerGlowFirstStep", 0x00FF00, 0, 0, 0xFF102030, 0, 0xFFFFFFFF, {}, 0x102030},
      // white x green, alpha 1 x mask 0x80, over black
      {"MaskedNormalEffect", 0x000000, 0, 0, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFF, {0, 1, 0, 1}, 0x008000},
  };
  for (const Case& c : cases) {
    SetTexture("Texture0", c.texture0);
    SetTexture("Background", c.backgroundTexture);
    SetTexture("Texture", c.texture);
    SetTexture("Mask", c.mask);
    effect_->SetFloatArray("Color", c.colour, 4);
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | c.background, 1.0f, 0);
    DrawQuadWithTechnique(device(), effect_.Get(), c.technique, c.vertex);
    const Pixels pixels = BackBuffer();
    EXPECT_TRUE(WithinOneStep(pixels.RgbAt(0, 0), c.expected)) << c.technique;
    EXPECT_TRUE(WithinOneStep(pixels.RgbAt(kWidth - 1, kHeight - 1), c.expected)) << c.technique;
  }
}

// Each glow reads the blurred picture under the name its caller binds: the classic systems
// and the tree's leaves "Texture0", a node's shadow and glow "GlowTexture". The other name
// holds black, so a technique reading it shows no glow.
TEST_F(EffectLibraryTest, GlowsReadThePictureUnderTheirCallersName) {
  struct Case {
    const char* effect;
    const char* technique;
    const char* picture;  // the name the white picture is bound to
    uint32_t background;  // cleared into the target and bound as "Background"
    float glow[3], brightness;
    uint32_t expected;
  };
  const Case cases[] = {
      // (1, 0.5, 0) x 0.5 added to 0x40
      {"ClassicParticleEffect", "DrawGlowNormal", "Texture0", 0x404040, {1, 0.5f, 0}, 0.5f, 0xBF8040},
      {"RadialGlowEffect", "DrawGlowNormal", "Texture0", 0x404040, {1, 0.5f, 0}, 0.5f, 0xBF8040},
      // white x 0.5 screened over 0x80: 0.502 + 0.5 x 0.498 = 0.751
      {"ClassicParticleEffect", "DrawGlowScreen", "Texture0", 0x808080, {1, 1, 1}, 0.5f, 0xBFBFBF},
      {"RadialGlowEffect", "DrawGlowScreen", "Texture0", 0x808080, {1, 1, 1}, 0.5f, 0xBFBFBF},
      {"ParticleEffect", "DrawGlowScreen", "GlowTexture", 0x808080, {1, 1, 1}, 0.5f, 0xBFBFBF},
      // (1, 0.5, 0) laid over 0x80 at weight 0.5; a black shadow at that weight halves it
      {"ParticleEffect", "DrawGlowNormal", "GlowTexture", 0x808080, {1, 0.5f, 0}, 0.5f, 0xBF8040},
      {"ParticleEffect", "DrawGlowNormal", "GlowTexture", 0x808080, {0, 0, 0}, 0.5f, 0x404040},
      // a weight past 1 covers the scene
      {"ParticleEffect", "DrawGlowNormal", "GlowTexture", 0x808080, {0, 0, 1}, 2.0f, 0x0000FF},
      // g = (0.5, 0.25, 0) over 0x40: b + g, and b / (1 - g)
      {"ParticleEffect", "DrawGlowLinearDodge", "GlowTexture", 0x404040, {1, 0.5f, 0}, 0.5f, 0xBF8040},
      {"ParticleEffect", "DrawGlowColorDodge", "GlowTexture", 0x404040, {1, 0.5f, 0}, 0.5f, 0x805540},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " " + c.technique);
    const ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes(c.effect));
    ASSERT_TRUE(effect);
    const ComRef<IDirect3DTexture9> white = SolidTexture(device(), 0xFFFFFFFF);
    const ComRef<IDirect3DTexture9> black = SolidTexture(device(), 0xFF000000);
    const ComRef<IDirect3DTexture9> background = SolidTexture(device(), 0xFF000000 | c.background);
    // Effects without one of the names leave it unset.
    for (const char* name : {"Texture0", "GlowTexture"})
      effect->SetTexture(name, std::string(name) == c.picture ? white.Get() : black.Get());
    effect->SetTexture("Background", background.Get());
    effect->SetFloatArray("GlowColor", c.glow, 3);
    effect->SetFloat("GlowBrightness", c.brightness);
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | c.background, 1.0f, 0);
    DrawQuadWithTechnique(device(), effect.Get(), c.technique, 0xFFFFFFFF);
    const Pixels pixels = BackBuffer();
    EXPECT_TRUE(WithinOneStep(pixels.RgbAt(0, 0), c.expected)) << std::hex << pixels.RgbAt(0, 0);
    EXPECT_TRUE(WithinOneStep(pixels.RgbAt(kWidth - 1, kHeight - 1), c.expected));
  }
}

// The blur's first two passes, as the player runs them: A to B, then B to A, each into a
// cleared target.
TEST_F(EffectLibraryTest, TwoPassBlurBetweenTargetsKeepsAPictureOfOneColour) {
  ComRef<IDirect3DTexture9> a, b;
  ASSERT_EQ(device()->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, a.Receive(), nullptr),
            D3D_OK);
  ASSERT_EQ(device()->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, b.Receive(), nullptr),
            D3D_OK);
  ComRef<IDirect3DSurface9> back, surfaceA, surfaceB;
  device()->GetRenderTarget(0, back.Receive());
  a->GetSurfaceLevel(0, surfaceA.Receive());
  b->GetSurfaceLevel(0, surfaceB.Receive());
  device()->SetRenderTarget(0, surfaceA.Get());
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80336699, 1.0f, 0);

  device()->SetRenderTarget(0, surfaceB.Get());
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  effect_->SetTexture("Texture", a.Get());
  DrawQuadWithTechnique(device(), effect_.Get(), "GaussianBlurVFirst", 0xFFFFFFFF);

  device()->SetRenderTarget(0, surfaceA.Get());
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  effect_->SetTexture("Texture", b.Get());
  DrawQuadWithTechnique(device(), effect_.Get(), "GaussianBlurH", 0xFFFFFFFF);

  device()->SetRenderTarget(0, back.Get());
  const Pixels pixels = ReadTexture(device(), a.Get());
  ASSERT_EQ(pixels.width, static_cast<UINT>(kWidth));
  for (uint32_t value : pixels.values) ASSERT_EQ(value, 0x80336699u);
}

TEST_F(EffectLibraryTest, EveryPassDrawsBothWindings) {
  device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  SetTexture("Texture", 0xFF445566);
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawQuadWithTechnique(device(), effect_.Get(), "GaussianBlurV", 0xFFFFFFFF);
  EXPECT_TRUE(BackBuffer().AllRgb(0x445566));
  device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawQuadWithTechnique(device(), effect_.Get(), "GaussianBlurV", 0xFFFFFFFF);
  EXPECT_TRUE(BackBuffer().AllRgb(0x445566));
}

// The stand-in resource module holds the library effects as raw data under their ids,
// where the player looks for effects of "assetpak.dll".
TEST_F(EffectLibraryTest, EffectModuleHoldsEachEffectUnderItsResourceId) {
  ScratchFolder folder(L"effect-module");
  const std::wstring path = folder.path() + L"assetpak.dll";
  ASSERT_TRUE(WriteEffectModule(path));
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  for (const LibraryEffect& library : EffectLibrary()) {
    EXPECT_EQ(library.module, "assetpak.dll");
    ModuleResourceBytes found;
    ASSERT_TRUE(FindModuleResource(module, library.resourceId, RT_RCDATA, found)) << library.name;
    const std::vector<uint8_t> bytes = WriteEffect(library.description);
    ASSERT_EQ(found.size, bytes.size());
    EXPECT_EQ(std::memcmp(found.data, bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(LoadEffect(
        {static_cast<const uint8_t*>(found.data), static_cast<const uint8_t*>(found.data) + found.size}));
  }
  FreeLibrary(module);
}

}  // namespace
