/*
 * Trails made of point holders: each StripeRecord ties a leading particle to a holder of points,
 * and holders of dropped stripes go to a pool that TakePoints hands out again. The trace line's
 * Update steps every stripe's points, then either extends the stripe or, once its leader is dead,
 * keeps it only while points remain. A stripe's last point is a head rebuilt at the leader each
 * frame. A new head is appended, freezing the old one, once the head is 3 units or more from the
 * point before it. Every point made is first asked of PointBudget.
 */
#include "particles_nodes/physics/stripe_physics.h"

#include "geometry/graphs/keyed_graphs.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

// ---- stripes

void QXI_PtclSysPhys_PntStripes::Clear() {
  for (StripeRecord& record : stripes) Recycle(record.points);
  stripes.clear();
}

DS_SafePtr<QXI_PtclSysPhys_Points> QXI_PtclSysPhys_PntStripes::TakePoints() {
  if (spare_.empty()) return DS_SafePtr<QXI_PtclSysPhys_Points>(new QXI_PtclSysPhys_Points());
  DS_SafePtr<QXI_PtclSysPhys_Points> points = spare_.back();
  spare_.pop_back();
  return points;
}

void QXI_PtclSysPhys_PntStripes::Recycle(DS_SafePtr<QXI_PtclSysPhys_Points>& points) {
  // A holder still shared elsewhere is only let go, never cleared or pooled while another owner
  // holds it.
  if (points && points.RefCount() == 1) {
    points->Clear();
    spare_.push_back(points);
  }
  points.Release();
}

size_t QXI_PtclSysPhys_PntStripes::PointCount() const {
  size_t count = 0;
  // Every stored record must hold points, since they are dereferenced unchecked.
  for (const StripeRecord& record : stripes) count += record.points->particles.size();
  return count;
}

bool QXI_PtclSysPhys_PntStripes::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_PntStripes", 1);
  return QXI_PtclSys_Physics::Save(archive);
}

void QXI_PtclSysPhys_PntStripes::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSys_Physics::Load(archive, archive.ReadParentVersion());
}

// ---- trace line

namespace {

constexpr int kBezierSamples = 17;
constexpr float kFixedPointDistance = 3.0f;

// A fall from 1 to 0 within the first twentieth of the life, kept as its three control
// points and sampled as keys, since graphs evaluate their keys only.
DS_SafePtr<QXI_VGraph> DefaultFade() {
  const GraphKey p0{0, 1}, p1{0.05f, 0}, p2{1, 0};
  auto* bezier = new QXI_VGraph_QBezier();
  bezier->SetControlPoints(p0, p1, p2);
  std::vector<GraphKey> keys;
  for (int i = 0; i < kBezierSamples; ++i) {
    const float t = static_cast<float>(i) / (kBezierSamples - 1);
    // Quadratic Bezier weights, summing to 1: at i = 8, t = 0.5 gives a 0.25, b 0.5 and c 0.25, so
    // the key is (0.275, 0.25).
    const float a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
    keys.push_back({a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y});
  }
  bezier->SetKeys(keys);
  return DS_SafePtr<QXI_VGraph>(bezier);
}

}  // namespace

QXI_PtclSysPhys_TraceLine::QXI_PtclSysPhys_TraceLine() {
  pointLifetime.base.SetScale(0.1f);
  pointLifetime.base.Set(10);
  pointSize.base.Set(20);
  pointAlpha.base.SetScale(0.01f);
  pointAlpha.base.Set(100);
  pointAlpha.graph.SetGraph(DefaultFade());
}

DS_SafePtr<PtclSysParticle> QXI_PtclSysPhys_TraceLine::MakeTracePoint(const D3DXVECTOR3& at,
                                                                      const PtclSysParticle& leader) const {
  DS_SafePtr<PtclSysParticle> point(new PtclSysParticle(at));
  AttachTransform<PtclTr_MaxAge>(*point, pointLifetime.ValueAt(0, 0));
  AttachTransform<PtclTr_TimePrm>(*point, 1, &pointSize);
  AttachTransform<PtclTr_TimePrm>(*point, 2, &pointAlpha);
  // Size and alpha, channels 1 and 2 as above, are scaled by the leader's world values at the
  // moment the point is made, and keep those values after.
  AttachTransform<PtclTr_PrmMultiplicator>(*point, 1, leader.GetWorldValue(1));
  AttachTransform<PtclTr_PrmMultiplicator>(*point, 2, leader.GetWorldValue(2));
  point->Update(0);
  return point;
}

DS_SafePtr<QXI_PtclSysPhys_Points> QXI_PtclSysPhys_TraceLine::MakeCurve(PtclSysParticle& leader) {
  DS_SafePtr<QXI_PtclSysPhys_Points> points = TakePoints();
  const D3DXVECTOR3 at = leader.GetWorldPosition();
  points->particles.push_back(MakeTracePoint(at, leader));
  // Two points at one place: the first stays fixed, and the second is the head that ExtendStripe
  // replaces.
  points->particles.push_back(MakeTracePoint(at, leader));
  return points;
}

void QXI_PtclSysPhys_TraceLine::AddStripe(const DS_SafePtr<PtclSysParticle>& leader) {
  // Take refuses only when no room is left at all, so both points are made even when a single one
  // was free.
  if (PointBudget::Take(2)) stripes.push_back({leader, MakeCurve(*leader)});
}

void QXI_PtclSysPhys_TraceLine::ExtendStripe(StripeRecord& record) const {
  ParticleList& trail = record.points->particles;
  const D3DXVECTOR3 at = record.leader->GetWorldPosition();
  const size_t n = trail.size();
  if (n > 1) {
    trail[n - 1] = MakeTracePoint(at, *record.leader);
    const D3DXVECTOR3 gap = at - trail[n - 2]->GetWorldPosition();
    // Squared lengths spare a square root: a gap of (2, 2, 0) gives 8 < 9, so the rebuilt head is
    // all this frame adds.
    if (D3DXVec3Dot(&gap, &gap) < kFixedPointDistance * kFixedPointDistance) return;
  }
  if (trail.size() < QXI_PtclSysPhys_Points::kMaxParticles && PointBudget::Take(1))
    trail.push_back(MakeTracePoint(at, *record.leader));
}

void QXI_PtclSysPhys_TraceLine::Update(const ParticleList&, float dt, ParticleList& out) {
  out.clear();
  KeepStripes([&](StripeRecord& record) {
    record.points->Update(ParticleList(), dt, out);
    // A dead leader's stripe is no longer extended, and it is dropped, with its holder recycled,
    // once its points are gone.
    if (record.leader->IsDead()) return !record.points->particles.empty();
    ExtendStripe(record);
    return true;
  });
  out.clear();
}

bool QXI_PtclSysPhys_TraceLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_TraceLine", 1);
  // The order lifetime, size, alpha must match the order Load reads.
  for (const GraphSpreadParam* p : {&pointLifetime, &pointSize, &pointAlpha}) p->Save(archive);
  return QXI_PtclSysPhys_PntStripes::Save(archive);
}

void QXI_PtclSysPhys_TraceLine::Load(DS_IOF_Archive& archive, int) {
  for (GraphSpreadParam* p : {&pointLifetime, &pointSize, &pointAlpha}) ReadGraphSpreadParam(archive, *p);
  QXI_PtclSysPhys_PntStripes::Load(archive, archive.ReadParentVersion());
}
