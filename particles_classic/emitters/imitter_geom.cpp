/*
 * Implements the particle start shapes: each CreateParticles gives MakeBatch a lambda that writes
 * one start per call and makes its own random draws for each particle. The starts land in a
 * per-thread scratch array before any set-up runs.
 */
#include "particles_classic/emitters/imitter_geom.h"

#include <vector>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "player/render/scene_context.h"

D3DXVECTOR3* QXI_ImetterGeom::ScratchStarts() {
  // The array is sized once per thread to the per-call limit, and MakeBatch's clamp keeps every
  // call within it.
  thread_local std::vector<D3DXVECTOR3> starts(kMaxParticlesPerCall);
  return starts.data();
}

ParticleList QXI_PointImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  return MakeBatch(
      n, [this](D3DXVECTOR3& start) { start = point.Value(); }, setUp);
}

void QXI_PointImitter::CenterOnScreen() {
  const SceneContext* context = SceneContext::Current();
  if (!context) return;
  // Half the scene's width and height, at depth 0; the undo control is notified after the value is
  // written.
  point.Value() = D3DXVECTOR3(context->SceneWidth() * 0.5f, context->SceneHeight() * 0.5f, 0);
  point.UndoControl().OnParamChanged(nullptr);
}

ParticleList QXI_CircleImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  return MakeBatch(
      n,
      [this](D3DXVECTOR3& start) {
        // Example: a diameter of 100 draws a distance from 0 to 50 pixels from the point.
        const float distance = RandomInRange(0, diameter * 0.5f);
        D3DXVECTOR3 offset;
        RandomVectorInAngleRange(&offset, distance, 0, 360);
        start = point.Value() + offset;
      },
      setUp);
}

ParticleList QXI_SectorImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  return MakeBatch(
      n,
      [this](D3DXVECTOR3& start) {
        const float distance = RandomInRange(0, static_cast<float>(radius.Value()));
        const float centre = static_cast<float>(direction.Value());
        // Example: direction 90 with width 60 draws angles from 60 to 120 degrees.
        const float half = static_cast<float>(width.Value()) / 2;
        D3DXVECTOR3 offset;
        RandomVectorInAngleRange(&offset, distance, centre - half, centre + half);
        start = point.Value() + offset;
      },
      setUp);
}

ParticleList QXI_RectImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  return MakeBatch(
      n,
      [this](D3DXVECTOR3& start) {
        const D3DXVECTOR3& c0 = quad.corners[0].Value();
        const D3DXVECTOR3& c3 = quad.corners[3].Value();
        // Corners 0 and 3 bound the range on each axis; y is drawn before x, which fixes the order
        // of the random draws.
        start.y = RandomInRange(c0.y, c3.y);
        start.x = RandomInRange(c0.x, c3.x);
        start.z = 0;
      },
      setUp);
}
