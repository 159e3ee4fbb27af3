/*
 * Holds a full-screen effect's parameters, storage and drawing steps. Save and Load keep one field
 * order, read later fields only from newer block versions, and put the base constructor's block
 * last. CreateRenderObject hands a clone to a brush object, which has the clone fetch its effect
 * and mask, step its clock through AdvanceTime and draw through the helpers below. Each helper
 * sets the technique, the Scale array and the Mask and Background textures before drawing.
 */
#include "effects/base/fx_constructor.h"

#include <cmath>

#include "core/links/file_link_key.h"
#include "core/math/noise.h"
#include "core/params/param_archive.h"
#include "effects/base/brush_obj.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"

// A divisor of zero gives 0, so a zero frame size, aspect or scale yields 0 instead of an
// infinity.
float RatioOrZero(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

void SaveImageLink(DS_IOF_Archive& archive, const DS_FileLink3& link) {
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->StoreImageLink(link);
  WriteFileLinkKey(archive, link.Value());
}

// Empty without a current document or when the image has no frames.
ComRef<IDirect3DTexture9> FirstImageFrame(const DS_FileLink3& link) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return {};
  const LoadedImage& image = document->GetImageTextures(link);
  return image.textures.empty() ? ComRef<IDirect3DTexture9>() : image.textures.front();
}

// The byte at `shift`, scaled to 0..1: colour 0x00FF8000 with shift 8 gives 128 / 255.
float ColourChannel(unsigned long colour, int shift) {
  return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
}

DS_FX_Constructor::DS_FX_Constructor() { speed.lastTime = 0.0f; }

bool DS_FX_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FX_Constructor", kVersion);
  SaveParam(archive, speed);
  archive->WriteInt(maskMode.Value());
  maskKey.Save(archive);
  // The link is registered with the document, when there is one, before its key is written.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreFileLink(effectLink);
  WriteFileLinkKey(archive, effectLink.Value());
  SaveParam(archive, scale);
  WriteMediaQuad(archive, quad);
  archive->WriteInt(reserved.Value());
  SaveParam(archive, phase);
  return DS_ABObj_Constructor::Save(archive);
}

void DS_FX_Constructor::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, speed);
  archive->ReadInt(maskMode.Value());
  maskKey.Load(archive);
  ReadFileLink(archive, effectLink);
  // Version 1 blocks have no scale and take 50; blocks before version 4 have no phase and take 0.
  if (version >= 2)
    LoadParam(archive, scale);
  else
    scale.Set(50);
  // Older blocks leave the quad and the reserved value as they are: 0 in a new object, or
  // what a derived block of that age read itself.
  if (version >= 3) {
    ReadMediaQuad(archive, quad);
    archive->ReadInt(reserved.Value());
  }
  if (version >= 4)
    LoadParam(archive, phase);
  else
    phase.Set(0);
  // The base constructor's version comes from the parent block head that follows these fields.
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_FX_Constructor::Restart() {
  speed.lastTime = 0.0f;
  speed.clockTime = 0.0f;
}

// Corner 0 is taken as top-left and corner 3 as bottom-right: (10, 20) and (110, 70) give x 10, y
// 20, width 100, height 50.
bool DS_FX_Constructor::CollectScreenRects(std::vector<FloatRect>& rects) {
  const D3DXVECTOR3& topLeft = quad.corners[0].Value();
  const D3DXVECTOR3& bottomRight = quad.corners[3].Value();
  rects.push_back({topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y});
  return false;
}

// The render object is made from a clone, not from this constructor.
DS_ABObj* DS_FX_Constructor::CreateRenderObject() { return new DS_BrushObj(Clone()); }

void DS_FX_Constructor::RenewIds() {
  maskTexture.Reset();
  maskKey.Renew();
}

void DS_FX_Constructor::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  effect = document ? document->GetEffect(effectLink) : ComRef<ID3DXEffect>();
  SetMaskTexture(mask);
}

void DS_FX_Constructor::UpdateQuadCoords() {
  // Texture coordinates are each corner's position over the frame size: x 480 in a width of 1920
  // gives 0.25.
  if (!mesh.VertexBuffer()) return;
  const SceneFrame& frame = GetCurrentSceneFrame();
  const float width = static_cast<float>(frame.width);
  const float height = static_cast<float>(frame.height);
  GridCorner c[4];
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& p = quad.corners[i].Value();
    c[i] = {p.x, p.y, p.z, RatioOrZero(p.x, width), RatioOrZero(p.y, height)};
  }
  mesh.Fill(c[0], c[1], c[2], c[3]);
}

void DS_FX_Constructor::AdvanceTime(float time) { speed.Advance(time); }

float DS_FX_Constructor::WaveValue(int mode) const {
  const float u = EffectTime();
  const float p = phase.ScaledValue();
  switch (mode) {
    // Mode 2 is a triangle wave. The fractional part of x, folded at 0.5, maps 0 to -1, 0.25 to 0
    // and 0.5 to 1, so 0.75 folds to 0.25 and gives 0.
    case 2: {
      const float x = u / 6.2831855f + p;
      float f = x - std::floor(x);
      if (f > 0.5f) f = 1.0f - f;
      return (f - 0.25f) * 4.0f;
    }
    case 3:
      return std::sin(p + u);
    case 4:
      return static_cast<float>(OctaveValueNoise1D(3, (p + u) * 50.0, 75.0, 0.5));
    case 5:
      return 0.6f * std::sin(2.0f * (p + u) + 1.5707964f) + std::sin(p + u);
    default:
      return 0.0f;
  }
}

// ---- drawing steps ------------------------------------------------------------------------

float DS_FX_Constructor::Aspect(const DS_ABRender& renderer) {
  return RatioOrZero(static_cast<float>(renderer.GetWidth()), static_cast<float>(renderer.GetHeight()));
}

void DS_FX_Constructor::BindMaskAndBackground(IDirect3DTexture9* background) {
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", background);
}

void DS_FX_Constructor::BindCommonParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float aspect = Aspect(renderer);
  const float s = scale.ScaledValue();
  // Aspect 1.6 with scale 0.5 gives 3.2, 2, 0.3125 and 0.5.
  const float values[4] = {RatioOrZero(aspect, s), RatioOrZero(1.0f, s), RatioOrZero(s, aspect), s};
  effect->SetFloatArray("Scale", values, 4);
  BindMaskAndBackground(renderer.GetTargetTexture());
  effect->SetTechnique(Technique());
}

void DS_FX_Constructor::DrawFullScreen(DS_ABRender& renderer) {
  DrawFullScreen(renderer, renderer.GetTargetTexture());
}

void DS_FX_Constructor::DrawFullScreen(DS_ABRender& renderer, IDirect3DTexture9* background) {
  if (!effect) return;
  effect->SetTechnique(Technique());
  const float s = scale.ScaledValue();
  const float values[2] = {RatioOrZero(Aspect(renderer), s), RatioOrZero(1.0f, s)};
  effect->SetFloatArray("Scale", values, 2);
  BindMaskAndBackground(background);
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}

void DS_FX_Constructor::DrawByMaskMode(DS_ABRender& renderer) {
  if (!effect) return;
  effect->SetTechnique(Technique());
  // Mask mode 0 draws the mesh that UpdateQuadCoords fills; other modes draw the renderer's image
  // quad.
  if (maskMode.Value() == 0)
    renderer.DrawIndexedPT(mesh, effect.Get());
  else
    renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}
