/*
 * Bases for effects placed by an angle, a centre or an axis. Each saves a named block before
 * DS_FX_Constructor's block and loads in the same order. The direction base binds UpdateDirection
 * to the angle, both on construction and on copy, and turns the angle in degrees into a unit
 * vector by rotating (1, 0). The centre and line bases divide scene pixels by the scene context's
 * size. The line base then derives two line equations through the centre, and SetLineParameters
 * hands them to the shader together with unit screen directions.
 */
#include "effects/shaders/geometric_bases.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "player/render/scene_context.h"

namespace {

// Returns (0, 0) when no scene context is current, which RatioOrZero then turns into zero
// fractions.
D3DXVECTOR2 SceneSize() {
  const SceneContext* context = SceneContext::Current();
  return context ? D3DXVECTOR2(context->SceneWidth(), context->SceneHeight()) : D3DXVECTOR2(0, 0);
}

void WriteVector(DS_IOF_Archive& archive, const D3DXVECTOR3& v) {
  archive->WriteFloat(v.x);
  archive->WriteFloat(v.y);
  archive->WriteFloat(v.z);
}

void ReadVector(DS_IOF_Archive& archive, D3DXVECTOR3& v) {
  archive->ReadFloat(v.x);
  archive->ReadFloat(v.y);
  archive->ReadFloat(v.z);
}

// The line through a and b, (a.y - b.y, b.x - a.x, b.y a.x - b.x a.y), divided by the
// length of its normal when `scale`; a line of no length stays 0.
D3DXVECTOR3 LineThrough(const D3DXVECTOR2& a, const D3DXVECTOR2& b, bool scale) {
  // For example, a = (0, 0) and b = (1, 0) give (0, 1, 0), which is the line y = 0.
  D3DXVECTOR3 line(a.y - b.y, b.x - a.x, b.y * a.x - b.x * a.y);
  const float length = std::sqrt(line.x * line.x + line.y * line.y);
  if (scale && length > 0.0f) line /= length;
  return line;
}

// (x, y) divided by its length; 0 when it has none.
D3DXVECTOR2 Unit(float x, float y) {
  const float length = std::sqrt(x * x + y * y);
  return length > 0.0f ? D3DXVECTOR2(x / length, y / length) : D3DXVECTOR2(0, 0);
}

}  // namespace

// ---- direction ----------------------------------------------------------------------------

DS_DirectionBased::DS_DirectionBased() {
  // Binds first and then computes once, so direction matches the starting angle before any change.
  bindings.Bind(&DS_DirectionBased::UpdateDirection, &angle);
  UpdateDirection();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), amount(other.amount), angle(other.angle) {
  // The copy's bindings come from their default initialiser with the new this, so the binding is
  // made afresh here. The direction is recomputed rather than copied.
  bindings.Bind(&DS_DirectionBased::UpdateDirection, &angle);
  UpdateDirection();
}

void DS_DirectionBased::UpdateDirection() {
  D3DXMATRIX m;
  // Rotates (1, 0) by 360 minus angle degrees. For example, angle 90 becomes a 270-degree turn,
  // giving about (0, -1, 0, 0), which is up the screen.
  D3DXMatrixRotationZ(&m, (360.0f - static_cast<float>(angle.Value())) * 3.1415927f / 180.0f);
  const D3DXVECTOR4 right(1, 0, 0, 0);
  D3DXVec4Transform(&direction, &right, &m);
}

bool DS_DirectionBased::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_DirectionBased", kVersion);
  SaveParam(archive, amount);
  WriteParamValue(archive, angle.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_DirectionBased::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, amount);
  ReadParamValue(archive, angle.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

// ---- centre -------------------------------------------------------------------------------

bool DS_CentralBased::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_CentralBased", kVersion);
  WriteVector(archive, centre.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_CentralBased::Load(DS_IOF_Archive& archive, int /*version*/) {
  ReadVector(archive, centre.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

D3DXVECTOR2 DS_CentralBased::NormalisedCentre() const {
  const D3DXVECTOR2 size = SceneSize();
  return {RatioOrZero(centre.Value().x, size.x), RatioOrZero(centre.Value().y, size.y)};
}

void DS_CentralBased::SetCentre() {
  const D3DXVECTOR2 c = NormalisedCentre();
  effect->SetFloatArray("Center", c, 2);
}

// ---- line ---------------------------------------------------------------------------------

bool DS_LineBased::Save(DS_IOF_Archive& archive) {
  // The centre is written here and not through DS_CentralBased::Save, so no centre block ever
  // appears in the file.
  archive.WriteBlockHead(L"DS_LineBased", kVersion);
  WriteParamValue(archive, axis.Value());
  WriteVector(archive, centre.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_LineBased::ReadLineBlock(DS_IOF_Archive& archive) {
  // Discards this block's own version, which comes first.
  archive.ReadParentVersion();
  ReadParamValue(archive, axis.Value());
  // Refreshes the axis after its raw value changes, before UnitX and UnitY are read.
  axis.Update();
  ReadVector(archive, centre.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_LineBased::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_CentralBased::AcquireEffect(mask);
  // Recomputes the lines from the loaded centre and axis once the base has its effect.
  UpdateLines();
}

void DS_LineBased::ComputeLines(bool scaleT) {
  const D3DXVECTOR2 size = SceneSize();
  const D3DXVECTOR3& o = centre.Value();
  const D3DXVECTOR4& ux = axis.UnitX();
  const D3DXVECTOR4& uy = axis.UnitY();
  const D3DXVECTOR2 c(RatioOrZero(o.x, size.x), RatioOrZero(o.y, size.y));
  // Points one unit along each axis from the centre, with the axis y subtracted, all as scene
  // fractions. For example, on an 800 x 600 scene with centre (400, 300) and UnitX (1, 0), c =
  // (0.5, 0.5) and p = (0.50125, 0.5), so lineN comes out as (0, 1, -0.5).
  const D3DXVECTOR2 p(RatioOrZero(o.x + ux.x, size.x), RatioOrZero(o.y - ux.y, size.y));
  const D3DXVECTOR2 q(RatioOrZero(o.x + uy.x, size.x), RatioOrZero(o.y - uy.y, size.y));
  lineN = LineThrough(c, p, true);
  lineT = LineThrough(c, q, scaleT);
}

void DS_LineBased::UpdateLines() { ComputeLines(true); }

void DS_LineBased::UpdateLinesUnscaledT() { ComputeLines(false); }

void DS_LineBased::SetLineParameters(DS_ABRender& renderer) {
  BindCommonParameters(renderer);
  SetCentre();
  effect->SetFloatArray("Ln", lineN, 3);
  effect->SetFloatArray("Lt", lineT, 3);
  const D3DXVECTOR2 size = SceneSize();
  const D3DXVECTOR4& ux = axis.UnitX();
  const D3DXVECTOR4& uy = axis.UnitY();
  // The axis units become scene fractions with y negated and are then renormalised, so on a scene
  // that is not square their angle differs from the raw axis. A scene of size 0 gives (0, 0).
  const D3DXVECTOR2 t = Unit(RatioOrZero(uy.x, size.x), -RatioOrZero(uy.y, size.y));
  const D3DXVECTOR2 n = Unit(RatioOrZero(ux.x, size.x), -RatioOrZero(ux.y, size.y));
  effect->SetFloatArray("t", t, 2);
  effect->SetFloatArray("n", n, 2);
}
