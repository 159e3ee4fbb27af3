/*
 * Draws a slide's picture with a lake below a horizon. PlaceLake computes the lake region, writes
 * a six-vertex plane and sets two tints. MakeReflection copies the picture into a reflection
 * texture bounded by the device's size limits. Advance steps the wave clock and recomputes the
 * bump matrix, which BindBumpStages feeds to a bump stage ahead of the reflection stage.
 * ClearAndDrawQuad draws the picture, then the plane, then the tints. RestoreDeviceObjects and
 * RefreshImage rebuild the plane, the reflection and the bump texture after a device or image
 * change.
 */
#include "effects/lights/fake_lake_light.h"

#include <cmath>
#include <cstring>

#include "core/params/param_archive.h"
#include "effects/lights/lake_plane.h"
#include "effects/lights/light_helpers.h"
#include "player/document/doc_res_manager.h"
#include "player/render/buffer_lock.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

FakeLake2D::FakeLake2D() {
  waveSpeed.SetScale(0.02f);
  waveSpeed.Set(50);
  // The key gets its GUID at construction, so even a new lake has an entry in the document's GUID
  // image table.
  CoCreateGuid(&bumpKey.guid);
}

FakeLake2D::~FakeLake2D() = default;

// ---- the stored form ----------------------------------------------------------------------

bool FakeLake2D::Save(DS_IOF_Archive& archive) {
  // The bump image is recorded with the document before the block, so the project saves it under
  // this GUID. Without a current document only the key is written.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreGuidImage(bumpKey.guid, bumpKey.name, bumpKey.flag);
  archive.WriteBlockHead(L"FakeLake2D", kVersion);
  // ScaledParams fixes the order, and Load reads through the same list, so both sides stay in
  // step.
  for (const UINTSclaleTo<float>* param : ScaledParams()) archive->WriteUInt(param->Value());
  archive->WriteUInt(bumpAmplitude.Value());
  archive->WriteUInt(planeExtent.Value());
  archive->WriteInt(copyDetail.Value());
  archive->WriteInt(static_cast<int>(waterColor.Value()));
  archive.WriteGuid(bumpKey.guid);
  archive->WriteWString(bumpKey.name);
  archive->WriteBool(bumpKey.flag);
  return DS_2D_Light::Save(archive);
}

void FakeLake2D::Load(DS_IOF_Archive& archive, int version) {
  // A version 1 block holds only the bump key, so every parameter keeps its default.
  if (version >= 2) {
    for (UINTSclaleTo<float>* param : ScaledParams()) LoadParam(archive, *param);
    ReadParamValue(archive, bumpAmplitude.Value());
    ReadParamValue(archive, planeExtent.Value());
    ReadParamValue(archive, copyDetail.Value());
    ReadParamValue(archive, waterColor.Value());
  }
  // The key is read in every version, after any parameters.
  archive.ReadGuid(bumpKey.guid);
  archive->ReadWString(bumpKey.name);
  archive->ReadBool(bumpKey.flag);
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

// ---- the clock ------------------------------------------------------------------------------

void FakeLake2D::Advance(float time) {
  // The base advances even for a non-finite time. Only the wave clock and the bump matrix skip
  // such a step and keep their last values.
  DS_2D_Light::Advance(time);
  if (!std::isfinite(time)) return;  // the clock would stay NaN
  waveSpeed.Advance(time);
  // The matrix is recomputed from the wave clock on each step; BindBumpStages reads it at draw
  // time.
  LakeBumpMatrix(waveSpeed.clockTime, bumpMatrix_);
}

// ---- device objects -------------------------------------------------------------------------

void FakeLake2D::PlaceLake() {
  const float h = horizon.ScaledValue();
  const float width = static_cast<float>(GetWidth()), height = static_cast<float>(GetHeight());
  // A horizon at the bottom or below it leaves no lake: nothing to draw.
  lakeShown_ = h > 0.0f && height > 0.0f;
  if (!lakeShown_) return;
  const QuadCorners region = LakeRegion(width, height, h);
  // The plane buffer is created only once, when a device exists, and is then rewritten on each
  // placement.
  if (!plane_ && CurrentDevice()) CreateManagedVertexBuffer(plane_, 6 * sizeof(DX_V::PT2), DX_V::PT2::kFVF);
  const float tiling = bumpTiling.ScaledValue();
  WriteLocked<DX_V::PT2>(plane_.Get(), [&](DX_V::PT2* out) { WriteLakePlane(out, region, tiling); });

  // The lake tint covers from the region's corner 1 down to the picture's bottom.
  const float lakeTop = region.corners[1].y, lakeHeight = height - lakeTop;
  // faded is the strength reduced by the fade: a strength of 0.25 with a fade of 0.6 gives 0.25 *
  // 0.4 = 0.1.
  const float strong = tintAlpha.ScaledValue(), faded = (1.0f - tintFade.ScaledValue()) * strong;
  const D3DCOLOR colour = ColorRefToRgb(waterColor.Value());
  tints_[0].Set({0.0f, lakeTop, width, lakeHeight}, colour);
  // The corners alternate between the strong and faded alphas, so the tint grades between the two
  // across the lake.
  tints_[0].SetCornerAlphas(strong, faded, strong, faded);
  const float strip = StripHeight(lakeHeight, height, planeExtent.Value(), h);
  // The negative height makes the strip reach up from the lake top, above the horizon. Its corners
  // pair 0 with faded, so it fades out on one side.
  tints_[1].Set({0.0f, lakeTop, std::trunc(width), -strip}, colour);
  tints_[1].SetCornerAlphas(0.0f, faded, 0.0f, faded);
}

void FakeLake2D::MakeReflection() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  D3DCAPS9 caps{};
  d->GetDeviceCaps(&caps);
  // The side is bounded by the smaller device limit, so a square copy fits both the width and the
  // height limit.
  const unsigned int most = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
  reflection_.SetTextureCopy(imageQuad.image.texture.Get(), ReflectionSide(copyDetail.Value(), most));
}

void FakeLake2D::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  // The plane and tints are placed here and placed again inside RefreshImage once the reflection
  // exists.
  PlaceLake();
  RefreshImage();
  // The old texture is dropped first, so it stays null when there is no current document.
  bumpTexture_ = nullptr;
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    bumpTexture_ = document->GetStoredTexture(bumpKey.guid);
}

void FakeLake2D::RefreshImage() {
  DS_2D_Light::RefreshImage();
  // The reflection is copied from the refreshed picture before the lake is placed.
  MakeReflection();
  PlaceLake();
}

void FakeLake2D::SetRenderStates() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  // Both stages filter linearly and mirror at the edges. DrawMesh and the bump draw change stage
  // 0's addressing for their own draws.
  for (DWORD sampler = 0; sampler < 2; ++sampler) {
    d->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    d->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  }
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // The base states are set after the ones above. Stage 0's colour op comes after the base call,
  // so it is modulate whatever the base chose.
  DS_2D_Light::SetRenderStates();
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // A reset loses the reflection copy, a render target; the managed plane stays.
  if (!reflection_.TextureCopy()) MakeReflection();
}

// ---- drawing --------------------------------------------------------------------------------

void FakeLake2D::DrawMesh(PreparedMesh& mesh, int argument) {
  IDirect3DDevice9* d = CurrentDevice();
  if (d) {
    // Meshes wrap their texture; after the draw, stage 0 is left clamped.
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  }
  DS_2D_Light::DrawMesh(mesh, argument);
  if (d) {
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
}

void FakeLake2D::DrawObject(const SpriteArrayDrawable& object) {
  DS_2D_Light::DrawObject(object);
  // After each object, stage 0's alpha comes from its first argument alone.
  if (IDirect3DDevice9* d = CurrentDevice()) d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void FakeLake2D::BindBumpStages() const {
  IDirect3DDevice9* d = CurrentDevice();
  // The device is not tested here; the only caller, ClearAndDrawQuad, has already checked it.
  d->SetTexture(0, bumpTexture_.Get());
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  const D3DTEXTURESTAGESTATETYPE entries[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                               D3DTSS_BUMPENVMAT11};
  // FloatBits passes each float's bits as the DWORD these states take. The initial 0.04 diagonal
  // scales each bump texel's offset to 4%.
  for (int i = 0; i < 4; ++i) d->SetTextureStageState(0, entries[i], FloatBits(bumpMatrix_[i]));
  // With the bump op, stage 0's texels shift the texture coordinates that stage 1 samples.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // The reflection is what the plane shows: stage 1 selects it.
  d->SetTexture(1, reflection_.TextureCopy());
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}

void FakeLake2D::ClearAndDrawQuad() {
  IDirect3DDevice9* d = CurrentDevice();
  const SceneContext* context = SceneContext::Current();
  if (!d || !context) return;
  // The target is cleared to opaque black first, so any area the picture leaves uncovered stays
  // black.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DS_2D_Light::ClearAndDrawQuad();
  // With no lake the tints are skipped as well, since they cover the lake region.
  if (!lakeShown_) return;

  D3DXMATRIX identity, world;
  D3DXMatrixIdentity(&identity);
  // The plane's world matrix is the scene context's built from identity, drawn with the scene's
  // view and projection.
  context->MakeWorldMatrix(&world, identity);
  d->SetTransform(D3DTS_VIEW, &context->View());
  d->SetTransform(D3DTS_PROJECTION, &context->Projection());
  d->SetTransform(D3DTS_WORLD, &world);
  // Blending is off, so the plane replaces whatever is beneath it.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  if (plane_) {
    d->SetFVF(DX_V::PT2::kFVF);
    d->SetStreamSource(0, plane_.Get(), 0, sizeof(DX_V::PT2));
    BindBumpStages();
    // Stage 1 reads each PT2 vertex's second texture coordinate set.
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // The plane's six vertices form two triangles.
    d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  }
  // Both stages are unbound and reset before the tints, and stage 0 goes back to the mirror
  // addressing that SetRenderStates sets.
  d->SetTexture(1, nullptr);
  d->SetTexture(0, nullptr);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  // The tints are drawn last, over the plane and the picture.
  for (const ColourRect& tint : tints_) DrawColourRect(tint);
}
