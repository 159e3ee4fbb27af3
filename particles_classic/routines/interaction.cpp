#include "particles_classic/routines/interaction.h"

#include "particles_classic/particle/classic_particle.h"

bool IPR_InteractionRoutine::Apply(float step, ClassicParticle& p) {
  if (!condition || !condition->Test(step, p) || !action) return true;
  // Holderless: a holder made and dropped here, in the middle of a dying particle's own
  // frees, would leave the storage's blocks out of step with the particles that use them.
  DS_SafePtr<ClassicParticle> other = DS_SafePtr<ClassicParticle>::None();
  return action->Perform(p, other);
}

bool PRC_OR::Test(float step, ClassicParticle& p) {
  for (const DS_SafePtr<RoutineCondition>& member : conditions) {
    if (member && member->Test(step, p)) return true;
  }
  return false;
}

PRC_CrossLine::PRC_CrossLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    : a(from.y - to.y), b(to.x - from.x), c(to.y * from.x - from.y * to.x) {}

bool PRC_CrossLine::Test(float step, ClassicParticle& p) {
  const D3DXVECTOR3 q = p.position + p.direction * p.factors[4] + p.normal * p.factors[5];
  return a * q.x + b * q.y + c < 0;
}

PRC_CrossQuad::PRC_CrossQuad(const MediaQuad& quad) {
  const D3DXVECTOR3& c0 = quad.corners[0].Value();
  const D3DXVECTOR3& c1 = quad.corners[1].Value();
  const D3DXVECTOR3& c2 = quad.corners[2].Value();
  const D3DXVECTOR3& c3 = quad.corners[3].Value();
  Add(DS_SafePtr<RoutineCondition>(new PRC_CrossLine(c0, c2)));
  Add(DS_SafePtr<RoutineCondition>(new PRC_CrossLine(c2, c3)));
  Add(DS_SafePtr<RoutineCondition>(new PRC_CrossLine(c3, c1)));
  Add(DS_SafePtr<RoutineCondition>(new PRC_CrossLine(c1, c0)));
}
