#pragma once
#include <d3dx9math.h>

#include "core/params/area_params.h"
#include "particles_classic/routines/inner_routine.h"

// Conditions and actions, and the routine that runs an action when its condition holds.

// When the condition holds, performs the action (with no second particle) and answers for
// it; otherwise true.
class IPR_InteractionRoutine : public InnerParticleRoutine {
 public:
  bool Apply(float step, ClassicParticle& p) override;
  // Each takes ownership of a newly made object.
  void SetCondition(RoutineCondition* newCondition) {
    condition = DS_SafePtr<RoutineCondition>(newCondition);
  }
  void SetAction(RoutineAction* newAction) { action = DS_SafePtr<RoutineAction>(newAction); }

  DS_SafePtr<RoutineCondition> condition;
  DS_SafePtr<RoutineAction> action;
};

// True at the first member that is true; false when none is, or there are none.
class PRC_OR : public RoutineCondition {
 public:
  bool Test(float step, ClassicParticle& p) override;
  void Add(const DS_SafePtr<RoutineCondition>& member) { conditions.push_back(member); }

  PooledList<DS_SafePtr<RoutineCondition>> conditions;
};

// True when the particle's test point (its position moved by factors[4] along its
// direction and factors[5] along its normal) lies on the negative side of the line
// a x + b y + c = 0.
class PRC_CrossLine : public RoutineCondition {
 public:
  PRC_CrossLine(float a, float b, float c) : a(a), b(b), c(c) {}
  // The line through `from` towards `to`: a x + b y + c is the cross product
  // (to - from) x (X - from).
  PRC_CrossLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
  bool Test(float step, ClassicParticle& p) override;

  float a;
  float b;
  float c;
};

// True when the test point is outside the quad: one line per edge, c0->c2, c2->c3,
// c3->c1, c1->c0, with the interior on the positive side of each.
class PRC_CrossQuad : public PRC_OR {
 public:
  explicit PRC_CrossQuad(const MediaQuad& quad);
};

class PRA_Die : public RoutineAction {
 public:
  bool Perform(ClassicParticle& p, DS_SafePtr<ClassicParticle>& other) override { return false; }
};
