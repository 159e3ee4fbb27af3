/*
 * Builds and animates the point chains of the curve physics. Each parent particle gets an attached
 * line particle, whose transforms (age, line geometry, alpha graph, spin) run in its update, and a
 * points object made by the subclass's MakeCurve and charged against the point budget. The
 * straight, fractal and noise curves differ in how MakeCurve lays points along x from 0 to 1 and
 * in how Update moves them. Each Update first advances the class's own fields, which the point
 * transforms read through their owner pointer, then updates every stripe's leader and drops the
 * stripes whose leader died. Save writes each class block before its base's, and Load reads them
 * in the same order, clamping sizes as they arrive.
 */
#include "particles_nodes/physics/curve_physics.h"

#include <algorithm>
#include <cstdint>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/graphs/keyed_graphs.h"
#include "particles_nodes/transforms/curve_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

// The parameter's value held to [low, high], as a plain number; the parameter itself is left
// unchanged.
unsigned int Clamped(const MediaParamT<unsigned int>& param, unsigned int low, unsigned int high) {
  return std::min(std::max(param.Value(), low), high);
}

// Holds a size read from a file within its bounds, with change notice when it moves.
void ClampParam(MediaParamT<unsigned int>& param, unsigned int low, unsigned int high) {
  param.Set(Clamped(param, low, high));
}

}  // namespace

// ---- curves

QXI_PtclSysPhys_Curves::QXI_PtclSysPhys_Curves() {
  // Line values A, B and C and the alpha start at 1; line value D keeps its default.
  for (GraphSpreadParam* p : {&lineValueA, &lineValueB, &lineValueC, &lineAlpha}) p->base.Set(1);
  auto* fade = new QXI_VGraph_Line();
  // Alpha rises from 0 to 1 over the first quarter of the graph, holds, and falls back to 0 over
  // the last quarter.
  fade->SetKeys({{0, 0}, {0.25f, 1}, {0.75f, 1}, {1, 0}});
  lineAlpha.graph.SetGraph(DS_SafePtr<QXI_VGraph>(fade));
}

// The order matters because a particle runs its transforms in list order: age first, then
// geometry, then the alpha (value 2), then spin.
void QXI_PtclSysPhys_Curves::AttachLineTransforms(PtclSysParticle& line) const {
  AttachTransform<PtclTr_InheritAge>(line);
  AttachTransform<PtclTr_LineGeom>(line, this);
  AttachTransform<PtclTr_TimePrm>(line, 2, &lineAlpha);
  // The two draws are taken into locals so that the angle is drawn before the speed; the order in
  // which call arguments are evaluated is unspecified.
  const float angle = RandomInRange(-1, 1);
  const float speed = Random01();
  AttachTransform<PtclTr_StandardSpin>(line, &spin, angle, speed, RandomSign());
}

void QXI_PtclSysPhys_Curves::Emit(const ParticleList& parents, ParticleList& out) {
  out.clear();
  for (const auto& parent : parents) {
    // The room is checked before each curve is made and charged with that curve's point count, so
    // the parents after the one that finds no room get nothing.
    if (PointBudget::Room() == 0) return;
    DS_SafePtr<PtclSysParticle> line(new PtclSysParticle());
    line->parent = parent;
    AttachLineTransforms(*line);
    // Attached, the line's position is read relative to its parent, and it dies when the parent
    // dies.
    line->flags |= PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
    stripes.push_back({line, MakeCurve(*line)});
    PointBudget::Charge(stripes.back().points->particles.size());
    out.push_back(line);
  }
}

void QXI_PtclSysPhys_Curves::Update(const ParticleList&, float dt, ParticleList& out) {
  out.clear();
  KeepStripes([dt](StripeRecord& record) { return record.leader->Update(dt); });
}

void QXI_PtclSysPhys_Curves::RegenerateCurves() {
  for (StripeRecord& record : stripes) {
    // Clearing first matters because MakeCurve may append to the line (the noise curve adds its
    // driver), and a second driver would run beside the old one.
    record.leader->transforms.clear();
    AttachLineTransforms(*record.leader);
    DS_SafePtr<QXI_PtclSysPhys_Points> curve = MakeCurve(*record.leader);
    Recycle(record.points);
    record.points = curve;
  }
}

bool QXI_PtclSysPhys_Curves::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Curves", 2);
  spin.Save(archive);
  // Must stay in the order Load reads: B, A, alpha, C, D.
  for (const GraphSpreadParam* p : {&lineValueB, &lineValueA, &lineAlpha, &lineValueC, &lineValueD}) {
    p->Save(archive);
  }
  return QXI_PtclSysPhys_PntStripes::Save(archive);
}

void QXI_PtclSysPhys_Curves::Load(DS_IOF_Archive& archive, int version) {
  spin.Load(archive);
  for (GraphSpreadParam* p : {&lineValueB, &lineValueA, &lineAlpha}) ReadGraphSpreadParam(archive, *p);
  // Version 1 blocks lack C and D, which keep the constructor's values.
  if (version >= 2) {
    for (GraphSpreadParam* p : {&lineValueC, &lineValueD}) ReadGraphSpreadParam(archive, *p);
  }
  QXI_PtclSysPhys_PntStripes::Load(archive, archive.ReadParentVersion());
}

// ---- straight line

DS_SafePtr<QXI_PtclSysPhys_Points> QXI_PtclSysPhys_LineCurv::MakeCurve(PtclSysParticle&) {
  DS_SafePtr<QXI_PtclSysPhys_Points> curve = TakePoints();
  // With at least one segment, the division below never divides by zero. Ten segments give 11
  // points at 0, 0.1, ..., 1.
  const unsigned int n = Clamped(segments, 1, kMaxCurvePoints - 1);
  for (unsigned int i = 0; i <= n; ++i) {
    curve->particles.push_back(DS_SafePtr<PtclSysParticle>(
        new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i) / static_cast<float>(n), 0, 0))));
  }
  return curve;
}

bool QXI_PtclSysPhys_LineCurv::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_LineCurv", 1);
  SaveParam(archive, segments);
  return QXI_PtclSysPhys_Curves::Save(archive);
}

void QXI_PtclSysPhys_LineCurv::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, segments);
  ClampParam(segments, 1, kMaxCurvePoints - 1);
  QXI_PtclSysPhys_Curves::Load(archive, archive.ReadParentVersion());
}

// ---- fractal

DS_SafePtr<QXI_PtclSysPhys_Points> QXI_PtclSysPhys_FractalCurv::MakeCurve(PtclSysParticle&) {
  DS_SafePtr<QXI_PtclSysPhys_Points> curve = TakePoints();
  ParticleList& chain = curve->particles;
  // The chain has 2^iterations intervals; iterations 2 gives last 4 and five points.
  const size_t last = size_t{1} << Clamped(iterations, 0, kMaxIterations);
  chain.resize(last + 1);
  chain[0] = DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
  chain[last] = DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(1, 0, 0)));
  // Level by level, each walked from the start: the midpoints of the chain so far.
  for (size_t stride = last; stride > 1; stride /= 2) {
    for (size_t lo = 0; lo < last; lo += stride) {
      DS_SafePtr<PtclSysParticle> mid(new PtclSysParticle());
      AttachTransform<PtclTr_FractalPnt>(*mid, this, chain[lo], chain[lo + stride]);
      // Placed at once, so that the finer midpoints made next read a placed neighbour.
      mid->Update(0);
      chain[lo + stride / 2] = mid;
    }
  }
  return curve;
}

namespace {

// Midpoint first, then the left half, then on along the right half.
void UpdateMidpoints(ParticleList& chain, size_t lo, size_t hi) {
  // For (0, 4) the order is 2, 1, 3. Recursion goes only into left halves, so its depth stays at
  // the iteration count; the right half is handled by the loop.
  while (hi - lo > 1) {
    const size_t m = lo + (hi - lo) / 2;
    chain[m]->Update(0);
    UpdateMidpoints(chain, lo, m);
    lo = m;
  }
}

}  // namespace

void QXI_PtclSysPhys_FractalCurv::Update(const ParticleList&, float dt, ParticleList& out) {
  out.clear();
  // Set before the stripes are walked, so the midpoint transforms read this frame's step.
  phaseStep = speed.ScaledValue() * dt;
  phase += phaseStep;
  lastDt = dt;
  KeepStripes([dt](StripeRecord& record) {
    if (!record.leader->Update(dt)) return false;
    ParticleList& chain = record.points->particles;
    // The two ends carry no transforms and are not updated.
    if (chain.size() > 1) UpdateMidpoints(chain, 0, chain.size() - 1);
    return true;
  });
}

bool QXI_PtclSysPhys_FractalCurv::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_FractalCurv", 1);
  SaveParam(archive, iterations);
  SaveParam(archive, amplitude);
  return QXI_PtclSysPhys_Curves::Save(archive);
}

void QXI_PtclSysPhys_FractalCurv::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, iterations);
  ClampParam(iterations, 0, kMaxIterations);
  LoadParam(archive, amplitude);
  QXI_PtclSysPhys_Curves::Load(archive, archive.ReadParentVersion());
}

// ---- noise

QXI_PtclSysPhys_PerlinCurv::QXI_PtclSysPhys_PerlinCurv() {
  noiseAmplitude.base.SetScale(0.002f);
  noiseAmplitude.base.Set(50);
}

DS_SafePtr<QXI_PtclSysPhys_Points> QXI_PtclSysPhys_PerlinCurv::MakeCurve(PtclSysParticle& line) {
  const unsigned int octaveCount = Clamped(octaves, 1, kMaxOctaves);
  // Held in 64 bits: a first count up to 2^32 times a factor up to 2^15 + 1 cannot overflow. With
  // knots 2, octaves 1, 2 and 3 get 4, 6 and 10 knots.
  const uint64_t first = std::max(knots.Value(), 1u);
  // Knots of octave k: first x 2 for k = 1, else first x (2^(k - 1) + 1); no octave has
  // more than kMaxCurvePoints intervals.
  auto knotsOf = [first](unsigned int k) {
    const uint64_t factor = k == 1 ? 2 : (uint64_t{1} << (k - 1)) + 1;
    return std::min<uint64_t>(first * factor, kMaxCurvePoints + 1);
  };
  auto* driver = new PtclTr_PerlinCurve();
  for (unsigned int k = 1; k <= octaveCount; ++k) {
    driver->octaves.push_back(DS_SafePtr<QXI_PtclTransform>(new PtclTr_PerlinOctave(
        this, static_cast<unsigned int>(knotsOf(k) - 1), 1.0f / static_cast<float>(k))));
  }
  const uint64_t finest = knotsOf(octaveCount);
  // Each finest interval gets `subdivisions` extra points; knots 2, octaves 2, subdivisions 2 give
  // 5 x 2 + 6 = 16 points.
  const uint64_t count = std::min<uint64_t>((finest - 1) * subdivisions.Value() + finest, kMaxCurvePoints);
  DS_SafePtr<QXI_PtclSysPhys_Points> curve = TakePoints();
  for (uint64_t i = 0; i < count; ++i) {
    const float x = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    DS_SafePtr<PtclSysParticle> point(new PtclSysParticle(D3DXVECTOR3(x, 0, 0)));
    // Every point shares the same octave transforms, which are also held by the driver on the
    // line.
    for (const auto& octave : driver->octaves) point->AddTransform(octave);
    curve->particles.push_back(point);
  }
  // The driver runs with the line's update, before the points are updated.
  line.AddTransform(DS_SafePtr<QXI_PtclTransform>(driver));
  return curve;
}

void QXI_PtclSysPhys_PerlinCurv::Update(const ParticleList&, float dt, ParticleList& out) {
  out.clear();
  knotStep = knotSpeed.ScaledValue() * dt;
  knotTime += knotStep;
  scrollStep = scrollSpeed.ScaledValue() * dt;
  scrollOffset += scrollStep;
  KeepStripes([dt](StripeRecord& record) {
    if (!record.leader->Update(dt)) return false;
    // Updated with dt 0, so the points do not age; they follow the fields advanced above.
    for (const auto& point : record.points->particles) point->Update(0);
    return true;
  });
}

bool QXI_PtclSysPhys_PerlinCurv::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_PerlinCurv", 4);
  SaveParam(archive, subdivisions);
  noiseAmplitude.Save(archive);
  SaveParam(archive, octaves);
  SaveParam(archive, knots);
  SaveParam(archive, knotSpeed);
  SaveParam(archive, scrollSpeed);
  return QXI_PtclSysPhys_Curves::Save(archive);
}

void QXI_PtclSysPhys_PerlinCurv::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, subdivisions);
  ClampParam(subdivisions, 0, kMaxCurvePoints);
  // Version 2 reads only the amplitude base; octaves, knots and knot speed keep their defaults.
  if (version < 2) {
    noiseAmplitude.base.Set(0);
  } else if (version == 2) {
    LoadParam(archive, noiseAmplitude.base);
  } else {
    ReadGraphSpreadParam(archive, noiseAmplitude);
    LoadParam(archive, octaves);
    ClampParam(octaves, 1, kMaxOctaves);
    LoadParam(archive, knots);
    ClampParam(knots, 1, kMaxCurvePoints);
    LoadParam(archive, knotSpeed);
  }
  if (version >= 4) LoadParam(archive, scrollSpeed);
  QXI_PtclSysPhys_Curves::Load(archive, archive.ReadParentVersion());
}
