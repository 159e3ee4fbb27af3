#include "particles_nodes/particle.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"

PtclSysParticle::PtclSysParticle() : ParticleFloats() {
  size = 1;
  alpha = 1;
  lifeFraction = 0;
  age = 0;
  seeds[2] = RandomInRange(0, 1);  // seed 8 (alpha) is drawn first
  seeds[1] = RandomInRange(0, 1);  // then seed 7 (size)
  ResetFrameState();
  position = velocity = acceleration = D3DXVECTOR3(0, 0, 0);
  direction = D3DXVECTOR3(0, 1, 0);
  D3DXMatrixIdentity(&world);
  birthMatrix = world;
}

PtclSysParticle::PtclSysParticle(const D3DXVECTOR3& startPosition) : PtclSysParticle() {
  position = startPosition;
}

void PtclSysParticle::ResetFrameState() {
  size = 1;
  alpha = 1;
  offset = D3DXVECTOR2(0, 0);
  D3DXMatrixIdentity(&rotation);
  D3DXMatrixIdentity(&localMatrix);
}

void PtclSysParticle::ResetTransforms() {
  // Indexed: a reset may append (a motion-law effect attaches its law's transform), and
  // what it appends is reset in turn.
  for (size_t i = 0; i < transforms.size(); ++i) {
    QXI_PtclTransform* transform = transforms[i].Get();
    transform->Reset(*this);
    transform->Apply(0, *this);
  }
}

bool PtclSysParticle::Update(float dt) {
  if (parent && parent->IsDead() && (flags & kDiesWithParent)) {
    flags |= kDead;
    return false;
  }
  ResetFrameState();
  acceleration = D3DXVECTOR3(0, 0, 0);
  displacement = D3DXVECTOR3(0, 0, 0);
  age += dt;
  flags &= ~kWantsBackground;
  // Indexed: a transform may append to the list it runs from.
  for (size_t i = 0; i < transforms.size(); ++i) {
    DS_SafePtr<QXI_PtclTransform>& transform = transforms[i];
    if (!transform->Apply(dt, *this)) flags |= kDead;
  }
  const float length = std::sqrt(D3DXVec3Dot(&velocity, &velocity));
  direction = length > 0 ? velocity / length : D3DXVECTOR3(0, 1, 0);
  MatrixScalingAboutPoint(&world, GetWorldPosition(), size, size, size);
  ComposeParentMatrix();
  return !IsDead();
}

void PtclSysParticle::ComposeParentMatrix() {
  if (!parent) return;
  if (flags & kAttached) {
    MatrixMultiplyPlain(&world, world, parent->world);
    return;
  }
  float sizes = 1;
  for (const PtclSysParticle* p = parent.Get(); p; p = p->parent.Get()) sizes *= p->size;
  D3DXMATRIX inherited;
  MatrixScalingAboutPoint(&inherited, GetWorldPosition(), sizes, sizes, sizes);
  MatrixMultiplyPlain(&world, world, inherited);
}

D3DXVECTOR3 PtclSysParticle::GetWorldPosition() const {
  D3DXVECTOR3 base = position;
  if ((flags & kAttached) && parent) base += parent->GetWorldPosition();
  return D3DXVECTOR3(base.x + offset.x * direction.x - offset.y * direction.y,
                     base.y + offset.y * direction.x + offset.x * direction.y, base.z);
}

D3DXMATRIX PtclSysParticle::GetModelMatrix() const {
  D3DXMATRIX m = GetOwnModelMatrix();
  if (parent) MatrixMultiplyPlain(&m, m, parent->GetModelMatrix());
  return m;
}

D3DXMATRIX PtclSysParticle::GetOwnModelMatrix() const {
  // size x local x rotation x translation, written out: the scaling multiplies the first
  // three rows of the local matrix, the translation adds to each column j < 3 the row's
  // fourth entry times the offset.
  D3DXMATRIX m = localMatrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] *= size;
  MatrixMultiplyPlain(&m, m, rotation);
  const D3DXVECTOR3 at = position + displacement;
  for (int i = 0; i < 4; ++i) {
    m.m[i][0] += m.m[i][3] * at.x;
    m.m[i][1] += m.m[i][3] * at.y;
    m.m[i][2] += m.m[i][3] * at.z;
  }
  return m;
}

D3DXVECTOR3 PtclSysParticle::GetModelOrigin() const {
  const D3DXVECTOR3 zero(0, 0, 0);
  const D3DXMATRIX m = GetModelMatrix();
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &zero, &m);
  return out;
}

D3DXVECTOR3 PtclSysParticle::GetWorldVelocity() const {
  return parent ? velocity + parent->GetWorldVelocity() : velocity;
}

float PtclSysParticle::GetWorldValue(int k) const {
  return parent ? Value(k) * parent->GetWorldValue(k) : Value(k);
}
