/*
 * Checks the three curve makers (straight lines, midpoint fractals and noise curves) by emitting
 * one line per parent particle and reading back the points stored in its record. Parents come from
 * Parent, which attaches a max-age transform and steps the parent once. Lines are emitted through
 * EmitOne, which also checks that the record's leader is the emitted particle and is tied to that
 * parent. Later tests step parents and makers together to see lines follow their parent's death,
 * read parameter graphs each step, rebuild on regeneration, and come and go without allocating
 * once warm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "node_fixtures.h"
#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/transforms/curve_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "support/allocation_counter.h"

namespace {

// The max-age transform ends the parent once it has aged `lifetime`; ALineGoesWithItsParent ages a
// parent of 0.5 by 0.5 to kill it.
DS_SafePtr<PtclSysParticle> Parent(float lifetime = 100) {
  DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(1, 2, 0)));
  AttachTransform<PtclTr_MaxAge>(*p, lifetime);
  p->Update(0);
  return p;
}

// Reads only the first record's points, in the order the maker stored them.
std::vector<float> CurveXs(const QXI_PtclSysPhys_Curves& curves) {
  std::vector<float> xs;
  for (const auto& p : curves.stripes.at(0).points->particles) xs.push_back(p->position.x);
  return xs;
}

// Emits one line for one parent; the emitted particle and its record match.
void EmitOne(QXI_PtclSysPhys_Curves& curves, const DS_SafePtr<PtclSysParticle>& parent) {
  ParticleList out;
  curves.Emit({parent}, out);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(curves.stripes.size(), 1u);
  EXPECT_EQ(curves.stripes[0].leader, out[0]);
  EXPECT_EQ(out[0]->parent, parent);
  EXPECT_EQ(out[0]->flags, PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent);
}

TEST(CurvesTest, PointCountsOfTheThreeKinds) {
  QXI_PtclSysPhys_LineCurv line;
  line.segments.Set(4);
  EmitOne(line, Parent());
  // Four segments give five evenly spaced points from 0 to 1 along x.
  EXPECT_EQ(CurveXs(line), std::vector<float>({0, 0.25f, 0.5f, 0.75f, 1}));

  struct Case {
    unsigned int iterations;
    size_t points;
  };
  // A fractal of n iterations has 2^n + 1 points: 0 gives the two ends, 5 gives 33, and 99 is held
  // to 2^14 + 1 = 16385.
  for (const Case& c : {Case{0, 2}, Case{5, 33}, Case{99, 16385}}) {
    QXI_PtclSysPhys_FractalCurv fractal;
    fractal.iterations.Set(c.iterations);
    EmitOne(fractal, Parent());
    EXPECT_EQ(fractal.stripes[0].points->particles.size(), c.points) << c.iterations;
  }

  struct NoiseCase {
    unsigned int octaves, knots, subdivisions;
    size_t points;
  };
  // With no subdivisions the point count is the knot count K in each case's comment; subdivisions
  // add points inside each interval. The all-zero case still gives two points, and huge knot and
  // subdivision counts are held to 16384.
  const NoiseCase noise[] = {
      {1, 2, 0, 4},   // K = 4
      {1, 2, 2, 10},  // 3 intervals of 3
      {3, 1, 0, 5},   // K = 2^2 + 1
      {2, 2, 2, 16},  // the defaults: K = 6
      {0, 0, 0, 2},   // at least one octave and one knot
      {16, 4000000000u, 4000000000u, 16384},
  };
  for (const NoiseCase& c : noise) {
    QXI_PtclSysPhys_PerlinCurv perlin;
    perlin.octaves.Set(c.octaves);
    perlin.knots.Set(c.knots);
    perlin.subdivisions.Set(c.subdivisions);
    EmitOne(perlin, Parent());
    const ParticleList& points = perlin.stripes[0].points->particles;
    ASSERT_EQ(points.size(), c.points) << c.octaves << " " << c.knots;
    // Whatever the counts, the curve starts at x 0 and ends at x 1.
    EXPECT_EQ(points.front()->position.x, 0);
    EXPECT_EQ(points.back()->position.x, 1);
  }
}

TEST(CurvesTest, LineValuesComeFromTheirParametersEachStep) {
  QXI_PtclSysPhys_LineCurv line;
  const unsigned int bases[4] = {3, 5, 7, 11};  // A, B, C, D
  GraphSpreadParam* params[4] = {&line.lineValueA, &line.lineValueB, &line.lineValueC, &line.lineValueD};
  for (int k = 0; k < 4; ++k) params[k]->base.Set(bases[k]);
  // D's graph falls from 1 to 0 over the life, so at a life fraction of 0.25 D is 11 × 0.75 while
  // A, B and C keep their bases.
  line.lineValueD.graph.SetGraph(LineGraph({{0, 1}, {1, 0}}));
  // A life of 1 makes the parent's age equal its life fraction, so aging by 0.25 gives 0.25.
  auto parent = Parent(1);
  EmitOne(line, parent);
  ParticleList out;
  parent->Update(0.25f);
  line.Update(ParticleList(), 0.25f, out);
  const PtclSysParticle& l = *line.stripes[0].leader;
  EXPECT_FLOAT_EQ(l.lifeFraction, 0.25f);
  EXPECT_FLOAT_EQ(l.lineValues[0], 3);
  EXPECT_FLOAT_EQ(l.lineValues[1], 5);
  EXPECT_FLOAT_EQ(l.lineValues[2], 7);
  EXPECT_FLOAT_EQ(l.lineValues[3], 11 * 0.75f);
  // The alpha rises over the first quarter of the life and holds to the last.
  EXPECT_FLOAT_EQ(l.alpha, 1);
}

TEST(CurvesTest, ALineGoesWithItsParent) {
  QXI_PtclSysPhys_LineCurv line;
  auto parent = Parent(0.5f);
  EmitOne(line, parent);
  auto other = Parent();
  ParticleList out;
  // A second parent gets its own line, so two records exist before the step.
  line.Emit({other}, out);
  // Aging the first parent by its whole life of 0.5 ends it; after the step only the second
  // parent's line is left.
  parent->Update(0.5f);
  line.Update(ParticleList(), 0.1f, out);
  ASSERT_EQ(line.stripes.size(), 1u);
  EXPECT_EQ(line.stripes[0].leader->parent, other);
}

TEST(CurvesTest, FractalMidpointsLieAcrossTheirSegments) {
  QXI_PtclSysPhys_FractalCurv flat;
  flat.iterations.Set(3);
  // With amplitude 0, three iterations leave 9 points spaced 1/8 apart on the x axis.
  flat.amplitude.Set(0);
  EmitOne(flat, Parent());
  ParticleList out;
  flat.Update(ParticleList(), 0.1f, out);
  for (size_t i = 0; i < 9; ++i) {
    const PtclSysParticle& p = *flat.stripes[0].points->particles[i];
    EXPECT_FLOAT_EQ(p.position.x, static_cast<float>(i) / 8);
    EXPECT_EQ(p.position.y, 0);
  }
  // With an amplitude the middle point stands off the line by at most A times its length,
  // and the offsets drift from step to step.
  QXI_PtclSysPhys_FractalCurv bolt;
  bolt.iterations.Set(1);
  EmitOne(bolt, Parent());
  const PtclSysParticle& mid = *bolt.stripes[0].points->particles[1];
  // Taken before any step, to show that Update moves the offset.
  const float before = mid.position.y;
  bolt.Update(ParticleList(), 0.05f, out);
  EXPECT_FLOAT_EQ(mid.position.x, 0.5f);
  EXPECT_LE(std::fabs(mid.position.y), 0.2f);
  EXPECT_NE(mid.position.y, before);
}

TEST(CurvesTest, NoiseDisplacesThePointsOffsetsWithinTheAmplitude) {
  QXI_PtclSysPhys_PerlinCurv perlin;
  perlin.octaves.Set(1);
  perlin.knots.Set(2);
  perlin.subdivisions.Set(3);
  EmitOne(perlin, Parent());
  ParticleList out;
  perlin.Update(ParticleList(), 0.1f, out);
  float largest = 0;
  for (const auto& p : perlin.stripes[0].points->particles)
    largest = std::max(largest, std::fabs(p->offset.x));
  EXPECT_GT(largest, 0);
  // Offsets are nonzero but stay within 0.1 of the straight line.
  EXPECT_LE(largest, 0.1f);
  // A knot value is reached exactly at its knot: the octave value at u = 0 and u = 1
  // (one whole turn of the table later) agree.
  PtclTr_PerlinOctave octave(&perlin, 3, 1);
  EXPECT_EQ(octave.ValueAt(0), octave.ValueAt(4.0f / 3));
  // Even a huge negative input must give a finite value.
  EXPECT_TRUE(std::isfinite(octave.ValueAt(-1e30f)));
}

TEST(CurvesTest, RegenerateGivesEachLineANewCurve) {
  QXI_PtclSysPhys_PerlinCurv perlin;
  EmitOne(perlin, Parent());
  PtclSysParticle& line = *perlin.stripes[0].leader;
  const size_t transforms = line.transforms.size();
  const PtclSysParticle* firstPoint = perlin.stripes[0].points->particles[0].Get();
  perlin.RegenerateCurves();
  // Regenerating adds no transforms to the leader, so repeated calls do not pile them up.
  EXPECT_EQ(line.transforms.size(), transforms);
  // A new first point object shows the curve was rebuilt rather than moved.
  EXPECT_NE(perlin.stripes[0].points->particles[0].Get(), firstPoint);
}

TEST(CurvesTest, LinesComeAndGoWithoutAllocatingOnceWarm) {
  QXI_PtclSysPhys_FractalCurv fractal;
  QXI_PtclSysPhys_PerlinCurv perlin;
  QXI_PtclSysPhys_LineCurv line;
  QXI_PtclSysPhys_Curves* kinds[] = {&fractal, &perlin, &line};
  ParticleList parents;
  // Parent i lives (i + 1) / 30, so at a step of 1/30 one parent dies each frame in turn; its
  // replacement lives 30 frames, keeping that cadence.
  for (int i = 0; i < 30; ++i) parents.push_back(Parent(static_cast<float>(i + 1) / 30));
  ParticleList out;
  // One reused slot, so emitting for a replacement builds no new list.
  ParticleList born(1);
  int frame = 0;
  // Each frame the parents age; the one that died is replaced and the new one gets a line
  // of each kind.
  auto run = [&](int frames) {
    for (int f = 0; f < frames; ++f, ++frame) {
      for (auto& parent : parents) {
        // Update returns true while the parent lives; a dead one is swapped for a fresh parent.
        if (parent->Update(1 / 30.0f)) continue;
        parent = Parent(1);
        born[0] = parent;
        for (auto* kind : kinds) kind->Emit(born, out);
      }
      for (auto* kind : kinds) kind->Update(ParticleList(), 1 / 30.0f, out);
    }
  };
  // The 120 warm-up frames fill every maker's storage before the 60 counted frames.
  run(120);
  AllocationCounter counter;
  run(60);
  EXPECT_EQ(counter.Count(), 0);
  // Lines must still exist, so the zero count does not come from an empty maker.
  EXPECT_GT(fractal.stripes.size(), 20u);
}

}  // namespace
