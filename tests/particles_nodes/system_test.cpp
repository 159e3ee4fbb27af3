/*
 * Tests a particle system built as a tree of nodes: the clock that turns update times into steps,
 * the order in which a frame hands particles down and builds vertices, and several physics kinds
 * (sources, lattices, an exploding picture, nests and swarms). Tree tests build a
 * QXI_PtclSys_Constructor, hang nodes under its root with AddChild, start it through
 * SystemTest::Play and step the returned object with rising times. Physics tests skip the tree and
 * call Emit, then Update, on one physics with a bare parent particle. LoggingNode writes its calls
 * into a shared string log, so a whole frame's order can be compared as one list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registration.h"
#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "particles_nodes/laws/centred_laws.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/exploding_physics.h"
#include "particles_nodes/physics/shape_nests.h"
#include "particles_nodes/registration.h"
#include "particles_nodes/system/constructor.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "player/registration.h"

namespace {

// A fresh default particle in a DS_SafePtr, used as the parent handed to a physics' Emit.
DS_SafePtr<PtclSysParticle> NewParticle() { return DS_SafePtr<PtclSysParticle>(new PtclSysParticle()); }

// An emitter that notes what the tree asks of it, under its name, in one shared log.
class LoggingNode : public QXI_PtclSysNode_Emitter {
 public:
  // The log is only pointed to, so the vector must outlive the node; each test declares it before
  // the system that holds the node.
  LoggingNode(std::string tag, std::vector<std::string>* log) : tag_(std::move(tag)), log_(log) {}
  // Logs the count and keeps a copy in `received`, then forwards to the emitter so the node still
  // behaves as a normal emitter.
  void TakeParentParticles(const ParticleList& parents) override {
    log_->push_back(tag_ + ".Take " + std::to_string(parents.size()));
    received = parents;
    QXI_PtclSysNode_Emitter::TakeParentParticles(parents);
  }
  int Update(float dt, const ParticleList& rootParticles) override {
    log_->push_back(tag_ + ".Update");
    // Each dt the tree hands down is kept, so a test can compare it with the expected capped and
    // scaled step.
    steps.push_back(dt);
    // The base Update is where this node's particles reach its children, which is why a child's
    // Take follows this node's Update in the log.
    return QXI_PtclSysNode_Emitter::Update(dt, rootParticles);
  }
  void BuildVertices(QXI_PtclSys_Obj& obj, int& index) override {
    log_->push_back(tag_ + ".Build");
    QXI_PtclSysNode_Emitter::BuildVertices(obj, index);
  }

  ParticleList received;
  std::vector<float> steps;

 private:
  std::string tag_;
  std::vector<std::string>* log_;
};

// Links both ways, the child's parent pointer and the parent's children list, and returns the
// child typed as `Node` so the test can go on setting it up.
template <class Node>
Node* AddChild(QXI_PtclSys_Node& parent, Node* child) {
  child->parent = &parent;
  parent.children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(child));
  return child;
}

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCoreClasses();
    RegisterGeometryClasses();
    RegisterPlayerClasses();
    RegisterNodeParticleClasses();
  }
  // The run-time object of `system`, kept for the test.
  QXI_PtclSys_Obj& Play(QXI_PtclSys_Constructor& system) {
    // Resetting `obj` destroys the object of any earlier Play in the same test, so a reference
    // returned by that call must not be used afterwards.
    obj.reset(static_cast<QXI_PtclSys_Obj*>(system.CreateRenderObject()));
    return *obj;
  }
  std::unique_ptr<QXI_PtclSys_Obj> obj;
};

// ---- clock and frame order

TEST_F(SystemTest, StepsAreCappedScaledAndNeverNegative) {
  struct Case {
    unsigned int speed;
    std::vector<float> times;
    std::vector<float> steps;
  };
  // At speed 100 the times 0, 0.1, 0.5 give differences 0, 0.1 and 0.4, the last capped to 0.2.
  // Speed 50 scales after the cap, so 0.4 gives 0.2, then 0.1. Going back from 5 to 3 gives 0, not
  // -2, and speed 0 makes every step 0.
  const Case cases[] = {
      {100, {0, 0.1f, 0.5f}, {0, 0.1f, 0.2f}},
      {50, {0, 0.1f, 0.5f}, {0, 0.05f, 0.1f}},
      {100, {5, 3, 3.1f}, {0, 0, 0.1f}},
      {0, {0, 0.1f}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    QXI_PtclSys_Constructor system;
    system.speed.Set(c.speed);
    LoggingNode* node = AddChild(*system.root, new LoggingNode("N", &log));
    QXI_PtclSys_Obj& run = Play(system);
    for (float t : c.times) run.Update(t);
    ASSERT_EQ(node->steps.size(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_NEAR(node->steps[i], c.steps[i], 1e-6f) << c.speed << " " << i;
  }
  QXI_PtclSys_Constructor system;
  QXI_PtclSys_Obj& run = Play(system);
  for (float t : {0.0f, 0.1f, 0.5f}) run.Update(t);
  // A default system's clock adds up the capped steps, 0 + 0.1 + 0.2 = 0.3, not the last time of
  // 0.5.
  EXPECT_NEAR(run.System()->speed.clockTime, 0.3f, 1e-6f);
}

TEST_F(SystemTest, FrameOrderOfTheTree) {
  std::vector<std::string> log;
  QXI_PtclSys_Constructor system;
  LoggingNode* n1 = AddChild(*system.root, new LoggingNode("N1", &log));
  n1->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(new QXI_PtclSysPhys_Source());
  LoggingNode* n2 = AddChild(*n1, new LoggingNode("N2", &log));
  AddChild(*n1, new LoggingNode("N3", &log));
  QXI_PtclSys_Obj& run = Play(system);
  // Starting the system already hands the root particle down. N2 and N3 take nothing because N1's
  // source has not emitted yet.
  EXPECT_EQ(log, (std::vector<std::string>{"N1.Take 1", "N2.Take 0", "N3.Take 0"}));
  log.clear();
  run.Update(0);
  // In a frame, a node updates, its children take its particles, then the children update.
  // Building visits children in reverse order, so N3 builds before N2.
  EXPECT_EQ(log, (std::vector<std::string>{"N1.Update", "N2.Take 1", "N3.Take 1", "N2.Update", "N3.Update",
                                           "N1.Build", "N3.Build", "N2.Build"}));
  // The newborn came set up: the effects transform, and the motion last.
  ASSERT_EQ(n2->received.size(), 1u);
  const TransformList& transforms = n2->received[0]->transforms;
  ASSERT_GE(transforms.size(), 2u);
  EXPECT_TRUE(dynamic_cast<PtclTr_Kinematic*>(transforms.back().Get()));
  // The newborn came from N1's source, which was fed the root physics' root particle, so that
  // particle is its parent.
  EXPECT_EQ(n2->received[0]->parent, system.root->physics->rootParticle);

  // A restart clears the tree; the root still hands its particle on.
  log.clear();
  run.System()->Restart();
  // A restart runs the same handoff as starting the system and empties N1's physics.
  EXPECT_EQ(log, (std::vector<std::string>{"N1.Take 1", "N2.Take 0", "N3.Take 0"}));
  EXPECT_EQ(n1->received[0], system.root->physics->rootParticle);
  EXPECT_EQ(n1->physics->particles.size(), 0u);
}

TEST_F(SystemTest, RecordsFollowThePictureNodes) {
  QXI_PtclSys_Constructor system;
  auto* picture = AddChild(*system.root, new QXI_PtclSysNode_Picture());
  AddChild(*picture, new QXI_PtclSysNode_Picture())->radialGlow.enabled.Set(1);
  AddChild(*system.root, new QXI_PtclSysNode_Track());
  QXI_PtclSys_Obj& run = Play(system);
  run.Update(0);
  EXPECT_EQ(run.records.size(), 3u);
  // A constructor without a tree plays as empty.
  QXI_PtclSys_Constructor rootless;
  // An empty root pointer: updating twice must still work, and it leaves no records and no
  // prepass.
  rootless.root = DS_SafePtr<QXI_PtclSysNode_Root>();
  QXI_PtclSys_Obj& empty = Play(rootless);
  empty.Update(0);
  empty.Update(0.1f);
  EXPECT_TRUE(empty.records.empty());
  EXPECT_EQ(empty.NeedsPrepass(), 0);
}

// ---- sources

struct SourceRun {
  QXI_PtclSysPhys_Source source;
  DS_SafePtr<PtclSysParticle> parent = NewParticle();
  ParticleList born;
  // Births per step of `dt`, `steps` times.
  std::vector<size_t> Run(float dt, int steps) {
    std::vector<size_t> counts;
    for (int i = 0; i < steps; ++i) {
      // Sources already registered by Emit need no parents here. `born` is read after each call as
      // that step's births only.
      source.Update(ParticleList(), dt, born);
      counts.push_back(born.size());
    }
    return counts;
  }
};

TEST_F(SystemTest, SourceGivesOneThenItsRate) {
  SourceRun run;
  run.source.Emit({run.parent}, run.born);
  // Emit only registers the parent with the source. The first particle comes on the next Update,
  // even with a dt of 0.
  EXPECT_TRUE(run.born.empty());
  EXPECT_EQ(run.Run(0, 1), std::vector<size_t>{1});
  size_t total = 0;
  // Ten steps of 0.1 s give 10 births, ten a second with the default settings.
  for (size_t n : run.Run(0.1f, 10)) total += n;
  EXPECT_EQ(total, 10u);
  // A dead parent stops its source in the same step.
  run.parent->flags |= PtclSysParticle::kDead;
  EXPECT_EQ(run.Run(0.5f, 1), std::vector<size_t>{0});
  // The dead parent's source record is removed as well as stopping births.
  EXPECT_TRUE(run.source.sources.empty());
}

TEST_F(SystemTest, SourcePhasesNeverHang) {
  struct Case {
    float on, off;
    size_t expected;  // over 2 s in steps of 0.5 s, the first particle included
  };
  // Zero or negative on-durations emit nothing after the first particle. A negative pause counts
  // as none, so 1 s on and -3 s off emits for all 2 s at ten a second: 20.
  const Case cases[] = {
      {1.0f, 0.5f, 1 + 15},  // 10 in the first second, 5 in the half second after the pause
      {0.0f, 0.0f, 1},       // zero-length phases: only the first particle, and no hang
      {-1.0f, -1.0f, 1},
      {1.0f, -3.0f, 1 + 20},
  };
  for (const Case& c : cases) {
    SourceRun run;
    run.source.onDuration.Set(c.on);
    run.source.offDuration.Set(c.off);
    run.source.Emit({run.parent}, run.born);
    size_t total = 0;
    for (size_t n : run.Run(0.5f, 4)) total += n;
    EXPECT_EQ(total, c.expected) << c.on << " " << c.off;
  }
}

TEST_F(SystemTest, FullSourceKeepsOnlyTheFraction) {
  SourceRun run;
  run.source.emitCount.base.Set(1000000);
  run.source.Emit({run.parent}, run.born);
  run.Run(0.5f, 1);
  EXPECT_EQ(run.source.particles.size(), QXI_PtclSysPhys_Points::kMaxParticles);
  // Births past the cap are dropped, not carried over, so the accumulator is left below one
  // particle.
  EXPECT_LT(run.source.sources[0]->accumulator, 1.0f);
}

// ---- lattices

TEST_F(SystemTest, LatticeRowsComeAFifthOfASecondApart) {
  struct Case {
    unsigned int rows, rowDelay;
    float dt;
    std::vector<size_t> births;
  };
  // rowDelay counts hundredths of a second, five cells a row here. With 20 the rows fall at 0,
  // 0.2, 0.4, 0.6 and 0.8 s, so 0.25 s frames see two rows, then one each, then none. With 50 and
  // 0.5 s frames, the row due exactly at 0.5 s comes in the second frame.
  const Case cases[] = {
      {5, 20, 0.25f, {10, 5, 5, 5, 0}},  // two rows in the first frame
      {2, 50, 0.5f, {5, 5, 0}},          // the last row on the frame's end is not lost
  };
  for (const Case& c : cases) {
    QXI_PtclSysPhys_Lattice lattice;
    lattice.rows.Set(c.rows);
    lattice.rowDelay.Set(c.rowDelay);
    auto parent = NewParticle();
    ParticleList born;
    lattice.Emit({parent}, born);
    std::vector<size_t> counts;
    for (size_t i = 0; i < c.births.size(); ++i) {
      lattice.Update(ParticleList(), c.dt, born);
      counts.push_back(born.size());
    }
    EXPECT_EQ(counts, c.births) << c.dt;
    // A lattice's record is removed once all its rows are out.
    EXPECT_TRUE(lattice.lattices.empty());
  }
}

TEST_F(SystemTest, LatticeCellsOnTheShape) {
  QXI_PtclSysPhys_Lattice lattice;
  lattice.columns.Set(2);
  lattice.rows.Set(1);
  lattice.mirrorU.Set(1);
  auto* rect = new QXI_VGeom2D_Rect();
  rect->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 40, 0));
  lattice.shape.SetNew(rect);
  auto parent = NewParticle();
  ParticleList born;
  lattice.Emit({parent}, born);
  lattice.Update(ParticleList(), 0.1f, born);
  ASSERT_EQ(born.size(), 2u);
  D3DXVECTOR3 expected;
  // With two columns the first cell centres at u 0.25. Mirroring moves it to 0.75, and the single
  // row sits at v 0.5.
  ASSERT_TRUE(rect->PointAt(0.75f, 0.5f, expected, nullptr));
  EXPECT_EQ(born[0]->position, expected);  // the first column mirrored
  EXPECT_EQ(born[0]->parent, parent);
  // Hostile sides are capped: a step of such a grid ends at once, within the physics' room.
  QXI_PtclSysPhys_Lattice huge;
  // Zero delays would put the whole grid in one step. The step stops at 65536 births instead of
  // walking every cell.
  huge.columns.Set(0xFFFFFFFFu);
  huge.rows.Set(0xFFFFFFFFu);
  huge.columnDelay.Set(0);
  huge.rowDelay.Set(0);
  huge.Emit({parent}, born);
  huge.Update(ParticleList(), 0.1f, born);
  EXPECT_EQ(born.size(), 65536u);
}

// ---- exploding picture

TEST_F(SystemTest, ExplodingPictureDefaults) {
  // A fixed seed makes the random piece directions, speeds and sizes the same in every run.
  srand(29);
  QXI_PtclSysPhys_ExplodingPic physics;
  auto parent = NewParticle();
  ParticleList born;
  physics.Emit({parent}, born);
  ASSERT_EQ(born.size(), 1u);
  const DS_SafePtr<PtclSysParticle> whole = born[0];
  physics.Update({parent}, 0.5f, born);
  // Two half-second steps reach the trigger time exactly, and the switch needs more than that.
  physics.Update({parent}, 0.5f, born);  // exactly the trigger time: no switch
  EXPECT_TRUE(born.empty());
  EXPECT_EQ(physics.state, 0);
  physics.Update({parent}, 0.01f, born);
  EXPECT_EQ(physics.state, 1);
  ASSERT_EQ(born.size(), 100u);
  EXPECT_TRUE(whole->IsDead());
  EXPECT_EQ(physics.particles.size(), 100u);
  for (const auto& piece : born) {
    EXPECT_EQ(piece->parent, parent);
    EXPECT_NEAR(D3DXVec3Length(&piece->direction), 1.0f, 1e-5f);
    // Each piece starts half a unit out along its unit direction.
    EXPECT_EQ(piece->position, piece->direction * 0.5f);
    const float speed = D3DXVec3Length(&piece->velocity);
    EXPECT_GE(speed, 300.0f - 0.01f);
    EXPECT_LE(speed, 600.0f + 0.01f);
    EXPECT_TRUE(dynamic_cast<QXI_PtclSysEffect<QXI_PtclSysEffect_Spiner>*>(piece->transforms.back().Get()));
    // The size is read only after the transforms are reset, which is when it takes its value of
    // 0.04 to 0.08.
    piece->ResetTransforms();
    EXPECT_GE(piece->size, 0.04f - 1e-6f);
    EXPECT_LE(piece->size, 0.08f + 1e-6f);
    // Every piece is gone by half a second.
    EXPECT_FALSE(piece->Update(0.5f));
  }
  // The picture comes back a second later.
  physics.Update({parent}, 0.98f, born);
  EXPECT_EQ(physics.state, 1);
  physics.Update({parent}, 0.02f, born);
  EXPECT_EQ(physics.state, 0);
  // Back in state 0, the born list holds one new whole picture again.
  EXPECT_EQ(born.size(), 1u);
}

TEST_F(SystemTest, ExplodingNodeTakesItsParentNodesParticles) {
  QXI_PtclSys_Constructor system;
  auto* group = AddChild(*system.root, new QXI_PtclSysNode_Emitter());
  auto* g = new QXI_PtclSysPhys_ConstPntGroup();
  g->count.Set(2);
  group->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(g);
  auto* explode = AddChild(*group, new QXI_PtclSysNodePic_Explode());
  auto& pieces = static_cast<QXI_PtclSysPhys_ExplodingPic&>(*explode->physics);
  pieces.piecesPerParent.Set(3);
  QXI_PtclSys_Obj& run = Play(system);
  EXPECT_EQ(explode->physics->particles.size(), 2u);
  // The group's two points give two whole pictures at start. Past the trigger, each splits into 3
  // pieces: 2 × 3 = 6.
  for (float t = 0; t < 1.25f; t += 0.1f) run.Update(t);
  EXPECT_EQ(pieces.state, 1);
  EXPECT_EQ(explode->physics->particles.size(), 6u);
}

// ---- depth sort

// A node sorts by depth when its parent node does or its own physics asks; the root never.
TEST_F(SystemTest, DepthSortComesFromTheParentNodeOrTheOwnPhysics) {
  QXI_PtclSys_Constructor system;
  auto* tunnel = AddChild(*system.root, new QXI_PtclSysNode_Emitter());
  auto* source = new QXI_PtclSysPhys_SourceFig();
  tunnel->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(source);
  auto* below = AddChild(*tunnel, new QXI_PtclSysNode_Picture());
  auto* beside = AddChild(*system.root, new QXI_PtclSysNode_Picture());
  for (bool law : {false, true}) {
    SCOPED_TRACE(law ? "a tunnel law" : "no law");
    // The same tree is checked without and with a tunnel law on the tunnel node's source. Only
    // that node and the picture below it change.
    source->motionLaw = law ? DS_SafePtr<QXI_PtclSys_MotionLaw>(new QXI_PtclSysMLCentred_Tunel())
                            : DS_SafePtr<QXI_PtclSys_MotionLaw>();
    EXPECT_FALSE(system.root->NeedsDepthSort());
    EXPECT_EQ(tunnel->NeedsDepthSort(), law);
    EXPECT_EQ(below->NeedsDepthSort(), law);
    EXPECT_FALSE(beside->NeedsDepthSort());
  }
}

// ---- nests

TEST_F(SystemTest, NestsPlaceOnTheShapeAndOutliveTheirParent) {
  QXI_PtclSysPhys_PntNest nest;
  nest.count.Set(3);
  auto parent = NewParticle();
  ParticleList born;
  nest.Emit({parent}, born);
  ASSERT_EQ(born.size(), 3u);
  // With no shape, every nest particle is placed at the origin.
  EXPECT_EQ(born[0]->position, D3DXVECTOR3(0, 0, 0));  // shapeless
  // The flag is cleared, so nest particles live on after their parent dies.
  EXPECT_FALSE(born[0]->flags & PtclSysParticle::kDiesWithParent);
  auto* rect = new QXI_VGeom2D_Rect();
  rect->SetLine(D3DXVECTOR3(10, 10, 0), D3DXVECTOR3(20, 30, 0));
  nest.shape.SetNew(rect);
  // A count of 0 emits nothing, even with a shape set.
  nest.count.Set(0);
  nest.Emit({parent}, born);
  EXPECT_TRUE(born.empty());
  QXI_PtclSysPhys_Swarm swarm;
  // The swarm gets a copy of the rectangle, so `rect` stays owned by the nest and can still be
  // used for the containment check.
  swarm.shape.SetNew(new QXI_VGeom2D_Rect(*rect));
  swarm.Emit({parent}, born);
  ASSERT_EQ(born.size(), 1u);
  EXPECT_TRUE(rect->Contains(born[0]->position));
  EXPECT_EQ(born[0]->transforms.size(), 1u);
}

}  // namespace
