/*
 * Writes the leaf's particles as textured quads. Each quad starts as a centred rectangle and
 * passes through a pivot shift, a stretch along a rotated axis, and the particle's local matrix.
 * It is then offset by the particle's world position and transformed by its world matrix. The u
 * and v coordinates come from the style's flips and scales and are then mapped into the particle's
 * atlas cell.
 */
#include "particles_classic/tree/leaf_quads.h"

#include <cstdlib>
#include <utility>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"

namespace {

// The matrix before the particle's own: pivot, then the stretch along the direction.
D3DXMATRIX QuadMatrix(const LeafQuadStyle& style, float height, float stretch) {
  D3DXMATRIX pivot, scaling, inverse = style.direction;
  D3DXMatrixTranslation(&pivot, -style.width * style.pivotX, -height * style.pivotY, -0.0f);
  D3DXMatrixScaling(&scaling, stretch, 1, 1);
  // A rotation about z is undone by its transpose.
  std::swap(inverse._12, inverse._21);
  // Rotates into the stretch axis, scales x, and rotates back, so the stretch acts along
  // `direction` instead of along x.
  return pivot * style.direction * scaling * inverse;
}

}  // namespace

void WriteLeafQuads(DX_V::PCT* out, const ParticleList& particles, size_t count, const LeafQuadStyle& style) {
  const float w = style.width;
  const float h = style.aspect * w;
  // v runs from vScale at the top corners to 0 at the bottom corners, before any flip.
  float ua = 0, ub = style.uScale, va = style.vScale, vb = 0;
  if (style.flipU) std::swap(ua, ub);
  if (style.flipV) std::swap(va, vb);
  // The corners are ordered top-left, bottom-left, top-right, bottom-right, which matches the two
  // triangles (0, 1, 2) and (2, 1, 3).
  const D3DXVECTOR3 corners[4] = {
      {-w / 2, h / 2, 0}, {-w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}};
  const float us[4] = {ua, ua, ub, ub};
  const float vs[4] = {va, vb, va, vb};

  for (size_t i = 0; i < count; ++i) {
    const PtclSysParticle& p = *particles[i];
    // This random number is the spread sample for the stretch graph. It is drawn even when there
    // is no stretch param.
    const float r = static_cast<float>(std::rand()) / 32767.0f;
    const float s = style.stretch ? style.stretch->ValueAt(p.lifeFraction, r) : 1.0f;
    D3DXMATRIX m;
    MatrixMultiplyPlain(&m, QuadMatrix(style, h, s), p.localMatrix);
    const D3DXVECTOR3 at = p.GetWorldPosition();

    float alpha = static_cast<float>(style.alpha) * p.alpha;
    // Includes the parent's world alpha, so fading a parent fades its leaves.
    if (p.parent) alpha *= p.parent->GetWorldAlpha();
    const D3DCOLOR colour = (SaturatedByte(alpha) << 24) | (SaturatedByte(p.colour.x) << 16) |
                            (SaturatedByte(p.colour.y) << 8) | SaturatedByte(p.colour.z);
    for (int k = 0; k < 4; ++k) {
      D3DXVECTOR3 corner;
      Vec3TransformCoordPlain(&corner, corners[k], m);
      corner += at;
      Vec3TransformCoordPlain(&corner, corner, p.world);
      DX_V::PCT& v = out[4 * i + k];
      v.x = corner.x;
      v.y = corner.y;
      v.z = corner.z;
      v.colour = colour;
      // texCell[0] and [1] scale the coordinates into one atlas cell, and [2] and [3] give that
      // cell's origin.
      v.u = us[k] * p.texCell[0] + p.texCell[2];
      v.v = vs[k] * p.texCell[1] + p.texCell[3];
    }
  }
}
