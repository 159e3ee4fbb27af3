/*
 * Checks the path routines against a straight 100-unit test curve sampled every 25 units, so
 * positions, lifetimes and sample indices can be read off directly. The fixture shares one curve,
 * speed and width across the tests. BandParticle sets values[6] to 0.5, so every placed particle
 * sits at y = -5. The tracker test reseeds rand to predict the speed-factor draw, then steps the
 * particle past the end. The point routines run through Apply with a shared cursor, and a
 * one-sample curve checks the indexed routine's refusal.
 */
#include "particles_classic/routines/path_routines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "geometry/paths/curve.h"
#include "particle_fixtures.h"

namespace {

using namespace particle_fixtures;

// A straight path along x from 0 to `length`, sampled every 25 units.
class StraightCurve : public QXI_Curve {
 public:
  // Rebuild runs in the body, after length_ is initialised, so BuildSamples reads the real length.
  explicit StraightCurve(float length) : length_(length) { Rebuild(); }
  std::vector<CurveSample> BuildSamples(int) const override {
    std::vector<CurveSample> samples;
    // The inclusive bound gives length/25 + 1 samples: five for 100, one for 0.
    for (float x = 0; x <= length_; x += 25) {
      CurveSample s;
      s.position = D3DXVECTOR3(x, 0, 0);
      s.direction = D3DXVECTOR3(1, 0, 0);
      samples.push_back(s);
    }
    FillSegmentLengths(samples);
    return samples;
  }

 private:
  float length_;
};

class PathRoutinesTest : public ::testing::Test {
 protected:
  // Every test relies on samples at 0, 25, 50, 75 and 100.
  void SetUp() override { ASSERT_EQ(path.Samples().size(), 5u); }

  // values[6] x factors[6] x width = 0.5 x 1 x 10: five units to the left of travel.
  DS_SafePtr<ClassicParticle> BandParticle() {
    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->values[6] = 0.5f;
    return p;
  }

  StraightCurve path{100};
  UINTSclaleTo<float> speed{1.0f, 0.0f, 50};
  MediaParamT<unsigned int> width{10};
};

TEST_F(PathRoutinesTest, TrackerMovesAtItsOwnSpeedFactorAndEndsPastThePath) {
  srand(21);
  // Mirrors the constructor's draw: with rand() = r, the factor is 1.5 - 0.5 r / 32767, between 1
  // and 1.5.
  const float factor = 2 - (rand() / 32767.0f * (1 - 0.5f) + 0.5f);
  srand(21);
  IPR_PathTracker* tracker = new IPR_PathTracker(path, speed, width, 0.5f);
  EXPECT_FLOAT_EQ(tracker->speedFactor, factor);
  EXPECT_FLOAT_EQ(tracker->GetLifetime(), 100);

  DS_SafePtr<ClassicParticle> p = BandParticle();
  p->SetControlRoutine(Hold(tracker));
  EXPECT_TRUE(p->Update(0.5f));
  // Half a second covers 25 units at factor 1, scaled here by the drawn factor.
  EXPECT_NEAR(p->values[0], 25 * factor, 1e-4f);
  EXPECT_NEAR(p->position.x, 25 * factor, 1e-3f);
  EXPECT_NEAR(p->position.y, -5, 1e-4f);
  EXPECT_GT(p->velocity.x, 0);
  EXPECT_FALSE(p->Update(2));  // 100 units more: past the end
}

TEST_F(PathRoutinesTest, ConstPathLivesForThePathsLengthReadLive) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->SetControlRoutine(Hold(new IPR_ConstPath(path, speed)));
  EXPECT_FLOAT_EQ(p->controlRoutine->GetLifetime(), 100);
  // After 2 s the age equals the length of 100 exactly, which still counts as alive; any further
  // step ends it.
  EXPECT_TRUE(p->Update(2));  // 100: at the end still lives
  EXPECT_FALSE(p->Update(0.01f));
}

TEST_F(PathRoutinesTest, PathPointsPlaceTheParticleByAgeOrByIndex) {
  DS_SafePtr<CurveTracker> cursor = path.CreateTracker();
  struct Case {
    const char* name;
    bool indexed;
    float age;
    int pathIndex;
    bool onPath;
    float x;
    float y;
    int pathIndexAfter;
  };
  // At age 60 the particle lies in the segment starting at sample 2 (x = 50). Past the end it
  // stops at x = 100 with index 3, the last segment's start. An index above the range places it at
  // the end, one below at the start, and both leave pathIndex as given.
  const Case cases[] = {
      {"by age", false, 60, 0, true, 60, -5, 2},
      {"by age, past the end", false, 150, 0, false, 100, -5, 3},
      {"by index", true, 0, 3, true, 75, -5, 3},
      {"by index, clamped", true, 0, 99, true, 100, -5, 99},
      {"by index, below the start", true, 0, -4, true, 0, -5, -4},
  };
  for (const Case& c : cases) {
    DS_SafePtr<ClassicParticle> p = BandParticle();
    p->values[0] = c.age;
    p->pathIndex = c.pathIndex;
    DS_SafePtr<InnerParticleRoutine> routine =
        c.indexed ? Hold(new IPR_IndexedPathPoint(width, cursor)) : Hold(new IPR_PathPoint(width, cursor));
    EXPECT_EQ(routine->Apply(0, *p), c.onPath) << c.name;
    EXPECT_NEAR(p->position.x, c.x, 1e-3f) << c.name;
    EXPECT_NEAR(p->position.y, c.y, 1e-4f) << c.name;
    EXPECT_EQ(p->pathIndex, c.pathIndexAfter) << c.name;
  }
}

TEST_F(PathRoutinesTest, AnIndexedPointNeedsTwoSamples) {
  StraightCurve single(0);
  ASSERT_EQ(single.Samples().size(), 1u);
  DS_SafePtr<ClassicParticle> p = BandParticle();
  // A single sample has no segment to place the particle on, so Apply returns false.
  EXPECT_FALSE(IPR_IndexedPathPoint(width, single.CreateTracker()).Apply(0, *p));
}

}  // namespace
