/*
 * Combines a fire effect and a heat-haze layer into one slide light. The fire is drawn over the
 * light's picture in ClearAndDrawQuad, on fireQuad, a band near the scene's bottom that
 * RefreshImage places. The haze redraws the captured slide through the bump layer in Render. All
 * three clocks advance together each frame. The stored form nests the layer's links and values and
 * the fire's own block inside this light's.
 */
#include "effects/shader_lights/flame_light.h"

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "effects/base/embedded_effect.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

DS_FlameLight::DS_FlameLight() : fire(std::make_unique<DS_FireFX>()) {
  fire->patternLink = DS_ImageFileLink(7, L"assetpak.dll");
  fire->noiseLink = DS_ImageFileLink(8, L"assetpak.dll");
}

DS_FlameLight::~DS_FlameLight() = default;

bool DS_FlameLight::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FlameLight", kVersion);
  archive->WriteInt(showFire.Value());
  archive->WriteInt(showDistortion.Value());
  archive->WriteUInt(fireDrop.Value());
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // When there is a document, it records each link before its key goes into the archive.
  if (document) document->StoreImageLink(layer.bumpImage);
  WriteFileLinkKey(archive, layer.bumpImage.Value());
  if (document) document->StoreFileLink(layer.effectLink);
  WriteFileLinkKey(archive, layer.effectLink.Value());
  SaveParam(archive, layer.speed);
  SaveParam(archive, layer.strength);
  SaveParam(archive, layer.bumpScale);
  fire->Save(archive);
  return DS_2D_Light::Save(archive);
}

void DS_FlameLight::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadInt(showFire.Value());
  archive->ReadInt(showDistortion.Value());
  archive->ReadUInt(fireDrop.Value());
  // Version 1 stored the fire's speed here, after the switches; later versions keep it inside the
  // fire's own block.
  if (version < 2) LoadParam(archive, fire->speed);
  ReadImageFileLink(archive, layer.bumpImage);
  ReadFileLink(archive, layer.effectLink);
  LoadParam(archive, layer.speed);
  LoadParam(archive, layer.strength);
  LoadParam(archive, layer.bumpScale);
  if (version >= 2) {
    ReadEmbeddedEffect(archive, fire);
  } else {
    // Version 1 blocks also carry two image links, which are read into a throwaway link so the
    // archive stays in step.
    DS_ImageFileLink dropped;
    ReadImageFileLink(archive, dropped);
    ReadImageFileLink(archive, dropped);
  }
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

void DS_FlameLight::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  if (fireQuad.CreateQuadVertexBufferPT()) {
    // These 800 × 600 corners hold until RefreshImage sets the band; v stops at 0.95, so the last
    // twentieth of the fire texture is not shown.
    const D3DXVECTOR3 corners[4] = {{0, 0, 0}, {800, 0, 0}, {0, 600, 0}, {800, 600, 0}};
    const D3DXVECTOR2 uv[4] = {{0, 0}, {1, 0}, {0, 0.95f}, {1, 0.95f}};
    fireQuad.SetCorners(corners);
    fireQuad.SetTexCoords(uv);
  }
  // Without the haze effect, the distortion switch is turned off.
  if (!layer.Restore()) showDistortion.Set(0);
  // RefreshImage sizes the layer and the fire quad to the scene before the fire's effect is
  // acquired.
  RefreshImage();
  fire->AcquireEffect(ComRef<IDirect3DTexture9>());
}

void DS_FlameLight::SetRenderStates() {
  // The base's states come first; the lines below override its culling, world matrix, filtering,
  // blending and sampler 0 addressing.
  DS_2D_Light::SetRenderStates();
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetTransform(D3DTS_WORLD, &identity);
  for (DWORD sampler = 0; sampler < 4; ++sampler) {
    d->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void DS_FlameLight::Render() {
  if (IsEffectActive()) {
    // Without a capture pair nothing was drawn off-screen: the target stays as drawn.
    // A haze switched on again without its effect shows the picture as it is.
    if (IDirect3DTexture9* picture = PopTarget(false)) {
      if (layer.effect)
        layer.Draw(*this, picture);
      else
        DrawTextureQuad(picture);
    }
  }
  // Culling is off for the base's drawing, and alpha blending is switched back on after it.
  if (IDirect3DDevice9* d = CurrentDevice()) d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DS_2D_Light::Render();
  if (IDirect3DDevice9* d = CurrentDevice()) d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void DS_FlameLight::ClearAndDrawQuad() {
  DS_2D_Light::ClearAndDrawQuad();
  // The fire goes on top of the light's picture only when showFire is set.
  if (showFire.Value() != 0) fire->DrawAsEffect(*this, fireQuad);
}

void DS_FlameLight::Advance(float time) {
  fire->AdvanceTime(time);
  DS_2D_Light::Advance(time);
  layer.Advance(time);
}

void DS_FlameLight::RefreshImage() {
  DS_2D_Light::RefreshImage();
  const SceneContext* context = SceneContext::Current();
  if (!context) return;
  const float width = context->SceneWidth();
  const float height = context->SceneHeight();
  layer.Fit(width, height);
  // fireDrop pushes the band below the scene: on a 600-high scene, 20 gives bottom 600 × 1.1 = 660
  // and top 660 − 390 = 270, a band 0.65 of the height tall.
  const float bottom = height * (1.0f + 0.005f * static_cast<float>(fireDrop.Value()));
  const float top = bottom - 0.65f * height;
  const D3DXVECTOR3 corners[4] = {{0, top, 0}, {width, top, 0}, {0, bottom, 0}, {width, bottom, 0}};
  fireQuad.SetCorners(corners);
}
