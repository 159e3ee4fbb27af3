#include <gtest/gtest.h>

#include <memory>

#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/effects_vector.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/geometry/emit_shapes.h"
#include "particles_nodes/geometry/field_shapes.h"
#include "particles_nodes/geometry/line_shapes.h"
#include "particles_nodes/laws/centred_laws.h"
#include "particles_nodes/physics/point_groups.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/orbit_transforms.h"
#include "particles_nodes/transforms/path_transforms.h"
#include "particles_nodes/transforms/shape_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"
#include "support/allocation_counter.h"

namespace {

using Effect = DS_SafePtr<QXI_ParticlSystem_Effect>;

// A thousand particles below a root, each replaced as it dies: lifetimes from 0.25 s to
// 1.25 s, so particles die in every frame. A derived swarm gives the new ones their
// transforms, ending them at their lifetime.
class SteadyPoints {
 public:
  static constexpr size_t kParticles = 1000;

  SteadyPoints() { RegisterGeometryClasses(); }
  virtual ~SteadyPoints() = default;

  void Frame() {
    points_.Update(ParticleList(), 1 / 60.0f, born_);
    root_.Update(ParticleList(), 1 / 60.0f, born_);
    while (points_.particles.size() < kParticles) {
      DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
      p->parent = root_.rootParticle;
      p->flags |= PtclSysParticle::kAttached;
      const int lifetime = made_++ % 61;
      Dress(*p, 0.25f + static_cast<float>(lifetime) / 60, lifetime);
      p->ResetTransforms();
      points_.particles.push_back(p);
    }
    if (sortByDepth_) points_.SortByDepth();
  }

  const ParticleList& Particles() const { return points_.particles; }

 protected:
  // `kind` (0 to 60) comes with the lifetime, so that each kind's numbers alive, and with
  // them its free lists, settle as soon as the lifetimes have come round.
  virtual void Dress(PtclSysParticle& particle, float lifetime, int kind) = 0;

  bool sortByDepth_ = false;

 private:
  QXI_PtclSysPhys_RootPnt root_;
  QXI_PtclSysPhys_Points points_;
  ParticleList born_;
  int made_ = 0;
};

// Particles with value transforms and five effects.
class SteadySwarm : public SteadyPoints {
 public:
  SteadySwarm() {
    wave_.frequency.Set(40);
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Pulsation>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ColorV>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ForceDrag>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>()));
  }

 protected:
  void Dress(PtclSysParticle& p, float lifetime, int) override {
    AttachTransform<PtclTr_MaxAge>(p, lifetime);
    p.velocity = D3DXVECTOR3(10, -5, 0);
    p.acceleration = D3DXVECTOR3(0, 20, 0);
    AttachTransform<PtclTr_Kinematic>(p);
    AttachTransform<PtclTr_JitterCtrl>(p, 1, &jitter_);
    AttachTransform<PtclTr_Harmonic>(p, 2, &wave_, 0.5f, 0.0f);
    AttachTransform<PtclTr_EffectsVector>(p, &effects_, nullptr);
  }

 private:
  SpreadFloatParam jitter_;
  ModeScaledParams wave_;
  EffectList effects_;
};

// Particles moved by the followers, laws and shape transforms in turn, each with the
// turning and painting effects, sorted by depth every frame.
class SteadyMovers : public SteadyPoints {
 public:
  SteadyMovers() {
    sortByDepth_ = true;
    curve_.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, -400, 0)));
    motion_.orientation.Value() = 1;
    timing_.startPause.Set(10);
    auto* rect = new QXI_VGeom2D_Rect();
    rect->centre.Set(D3DXVECTOR3(100, 100, 0));
    shape_.Set(DS_SafePtr<QXI_VGeom2D>(rect));
    tunnel_.depth.Set(200);
    tunnel_.turning.Value() = 2;
    tunnel_.SetCentre(&shape_);
    spin_.spinMode.Value() = 1;
    for (QXI_ParticlSystem_Effect* e :
         {static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_PtclSysEffect_AlignToSource>()),
          static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_OrientationInMotion>()),
          static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_PtclSysEffect_Deformation>()),
          static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_PtclSysEffect_ColorD>()),
          static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_PtclSysEffect_ScrollTex>()),
          static_cast<QXI_ParticlSystem_Effect*>(new QXI_PtclSysEffect<QXI_PtclSysEffect_BgTex>())}) {
      effects_.Append(Effect(e));
    }
  }

 protected:
  void Dress(PtclSysParticle& p, float lifetime, int kind) override {
    // The followers set the life fraction themselves.
    AttachTransform<PtclTr_DieOnTimer>(p, lifetime);
    switch (kind % 7) {
      case 0:
        AttachTransform<PtclTr_FollowCurve>(p, &curve_, &motion_, &timing_);
        break;
      case 1:
        AttachTransform<PtclTr_PerspectivePath>(p, &curve_, &motion_, &timing_);
        break;
      case 2:
        spiral_.InitParticle(p, &shape_);
        AttachTransform<PtclTr_Kinematic>(p);
        break;
      case 3:
        tunnel_.InitParticle(p, &shape_);
        break;
      case 4:
        AttachTransform<PtclTr_RandomFly>(p, &shape_, &swarm_);
        break;
      case 5:
        AttachTransform<PtclTr_Flow>(p, &shape_, &flow_, 0.5f, 0.25f);
        break;
      default:
        normal_.InitParticle(p, &shape_);
        AttachTransform<PtclTr_Kinematic>(p);
        AttachTransform<PtclTr_StandardSpin>(p, &spin_, 0.5f, 0.5f, 1.0f);
    }
    AttachTransform<PtclTr_EffectsVector>(p, &effects_, &shape_);
  }

 private:
  QXI_SmartGeom<QXI_VGeom2D_Curve> curve_;
  TrackPerspectiveParams motion_;
  TrackTimingParams timing_;
  LawShape shape_;
  QXI_PtclSysMLaw_Spiral spiral_;
  QXI_PtclSysMLCentred_Tunel tunnel_;
  QXI_PtclSysMLaw_Normal normal_;
  SwarmParams swarm_;
  FlowParams flow_;
  SpinParams spin_;
  EffectList effects_;
};

TEST(SteadyStateTest, ReplacingDeadParticlesAllocatesNothing) {
  SteadySwarm swarm;
  SteadyMovers movers;
  for (SteadyPoints* points : {static_cast<SteadyPoints*>(&swarm), static_cast<SteadyPoints*>(&movers)}) {
    for (int i = 0; i < 120; ++i) points->Frame();  // warm-up: every lifetime has come round
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i) points->Frame();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(points->Particles().size(), SteadyPoints::kParticles);
    EXPECT_LT(points->Particles().front()->age, 100 / 60.0f);  // all were replaced
  }
}

// Every emit shape fed by one parent, its particles born and dying every frame; the
// line shapes' particles run along a path, each with a tracker of its own. Every
// particle lives as long as the others of its shape, so the numbers alive, and with them
// the lists that hold them, settle.
TEST(SteadyStateTest, EmitShapesAllocateNothingOnceWarm) {
  RegisterGeometryClasses();
  auto point = std::make_unique<QXI_PSGeomEmit_Point>();
  point->Forces.DragMode.Set(1);
  point->Forces.GravityMode.Set(1);
  auto rect = std::make_unique<QXI_PSGeomEmit_Rect>();
  rect->EdgeMode.Set(1);
  auto field = std::make_unique<QXI_PSGeomEmit_Field>();
  field->FieldWidth.Set(200);
  field->FieldDepth.Set(100);
  auto stream = std::make_unique<QXI_PSGeomEmit_Stream>();
  stream->StreamEnd.Set(D3DXVECTOR3(100, 0, 0));
  stream->Perspective.Set(1);
  auto line = std::make_unique<QXI_PSGeomEmit_Line>();
  auto path = std::make_unique<QXI_PSGeomEmit_Path>();
  for (QXI_PSGeometry_Line* l :
       {static_cast<QXI_PSGeometry_Line*>(line.get()), static_cast<QXI_PSGeometry_Line*>(path.get())}) {
    l->Path.InsertPoint(DX_BSplinePnt(D3DXVECTOR3(0, 0, 0)), nullptr);
    l->Path.InsertPoint(DX_BSplinePnt(D3DXVECTOR3(100, 50, 0)), nullptr);
    l->Path.Rebuild();
  }
  std::unique_ptr<QXI_PSGeometry_Emitter> shapes[] = {std::move(point),
                                                      std::make_unique<QXI_PSGeomEmit_Circular>(),
                                                      std::make_unique<QXI_PSGeomEmit_Sector>(),
                                                      std::move(rect),
                                                      std::move(field),
                                                      std::move(stream),
                                                      std::move(line),
                                                      std::move(path)};
  for (auto& shape : shapes) {
    shape->Count.Set(30);
    shape->Lifetime.Set(0.5f);
    shape->Speed.Set(40);
    shape->SizeOscillation.mode.Set(2);
    shape->AlphaOscillation.mode.Set(1);
  }
  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle(D3DXVECTOR3(10, 20, 0)));
  ParticleList out;
  const float dt = 1 / 60.0f;
  auto frame = [&] {
    parent->age += dt;
    for (auto& shape : shapes) {
      out.clear();
      shape->Emit(dt, parent, out);
      shape->UpdateParticles(dt);
    }
  };
  for (int i = 0; i < 600; ++i) frame();  // warm-up: the line's particles take 2.8 s along it
  AllocationCounter counter;
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
  for (auto& shape : shapes) EXPECT_GT(shape->Particles.size(), 10u);
}

}  // namespace
