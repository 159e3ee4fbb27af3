/*
 * Tests PtclSysParticle. It covers the particle's default state and what Update does: resetting
 * per-frame fields, running attached transforms, and deriving direction and world matrix. It also
 * checks how the world queries and the model matrix combine a particle with its parent chain.
 * AttachTransform adds transforms. CountingTransform counts its Apply calls into an int and
 * answers the bool it was given, which lets a test make a particle live or die. D3DX treats points
 * as row vectors, so a matrix product applies left to right.
 */
#include "particles_nodes/particle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "counting_transform.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

// A heap particle held by DS_SafePtr, so it can serve as a parent that children reference through
// their parent field.
DS_SafePtr<PtclSysParticle> Make(const D3DXVECTOR3& at) {
  return DS_SafePtr<PtclSysParticle>(new PtclSysParticle(at));
}

// Where `m` takes `point`.
D3DXVECTOR3 Placed(const D3DXMATRIX& m, const D3DXVECTOR3& point) {
  D3DXVECTOR3 out;
  // TransformCoord applies the translation row and divides by w, so the result is a placed point
  // rather than a turned direction.
  D3DXVec3TransformCoord(&out, &point, &m);
  return out;
}

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

// The constructor makes two random draws, storing the first in slot 8 and the second in slot 7.
// Slot 6 stays 0.
TEST(ParticleTest, FreshParticleHasTheDefaultsAndDrawsSeedEightBeforeSeven) {
  std::srand(8);
  const float first = std::rand() / 32767.0f;
  const float second = std::rand() / 32767.0f;
  std::srand(8);
  PtclSysParticle p(D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(p.Value(8), first);
  EXPECT_EQ(p.Value(7), second);
  EXPECT_EQ(p.Value(6), 0);
  EXPECT_EQ(p.size, 1);
  EXPECT_EQ(p.alpha, 1);
  EXPECT_EQ(p.lifeFraction, 0);
  EXPECT_EQ(p.age, 0);
  ExpectVector(p.position, 1, 2, 3);
  ExpectVector(p.direction, 0, 1, 0);
  ExpectVector(p.colour, 1, 1, 1);
  EXPECT_EQ(p.Value(12), 1);  // the position is float 12
  const float texCell[] = {1, 1, 0, 0};
  const float lineValues[] = {1, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.texCell[i], texCell[i]);
    EXPECT_EQ(p.lineValues[i], lineValues[i]);
  }
  EXPECT_EQ(p.flags, 0u);
  EXPECT_FALSE(p.parent);
}

// Direction is the normalised velocity, falling back to (0, 1, 0) at rest. For example (3, 4, 0)
// has length 5 and gives (0.6, 0.8, 0). With no transforms and no parent, the world matrix stays
// identity, and a step of zero leaves age at 0.
TEST(ParticleTest, UpdateDerivesDirectionAndWorld) {
  struct Case {
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 direction;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}},
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -2}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    PtclSysParticle p(D3DXVECTOR3(5, 6, 0));
    p.velocity = c.velocity;
    EXPECT_TRUE(p.Update(0));
    EXPECT_EQ(p.age, 0);
    ExpectVector(p.position, 5, 6, 0);
    ExpectVector(p.direction, c.direction.x, c.direction.y, c.direction.z);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(p.world, identity);
  }
}

// Update puts every per-frame output back to its default before the transforms run, so a value
// left over from the last frame does not carry into this one.
TEST(ParticleTest, UpdateStartsEachFrameFromTheDefaults) {
  PtclSysParticle p;
  p.size = 3;
  p.alpha = 0.5f;
  p.offset = D3DXVECTOR2(1, 2);
  D3DXMatrixRotationZ(&p.rotation, 1);
  D3DXMatrixScaling(&p.localMatrix, 2, 2, 2);
  p.acceleration = D3DXVECTOR3(4, 5, 6);
  p.displacement = D3DXVECTOR3(7, 8, 9);
  p.lifeFraction = 0.25f;
  p.Update(0.5f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(p.size, 1);
  EXPECT_EQ(p.alpha, 1);
  EXPECT_EQ(p.offset, D3DXVECTOR2(0, 0));
  EXPECT_EQ(p.rotation, identity);
  EXPECT_EQ(p.localMatrix, identity);
  ExpectVector(p.acceleration, 0, 0, 0);
  ExpectVector(p.displacement, 0, 0, 0);
  EXPECT_EQ(p.lifeFraction, 0.25f);  // kept: a transform advances it
}

// A false answer does not stop the loop. The second transform still runs, the particle is marked
// dead, and age still advances by the step.
TEST(ParticleTest, EveryTransformRunsAfterOneAnswersFalse) {
  PtclSysParticle p;
  int calls = 0;
  AttachTransform<CountingTransform>(p, false, calls);
  AttachTransform<CountingTransform>(p, true, calls);
  EXPECT_FALSE(p.Update(0.1f));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(p.IsDead());
  EXPECT_FLOAT_EQ(p.age, 0.1f);
}

// With kDiesWithParent set, a dead parent ends the child before any transform runs: Update answers
// false, no Apply call is made, and age is not advanced. Without the flag the child updates
// normally. In both cases the parent link is kept.
TEST(ParticleTest, DeadParentEndsOnlyChildrenThatDieWithIt) {
  for (const bool diesWithParent : {true, false}) {
    auto parent = Make(D3DXVECTOR3(0, 0, 0));
    parent->flags |= PtclSysParticle::kDead;
    PtclSysParticle child;
    if (diesWithParent) child.flags |= PtclSysParticle::kDiesWithParent;
    child.parent = parent;
    int calls = 0;
    AttachTransform<CountingTransform>(child, true, calls);
    EXPECT_EQ(child.Update(0.5f), !diesWithParent);
    EXPECT_EQ(calls, diesWithParent ? 0 : 1);
    EXPECT_EQ(child.age, diesWithParent ? 0 : 0.5f);
    EXPECT_EQ(child.parent.Get(), parent.Get());
  }
}

// The offset's x runs along the direction of motion, and its y runs along that direction turned a
// quarter counter-clockwise. For example, moving up from (10, 20), an offset of (0, 1) lands at
// (9, 20).
TEST(ParticleTest, OffsetTurnsWithTheDirectionOfMotion) {
  struct Case {
    D3DXVECTOR3 velocity;
    D3DXVECTOR2 offset;
    float x, y;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 0}, 10, 21},  // at rest the direction is (0, 1, 0)
      {{5, 0, 0}, {1, 0}, 11, 20},
      {{5, 0, 0}, {0, 1}, 10, 21},
      {{0, 5, 0}, {0, 1}, 9, 20},
  };
  for (const Case& c : cases) {
    PtclSysParticle p(D3DXVECTOR3(10, 20, 3));
    p.velocity = c.velocity;
    p.Update(0);
    // Set after Update, because Update clears the offset to zero.
    p.offset = c.offset;
    ExpectVector(p.GetWorldPosition(), c.x, c.y, 3);
  }
}

// Alpha multiplies down the chain: 0.5 x 0.5 x 1 = 0.25. Velocity adds: (0, 2) + (1, 0) = (1, 2),
// even without kAttached. Position adds the parent's only when kAttached is set: (1, 0) + (5, 5) =
// (6, 5).
TEST(ParticleTest, WorldQueriesFollowTheParentChain) {
  auto grandparent = Make(D3DXVECTOR3(0, 0, 0));
  auto parent = Make(D3DXVECTOR3(5, 5, 0));
  parent->parent = grandparent;
  parent->alpha = 0.5f;
  parent->velocity = D3DXVECTOR3(1, 0, 0);
  PtclSysParticle child(D3DXVECTOR3(1, 0, 0));
  child.parent = parent;
  child.alpha = 0.5f;
  child.velocity = D3DXVECTOR3(0, 2, 0);
  EXPECT_FLOAT_EQ(child.GetWorldAlpha(), 0.25f);
  ExpectVector(child.GetWorldVelocity(), 1, 2, 0);
  ExpectVector(child.GetWorldPosition(), 1, 0, 0);
  child.flags |= PtclSysParticle::kAttached;
  ExpectVector(child.GetWorldPosition(), 6, 5, 0);
  // The model matrix chains the parents whatever the attached flag.
  child.flags = 0;
  ExpectVector(child.GetModelOrigin(), 6, 5, 0);
}

// Attached, the child's world position is 10 + 100 = 110. The multiplicator attached with 1 and
// 2.0 doubles its scale about that point.
TEST(ParticleTest, WorldScalesAboutTheWorldPosition) {
  auto parent = Make(D3DXVECTOR3(100, 0, 0));
  parent->Update(0);
  PtclSysParticle child(D3DXVECTOR3(10, 0, 0));
  child.parent = parent;
  child.flags |= PtclSysParticle::kAttached;
  AttachTransform<PtclTr_PrmMultiplicator>(child, 1, 2.0f);
  child.Update(0);
  // About (110, 0): that point stays, one unit beyond it lands two beyond.
  ExpectVector(Placed(child.world, D3DXVECTOR3(110, 0, 0)), 110, 0, 0);
  ExpectVector(Placed(child.world, D3DXVECTOR3(111, 0, 0)), 112, 0, 0);
}

// Unattached, the child takes only the chain's scale, 2 x 3 = 6, applied about its own position
// (10, 0). So (10, 0) stays put and (11, 0) lands at 10 + 6 = 16. Parent positions do not move it.
TEST(ParticleTest, UnattachedChildInheritsOnlySizesAboutItsOwnPosition) {
  auto grandparent = Make(D3DXVECTOR3(-50, 0, 0));
  AttachTransform<PtclTr_PrmMultiplicator>(*grandparent, 1, 3.0f);
  auto parent = Make(D3DXVECTOR3(0, 0, 0));
  AttachTransform<PtclTr_PrmMultiplicator>(*parent, 1, 2.0f);
  parent->parent = grandparent;
  grandparent->Update(0);
  parent->Update(0);
  PtclSysParticle child(D3DXVECTOR3(10, 0, 0));
  child.parent = parent;
  child.Update(0);
  const D3DXVECTOR3 centre(10, 0, 0), corner(11, 0, 0);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &centre, &child.world);
  ExpectVector(out, 10, 0, 0);
  D3DXVec3TransformCoord(&out, &corner, &child.world);
  ExpectVector(out, 16, 0, 0);

  // Attached, it takes the parent's whole world matrix.
  child.flags |= PtclSysParticle::kAttached;
  child.Update(0);
  D3DXVECTOR3 expected;
  D3DXVec3TransformCoord(&out, &corner, &child.world);
  D3DXVec3TransformCoord(&expected, &corner, &parent->world);
  ExpectVector(out, expected.x, expected.y, expected.z);
}

TEST(ParticleTest, ModelMatrixScalesDeformsTurnsPlacesThenTakesTheParents) {
  auto parent = Make(D3DXVECTOR3(100, 0, 0));
  D3DXMatrixRotationZ(&parent->rotation, 3.14159265f / 2);
  PtclSysParticle p(D3DXVECTOR3(10, 20, 0));
  p.parent = parent;  // whatever the attached flag
  p.size = 2;
  p.displacement = D3DXVECTOR3(1, 3, 0);
  D3DXMatrixScaling(&p.localMatrix, 1, 3, 1);
  D3DXMatrixRotationZ(&p.rotation, 3.14159265f / 2);  // x onto y: clockwise on screen
  const D3DXMATRIX m = p.GetModelMatrix();
  struct Case {
    D3DXVECTOR3 corner, placed;
  };
  // A corner: scaled by 2, stretched in y by 3, turned a quarter, moved to (11, 23), then
  // turned a quarter about the parent's origin and moved by its position.
  const Case cases[] = {
      {{0, 0, 0}, {100 - 23, 11, 0}},      // (11, 23)
      {{1, 0, 0}, {100 - 25, 11, 0}},      // (2, 0) -> (0, 2) -> (11, 25)
      {{0, 1, 0}, {100 - 23, 11 - 6, 0}},  // (0, 6) -> (-6, 0) -> (5, 23)
  };
  // Compared with a tolerance because the quarter turn uses a rounded pi, which leaves its cosine
  // slightly off zero.
  for (const Case& c : cases) {
    const D3DXVECTOR3 out = Placed(m, c.corner);
    EXPECT_NEAR(out.x, c.placed.x, 1e-4f) << c.corner.x << " " << c.corner.y;
    EXPECT_NEAR(out.y, c.placed.y, 1e-4f) << c.corner.x << " " << c.corner.y;
  }
}

// Of these flags, Update clears only kWantsBackground. kAttached and kPlacedByDisplacement survive
// the frame.
TEST(ParticleTest, UpdateClearsTheBackgroundFlagAndKeepsTheOthers) {
  PtclSysParticle p;
  p.flags =
      PtclSysParticle::kWantsBackground | PtclSysParticle::kAttached | PtclSysParticle::kPlacedByDisplacement;
  EXPECT_TRUE(p.Update(0.1f));
  EXPECT_EQ(p.flags, PtclSysParticle::kAttached | PtclSysParticle::kPlacedByDisplacement);
}

// ResetTransforms runs Reset and then Apply(0) on each transform in turn, rather than all resets
// first. Both recorders answer false, yet the particle is not marked dead.
TEST(ParticleTest, ResetTransformsRunsResetThenApplyAtZero) {
  struct Recorder : QXI_PtclTransform {
    explicit Recorder(std::vector<std::pair<char, float>>& log) : log(log) {}
    bool Apply(float dt, PtclSysParticle&) override {
      log.push_back({'a', dt});
      return false;
    }
    void Reset(PtclSysParticle&) override { log.push_back({'r', 0}); }
    std::vector<std::pair<char, float>>& log;
  };
  std::vector<std::pair<char, float>> log;
  PtclSysParticle p;
  AttachTransform<Recorder>(p, log);
  AttachTransform<Recorder>(p, log);
  p.ResetTransforms();
  const std::vector<std::pair<char, float>> expected = {{'r', 0}, {'a', 0}, {'r', 0}, {'a', 0}};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(p.IsDead());  // the answers are ignored
}

}  // namespace
