/*
 * Drives the water-ring light: the RippleSurface holds the waves, and this class turns the stored
 * parameters into surface values, keeps device buffers for the vertices and the strip, and draws
 * them. BuildSurface runs from RestoreDeviceObjects and again from SetRenderStates, each time
 * starting a fresh grid with one drop. After that, Advance drops at the set rate, steps the waves
 * and rewrites the vertices on every call. DrawWater lays the grid over the light's view using the
 * ortho_ bounds from SetViewRect and a world matrix built from the scene's transform, and
 * DrawSurface sends only the row pairs that can reach a pixel. In mode 1 the water goes over the
 * captured slide in Render; in any other mode it is drawn over a cleared target in
 * ClearAndDrawQuad.
 */
#include "effects/lights/water_ring_light.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "player/render/buffer_lock.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"
#include "player/textures/texture_helpers.h"

// The rotation turns the surface's x-z plane into the x-y plane, and its inverse is the view that
// SetRenderStates pairs with it; ortho_ stays the identity until SetViewRect finds a sized target.
DS_WaterRingLight::DS_WaterRingLight() {
  D3DXMatrixRotationX(&surfaceWorld_, -D3DX_PI / 2);
  D3DXMatrixInverse(&inverseWorld_, nullptr, &surfaceWorld_);
  D3DXMatrixIdentity(&ortho_);
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

// ---- the stored form ----------------------------------------------------------------------

bool DS_WaterRingLight::Save(DS_IOF_Archive& archive) {
  // Load reads in this same order: the six stored values, then drop rate, shade and shininess,
  // then the water mode, then the base's block.
  archive.WriteBlockHead(L"DS_WaterRingLight", kVersion);
  for (const auto* param :
       {&waveHeight, &surfaceExtent, &rowDensity, &dropStrength, &damping, &refractionDepth})
    archive->WriteUInt(param->Value());
  for (const auto* param : {&dropRate, &shade, &shininess}) archive->WriteUInt(param->Value());
  archive->WriteInt(waterMode.Value());
  return DS_2D_Light::Save(archive);
}

void DS_WaterRingLight::Load(DS_IOF_Archive& archive, int version) {
  // A version 1 block holds only the water mode, so every other parameter keeps its default.
  if (version >= 2) {
    for (auto* param : {&waveHeight, &surfaceExtent, &rowDensity, &dropStrength, &damping, &refractionDepth})
      ReadParamValue(archive, param->Value());
    LoadParam(archive, dropRate);
    LoadParam(archive, shade);
    LoadParam(archive, shininess);
  }
  ReadParamValue(archive, waterMode.Value());
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

// ---- the surface ----------------------------------------------------------------------------

void DS_WaterRingLight::BuildSurface() {
  // With the defaults, wave height 0 gives a height scale of 1, drop strength 50 gives 50 × 0.01 ×
  // 0.7 + 0.1 = 0.45, and refraction depth 20 gives 0.2.
  surface_.heightScale = RippleSurface::HeightScale(waveHeight.Value());
  surface_.dropStrength = RippleSurface::DropStrength(dropStrength.Value());
  surface_.damping = RippleSurface::Damping(damping.Value());
  surface_.refractionDepth = RippleSurface::RefractionDepth(refractionDepth.Value());
  // A surface extent of 0 makes the surface 1 unit high and 50 makes it 1.5; the grid is fitted to
  // the image's aspect.
  const float extent = 1.0f + static_cast<float>(surfaceExtent.Value()) * 0.01f;
  surface_.Build(RippleSurface::FitGrid(imageQuad.image.aspect, surfaceExtent.Value(), rowDensity.Value()),
                 extent);
  // The old strip is dropped first, so a strip sized for the previous grid is never drawn with the
  // new one; when no strip is created, DrawWater skips drawing.
  indices_.Reset();
  // The strip is written once; the vertices change every frame, into a buffer made again
  // in place.
  if (!CurrentDevice()) vertices_.Reset();
  if (CurrentDevice() &&
      vertices_.Make(surface_.VertexCount() * sizeof(DX_V::PNCT), DX_V::PNCT::kFVF,
                     BufferWrites::kRewritten) &&
      SUCCEEDED(CreateManagedIndexBuffer(indices_, surface_.IndexCount() * sizeof(uint16_t))))
    WriteLocked<uint16_t>(indices_.Get(), [&](uint16_t* out) { surface_.WriteIndices(out); });
  // Each new grid starts with one drop, whose rings show once Step moves the pushed velocities
  // into the heights; the vertices are written at once so the buffer matches the new grid.
  surface_.Drop();
  WriteSurfaceVertices();
}

void DS_WaterRingLight::WriteSurfaceVertices() {
  // Rewrites the whole vertex buffer from the current heights, with the refraction seen from eye_.
  vertices_.Write<DX_V::PNCT>(surface_.VertexCount() * sizeof(DX_V::PNCT),
                              [&](DX_V::PNCT* out) { surface_.WriteVertices(out, eye_); });
}

void DS_WaterRingLight::Advance(float time) {
  DS_2D_Light::Advance(time);
  // When time goes backwards, the interval restarts from the new time instead of waiting for the
  // clock to pass the old drop.
  if (lastDrop_ > time) lastDrop_ = time;
  // A rate of 0 makes the interval infinite: no further drop.
  if (time - lastDrop_ > 1.0f / dropRate.ScaledValue()) {
    surface_.Drop();
    lastDrop_ = time;
  }
  // The waves step once per call, not per unit of time, so their speed follows how often Advance
  // is called.
  surface_.Step();
  WriteSurfaceVertices();
}

// ---- device states --------------------------------------------------------------------------

void DS_WaterRingLight::SetMaterial() const {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  // Value-initialised, so every member except the diffuse colour and the power stays zero.
  D3DMATERIAL9 material{};
  const float grey = shade.ScaledValue();
  material.Diffuse = {grey, grey, grey, 1.0f};
  material.Power = shininess.ScaledValue();
  d->SetMaterial(&material);
}

void DS_WaterRingLight::SetLighting(bool on) {
  // Lighting and specular are switched together; without a device nothing changes.
  if (IDirect3DDevice9* d = CurrentDevice()) {
    d->SetRenderState(D3DRS_LIGHTING, on);
    d->SetRenderState(D3DRS_SPECULARENABLE, on);
  }
}

void DS_WaterRingLight::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  // Builds the shared refraction table here, before any frame, instead of on the first
  // WriteVertices.
  RippleSurface::RefractionTable();
  // The eye sits 120 units along the surface's height axis above its centre; every vertex's
  // refraction is taken from it.
  eye_ = D3DXVECTOR3(0.0f, 120.0f, 0.0f);
  BuildSurface();
  SetMaterial();
}

void DS_WaterRingLight::SetRenderStates() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  // With blending on, each vertex's alpha byte from the refraction table weighs the water against
  // what is already drawn.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = lightColour_;
  // Light 0 shades the surface and adds highlights only once SetLighting(true) turns lighting on
  // in the draw calls; here lighting is left off.
  light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = lightDirection_;
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  SetMaterial();
  d->SetFVF(D3DFVF_XYZ);
  d->SetTransform(D3DTS_VIEW, &inverseWorld_);
  d->SetTransform(D3DTS_WORLD, &surfaceWorld_);
  SetLighting(false);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  // Stage 0 takes its colour from the texture alone and stage 1 ends the cascade; alpha stays
  // disabled until DrawWater turns it on.
  for (DWORD stage = 0; stage < 2; ++stage) {
    d->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1})
      d->SetTextureStageState(stage, arg, D3DTA_TEXTURE);
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2})
      d->SetTextureStageState(stage, arg, D3DTA_CURRENT);
    d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
  }
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Mirror addressing reflects refracted texture coordinates outside 0 to 1 instead of wrapping
  // them to the opposite edge.
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  // The grid is rebuilt here too, which restarts the waves, and the bounds follow the current
  // target; the base's states come last, so any it sets override the ones above.
  BuildSurface();
  SetViewRect(viewRect);
  DS_2D_Light::SetRenderStates();
}

void DS_WaterRingLight::ReleaseDeviceObjects() {
  DS_2D_Light::ReleaseDeviceObjects();
  // The buffers belong to the device; BuildSurface makes them again.
  vertices_.Reset();
  indices_.Reset();
}

void DS_WaterRingLight::SetViewRect(const QuadCorners& corners) {
  DS_2D_Light::SetViewRect(corners);
  const SceneContext* context = SceneContext::Current();
  const D3DSURFACE_DESC target = GetRenderTargetDesc();
  // Without a scene or a sized target, ortho_ keeps its last bounds.
  if (!context || target.Width == 0 || target.Height == 0) return;
  // The scene's width maps onto the surface's width and its shown height onto the
  // surface's height (see DrawWater, whose chain scales x but not the rows).
  const float ws = surface_.Width(), hs = surface_.Height();
  // Example: an 800-pixel target over an 800-wide scene gives right = 1, so x spans −15 to 15 and
  // the 30-unit surface fills the width; a 1600-pixel target gives 2 and a span of −15 to 45, the
  // surface filling the scene's left half.
  const float right = FiniteOrZero(static_cast<float>(target.Width) / context->SceneWidth());
  const float bottom =
      FiniteOrZero(static_cast<float>(target.Height) / (context->View()._22 * context->SceneHeight()));
  // A ratio at or below zero leaves the bounds unchanged.
  if (right <= 0.0f || bottom <= 0.0f) return;
  // Top is y 0 and bottom is hs × bottom, so y grows down the screen in the same direction as the
  // rows.
  D3DXMatrixOrthoOffCenterRH(&ortho_, -ws * 0.5f, -ws * 0.5f + ws * right, hs * bottom, 0.0f, -1000.0f,
                             1000.0f);
}

// ---- drawing --------------------------------------------------------------------------------

void DS_WaterRingLight::DrawWater(IDirect3DTexture9* texture) {
  IDirect3DDevice9* d = CurrentDevice();
  const SceneContext* context = SceneContext::Current();
  if (!d || !context) return;
  // User clip planes are off while the water draws, and the caller's setting is put back at the
  // end.
  DWORD clipping = 0;
  d->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipping);
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // The bounds are refreshed so they match the target as it is now.
  SetViewRect(viewRect);
  // Unlike SetRenderStates, stage 0 here takes both colour and alpha from the texture.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

  D3DXMATRIX m;
  context->MakeWorldMatrix(&m, surfaceWorld_);
  D3DXMatrixMultiply(&m, &m, &context->View());
  // The rows of the rotated surface scale with row 3 (row 2 is near 0 there).
  const float tx = FiniteOrZero(m._41 / m._11 / static_cast<float>(GetWidth()));
  const float ty = FiniteOrZero(m._42 / m._32 / static_cast<float>(GetHeight()));
  // With the translation cleared, m keeps only its rotation and scale, and the offset reaches the
  // grid through t1 instead.
  m._41 = m._42 = 0.0f;
  const float ws = surface_.Width(), hs = surface_.Height();
  D3DXMATRIX t1, t2, world;
  D3DXMatrixTranslation(&t1, ws * 0.5f + ws * tx, 0.0f, hs * 0.5f + hs * ty);
  D3DXMatrixTranslation(&t2, -ws * 0.5f, hs * 0.5f, 0.0f);
  // Applied to a vertex from t1 through to t2; the view (surfaceWorld_) and ortho_ then place the
  // result on the target.
  world = t1 * inverseWorld_ * m * t2;
  d->SetTransform(D3DTS_PROJECTION, &ortho_);
  d->SetTransform(D3DTS_VIEW, &surfaceWorld_);
  d->SetTransform(D3DTS_WORLD, &world);

  d->SetTexture(0, texture);
  if (vertices_ && indices_) {
    d->SetFVF(DX_V::PNCT::kFVF);
    d->SetStreamSource(0, vertices_.Get(), 0, sizeof(DX_V::PNCT));
    d->SetIndices(indices_.Get());
    // The same world × view × projection product the device uses, so the coverage test sees the
    // rows where they land.
    DrawSurface(d, world * surfaceWorld_ * ortho_);
  }
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, clipping);
}

void DS_WaterRingLight::DrawSurface(IDirect3DDevice9* d, const D3DXMATRIX& transform) {
  D3DVIEWPORT9 viewport{};
  d->GetViewport(&viewport);
  const UINT w = static_cast<UINT>(surface_.GridWidth());
  // A run's strip begins at an even index, so its triangles keep the corner order they
  // have in the whole strip; the two at each turn have no area.
  surface_.ForEachCoveringRun(transform, viewport, [&](int first, int last) {
    const UINT pairs = static_cast<UINT>(last - first + 1);
    // Example with w = 4 and a run of pairs 1 to 2: 12 vertices from vertex 4 (rows 1 to 3), and
    // the strip from index 8 with 16 indices, which make 2 × 4 × 2 − 2 = 14 triangles.
    d->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(first) * w, (pairs + 1) * w,
                            2 * w * static_cast<UINT>(first), 2 * w * pairs - 2);
  });
}

void DS_WaterRingLight::ClearAndDrawQuad() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  SetLighting(true);
  // Any mode other than 1 replaces the light's picture with the water, drawn over an opaque black
  // target and textured with the light's own image.
  if (waterMode.Value() != 1) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawWater(imageQuad.drawTexture.Get());
  } else {
    // Mode 1 draws the plain picture unlit here; the water comes later, in Render, over the
    // capture.
    SetLighting(false);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    DS_2D_Light::ClearAndDrawQuad();
  }
  // Whatever the branch, lighting is off again for the draws that follow.
  SetLighting(false);
}

void DS_WaterRingLight::Render() {
  // Without a capture pair nothing was drawn off-screen: the target stays as drawn.
  if (waterMode.Value() == 1) {
    // PopTarget(true) hands back the capture of the slide with its objects drawn; the water goes
    // over it before the base's Render.
    if (IDirect3DTexture9* picture = PopTarget(true)) {
      SetLighting(true);
      DrawWater(picture);
      SetLighting(false);
    }
  }
  DS_2D_Light::Render();
}
