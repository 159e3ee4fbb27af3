/*
 * Builds, stores and draws the fire effect. The constructor sets the colours, the effect link and
 * the clock speed. Save writes the fire's own block before the base block, and Load reads those
 * fields back, taking extra fields from version 2 streams. AcquireEffect loads the pattern and
 * noise textures and fills an 8 x 8 grid through UpdateQuadCoords. ApplyParameters and
 * DrawAsEffect both use SetFireTransforms for the matrices, textures and scroll offsets, and each
 * turns the clip planes off with a scoped guard for its draw.
 */
#include "effects/fire/fire_fx.h"

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

namespace {

// The device's clip planes off for a draw; the state it had comes back after.
class ClipPlanesOff {
 public:
  ClipPlanesOff() : device_(CurrentDevice()) {
    // Without a current device the guard changes nothing, and the destructor then restores nothing
    // either.
    if (!device_) return;
    // The current state is read before it is cleared, so the destructor can put back whichever
    // planes were enabled.
    device_->GetRenderState(D3DRS_CLIPPLANEENABLE, &saved_);
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  }
  ~ClipPlanesOff() {
    if (device_) device_->SetRenderState(D3DRS_CLIPPLANEENABLE, saved_);
  }
  ClipPlanesOff(const ClipPlanesOff&) = delete;
  ClipPlanesOff& operator=(const ClipPlanesOff&) = delete;

 private:
  IDirect3DDevice9* device_;
  DWORD saved_ = 0;
};

}  // namespace

DS_FireFX::DS_FireFX() : colour1(), colour2() {
  colour1.Value() = 0x0000FFFF;
  colour2.Value() = 0x000000FF;
  effectLink = DS_HLSLEffectFile(92, L"assetpak.dll");
  speed.SetScale(0.02f);
  speed.Set(50);
}

bool DS_FireFX::Save(DS_IOF_Archive& archive) {
  // Fields go out in the order Load reads them from version 3 on: the colours, the reserved value,
  // both links, then density, brightness and tiling.
  archive.WriteBlockHead(L"DS_FireFX", kVersion);
  archive->WriteInt(static_cast<int>(colour1.Value()));
  archive->WriteInt(static_cast<int>(colour2.Value()));
  archive->WriteInt(reserved.Value());
  SaveImageLink(archive, patternLink);
  SaveImageLink(archive, noiseLink);
  SaveParam(archive, density);
  SaveParam(archive, brightness);
  SaveParam(archive, tiling);
  return DS_FX_Constructor::Save(archive);
}

void DS_FireFX::Load(DS_IOF_Archive& archive, int version) {
  // A version 1 block holds none of the fire's fields, so each keeps its constructor default.
  // Version 2 also holds the quad first and the base block's reserved value after the links.
  if (version >= 2) {
    if (version == 2) ReadMediaQuad(archive, quad);
    ReadParamValue(archive, colour1.Value());
    ReadParamValue(archive, colour2.Value());
    archive->ReadInt(reserved.Value());
    ReadImageFileLink(archive, patternLink);
    ReadImageFileLink(archive, noiseLink);
    if (version == 2) archive->ReadInt(DS_FX_Constructor::reserved.Value());
    LoadParam(archive, density);
    LoadParam(archive, brightness);
    LoadParam(archive, tiling);
  }
  // The base block's version is read from the stream here, so it must come after every fire field.
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_FireFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  // The base goes first because it compiles the effect and sets the mask; the two textures here
  // are the fire's own.
  DS_FX_Constructor::AcquireEffect(mask);
  patternTexture = FirstImageFrame(patternLink);
  noiseTexture = FirstImageFrame(noiseLink);
  // The finer grid is set before the coordinates are filled, as SpanGridOverQuad does for its 2 x
  // 2 grid.
  mesh.SetGrid(8, 8);
  UpdateQuadCoords();
}

void DS_FireFX::UpdateQuadCoords() {
  // u is 1 / tiling, or 0 when tiling scales to 0. A tiling of 0.5 gives u = 2, so the pattern
  // repeats twice across the quad.
  const float u = RatioOrZero(1.0f, tiling.ScaledValue());
  const float uv[4][2] = {{0, 0}, {0, 1}, {u, 0}, {u, 1}};
  GridCorner c[4];
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& p = quad.corners[i].Value();
    c[i] = {p.x, p.y, p.z, uv[i][0], uv[i][1]};
  }
  mesh.Fill(c[0], c[1], c[2], c[3]);
}

// Without a scene context the effect keeps whatever matrices it last had; the textures and offsets
// are still set.
void DS_FireFX::SetFireTransforms(const DS_Frame& frame) {
  const float t = EffectTime();
  if (const SceneContext* context = SceneContext::Current()) {
    D3DXMATRIX world, worldViewProj, viewProj;
    context->MakeWorldMatrix(&world, frame.world);
    worldViewProj = world * context->View() * context->Projection();
    // ViewProj pairs the local view with the projection and leaves out the world matrix that
    // WorldViewProj includes.
    viewProj = context->LocalView() * context->Projection();
    effect->SetMatrix("WorldViewProj", &worldViewProj);
    effect->SetMatrix("ViewProj", &viewProj);
  }
  effect->SetTexture("Noise", noiseTexture.Get());
  effect->SetTexture("Pattern", patternTexture.Get());
  // The three noise layers scroll along v at different rates. At t = 10 their offsets are 13, 21
  // and 23.
  const float c11[2] = {0, 1.3f * t};
  const float c12[2] = {0, 2.1f * t};
  const float c13[2] = {0, 2.3f * t};
  effect->SetFloatArray("c11", c11, 2);
  effect->SetFloatArray("c12", c12, 2);
  effect->SetFloatArray("c13", c13, 2);
}

void DS_FireFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  // The timeline value v drives brightness by v squared: a brightness of 2 at v = 0.5 sends 0.5.
  const float v = TimelineValue();
  // Clip planes stay off until this guard leaves scope after the draw.
  const ClipPlanesOff clipPlanes;
  SetFireTransforms(mesh);
  const SceneFrame& frame = GetCurrentSceneFrame();
  // One target pixel in normalised units. A frame of width 0 gives 0 rather than infinity.
  const float bgScale[2] = {RatioOrZero(1.0f, static_cast<float>(frame.width)),
                            RatioOrZero(1.0f, static_cast<float>(frame.height))};
  effect->SetFloatArray("bg_scale_factor", bgScale, 2);
  const unsigned long heat = colour1.Value();
  const unsigned long base = colour2.Value();
  float k1[3], k2[3];
  // K1 holds colour2's red, green and blue, and K2 the step from them to colour1's, so K1 + K2
  // equals colour1.
  for (int i = 0; i < 3; ++i) {
    k1[i] = ColourChannel(base, 8 * i);
    k2[i] = ColourChannel(heat, 8 * i) - k1[i];
  }
  effect->SetFloatArray("ColorK1", k1, 3);
  effect->SetFloatArray("ColorK2", k2, 3);
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", renderer.GetTargetTexture());
  effect->SetFloat("Brightness", brightness.ScaledValue() * v * v);
  // Density runs from -1 at v = 0 up to the density value at v = 1. A density of 0.5 at v = 0.5
  // gives 0.5 * 1.5 - 1 = -0.25.
  effect->SetFloat("Density", v * (density.ScaledValue() + 1.0f) - 1.0f);
  // The technique is always "Main", whatever the mask mode, because the fire draws its own grid.
  effect->SetTechnique("Main");
  renderer.DrawIndexedPT(mesh, effect.Get());
}

// This path sets only what SetFireTransforms sets. Colours, brightness and density stay as
// ApplyParameters last left them in the effect.
void DS_FireFX::DrawAsEffect(DS_ABRender& renderer, const VertexMesh& target) {
  if (!effect) return;
  const ClipPlanesOff clipPlanes;
  SetFireTransforms(target);
  effect->SetTechnique("AsEffect");
  renderer.DrawPrimitivesPT(target, effect.Get());
}
