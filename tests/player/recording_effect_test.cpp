#include "support/gfx/recording_effect.h"

#include <d3dx9.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/gfx/device_fixture.h"
#include "support/gfx/test_quad.h"

namespace {

using ::testing::ElementsAre;

class RecordingEffectTest : public DeviceFixture {};

TEST_F(RecordingEffectTest, RecordsTechniqueParametersAndPasses) {
  // The second argument is the pass count that Begin reports, so the loop below runs two passes.
  auto* effect = new RecordingEffect(device(), 2);
  std::shared_ptr<EffectRecord> record = effect->record();
  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(device(), 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()),
            D3D_OK);
  D3DXMATRIX matrix;
  D3DXMatrixTranslation(&matrix, 1.0f, 2.0f, 3.0f);
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};

  effect->SetTechnique(effect->GetTechniqueByName("Glow"));
  effect->SetFloat("Alpha", 0.5f);
  effect->SetFloatArray(effect->GetParameterByName(nullptr, "Color"), colour, 4);
  effect->SetMatrix("WorldViewProj", &matrix);
  effect->SetTexture("Texture0", texture.Get());
  UINT passes = 0;
  effect->Begin(&passes, 0);
  EXPECT_EQ(passes, 2u);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    effect->EndPass();
  }
  effect->End();

  // The call list keeps calls in order and names each by its parameter, whether the parameter was
  // given by name or by handle.
  EXPECT_THAT(record->calls, ElementsAre("SetTechnique Glow", "SetFloat Alpha", "SetFloatArray Color",
                                         "SetMatrix WorldViewProj", "SetTexture Texture0", "Begin",
                                         "BeginPass 0", "EndPass", "BeginPass 1", "EndPass", "End"));
  EXPECT_EQ(record->technique, "Glow");
  EXPECT_THAT(record->floats["Alpha"], ElementsAre(0.5f));
  EXPECT_THAT(record->floats["Color"], ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));
  // D3DX matrices are row-major, with the translation in the fourth row, so the y offset of 2
  // lands in _42.
  EXPECT_EQ(record->matrices["WorldViewProj"]._42, 2.0f);
  EXPECT_EQ(record->textures["Texture0"], texture.Get());
  EXPECT_TRUE(record->Balanced());
  float alpha = 0;
  EXPECT_EQ(effect->GetFloat("Alpha", &alpha), D3D_OK);
  EXPECT_EQ(alpha, 0.5f);

  // Like a real effect it holds the textures it was given, until it goes.
  texture->AddRef();
  // AddRef and then Release returns the current count: two here, the ComRef's and the effect's.
  EXPECT_EQ(texture->Release(), 2u);
  effect->Release();
  texture->AddRef();
  EXPECT_EQ(texture->Release(), 1u);
}

TEST_F(RecordingEffectTest, CountsReferencesAndKeepsItsRecordAfterItIsGone) {
  auto* effect = new RecordingEffect(device());
  std::shared_ptr<EffectRecord> record = effect->record();
  // A new effect starts at one, so this AddRef makes two and QueryInterface makes three, which the
  // record mirrors.
  EXPECT_EQ(effect->AddRef(), 2u);
  ID3DXEffect* asked = nullptr;
  EXPECT_EQ(effect->QueryInterface(IID_ID3DXEffect, reinterpret_cast<void**>(&asked)), S_OK);
  EXPECT_EQ(record->references, 3);
  asked->Release();
  effect->Release();
  // The third Release brings the count to zero, and the record is still readable through the
  // shared pointer.
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(record->references, 0);

  auto* unbalanced = new RecordingEffect(device());
  UINT passes = 0;
  unbalanced->Begin(&passes, 0);
  unbalanced->BeginPass(0);
  // Balanced is false while a BeginPass has no matching EndPass.
  EXPECT_FALSE(unbalanced->record()->Balanced());
  unbalanced->Release();
}

TEST_F(RecordingEffectTest, DrawsInsideItsPassesWithTheFixedFunctionStates) {
  auto* effect = new RecordingEffect(device());
  Pixels drawn;
  onFrameRender = [&](IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With the colour taken from the diffuse argument alone, the quad's red vertex colour reaches
    // the back buffer only if the pass leaves these states as set.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    DrawTestQuad(d, 0xFFFF0000);
    effect->EndPass();
    effect->End();
    d->EndScene();
    drawn = BackBuffer();  // before Present discards it
  };
  StepFrame(0.1);
  EXPECT_TRUE(drawn.AllRgb(0xFF0000));
  effect->Release();
}

TEST_F(RecordingEffectTest, ReplacesTheEffectFactoryWhileItLives) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  {
    RecordingEffects effects(3);
    ComRef<ID3DXEffect> first, second;
    ASSERT_EQ(CreateEffectFromBytes(bytes, sizeof bytes, first.Receive()), S_OK);
    // The second effect is given only the first two bytes, and the record keeps exactly that
    // length.
    ASSERT_EQ(CreateEffectFromBytes(bytes, 2, second.Receive()), S_OK);
    ASSERT_EQ(effects.made().size(), 2u);
    EXPECT_THAT(effects.made()[0]->bytes, ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(effects.made()[1]->bytes, ElementsAre(1, 2));
    D3DXTECHNIQUE_DESC technique{};
    first->GetTechniqueDesc("Any", &technique);
    EXPECT_EQ(technique.Passes, 3u);
    first.Reset();
    // The record outlives its effect, and its count drops to zero as soon as the ComRef lets go.
    EXPECT_EQ(effects.made()[0]->references, 0);
  }
  // Afterwards effects come from D3DX again, which takes no such bytes.
  ComRef<ID3DXEffect> effect;
  // Four bytes are no effect that D3DX can read, so creation fails and leaves the output empty.
  EXPECT_TRUE(FAILED(CreateEffectFromBytes(bytes, sizeof bytes, effect.Receive())));
  EXPECT_FALSE(effect);
}

}  // namespace
