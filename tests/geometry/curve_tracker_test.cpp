/*
 * Tests SplinePath sampling and CurveTracker, a cursor that walks a path's list of samples by
 * distance. Fill builds paths from nodes with zero handles. SamplesWithLengths builds sample lists
 * along x by hand and lets FillSegmentLengths derive each sample's length and cumulative fields.
 * The tests cover Seek, Advance, AdvanceOffset, SampleAt, StepToNextSample and CountSamplesAhead:
 * clamping at both ends, side offsets that move up on screen, finite results over zero-length
 * segments, and a step walk that makes exactly as many calls as CountSamplesAhead predicts. A
 * tracker reads the sample list it was built on while it walks, so it sees later rebuilds, resizes
 * and edits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/paths/spline_path.h"

namespace {

// True only if no component is NaN or infinite.
bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A spline path through `positions` with zero handles, sampled `perSegment` times.
void Fill(SplinePath& path, const std::vector<D3DXVECTOR3>& positions, int perSegment = 20) {
  // Nodes go straight into the point vector, bypassing any insert rule; perSegment is set before
  // Rebuild so that the sampling uses it.
  for (const D3DXVECTOR3& p : positions) path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(p));
  path.perSegment = perSegment;
  path.Rebuild();
}

// Samples made by hand: positions along x with the given segment lengths.
std::vector<CurveSample> SamplesWithLengths(const std::vector<float>& lengths) {
  // n lengths give n + 1 samples; for example, {2, 3, 5} places samples at x = 0, 2, 5 and 10, and
  // the last sample adds nothing.
  std::vector<CurveSample> samples(lengths.size() + 1);
  float x = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i].position = D3DXVECTOR3(x, 0, 0);
    if (i < lengths.size()) x += lengths[i];
  }
  // Only positions are set by hand; lengths and cumulative values come from FillSegmentLengths,
  // and directions keep their defaults.
  FillSegmentLengths(samples);
  return samples;
}

TEST(StraightPathTest, HundredUnitsSampledTwentyTimes) {
  SplinePath path;
  Fill(path, {{0, 0, 0}, {100, 0, 0}});
  ASSERT_EQ(path.Samples().size(), 21u);
  EXPECT_FLOAT_EQ(path.GetLength(), 100);
  EXPECT_FLOAT_EQ(path.Length(), 100);
  for (const CurveSample& s : path.Samples()) EXPECT_EQ(s.position.y, 0);
  // The last sample starts no segment, so its length and cumulative are both 0.
  EXPECT_EQ(path.Samples().back().length, 0);
  EXPECT_EQ(path.Samples().back().cumulative, 0);

  D3DXVECTOR3 point, direction;
  EXPECT_TRUE(path.PointAtDistance(100, 0, point, &direction));
  EXPECT_FLOAT_EQ(point.x, 100);
  // A distance past the end fails, but the point is still clamped to the end at x = 100.
  EXPECT_FALSE(path.PointAtDistance(100.5f, 0, point, &direction));
  EXPECT_FLOAT_EQ(point.x, 100);
  EXPECT_EQ(point.y, 0);
}

TEST(StraightPathTest, SideOffsetShiftsUpOnScreenWithTheSegmentAsDirection) {
  SplinePath path;
  Fill(path, {{0, 0, 0}, {100, 0, 0}});
  const auto tracker = path.CreateTracker();
  for (float distance : {30.0f, 50.0f, 77.0f}) {
    D3DXVECTOR3 plain, plainDirection, shifted, direction;
    ASSERT_TRUE(path.PointAtDistance(distance, 0, plain, &plainDirection));
    // A side offset of 10 moves the point 10 toward negative y, which is up on screen for a path
    // going right.
    ASSERT_TRUE(tracker->Seek(shifted, direction, distance, 10));
    EXPECT_FLOAT_EQ(shifted.x, plain.x);
    EXPECT_FLOAT_EQ(shifted.y, plain.y - 10);
    // Not normalised: the shifted segment itself.
    const CurveSample& segment = path.Samples()[tracker->SegmentIndex()];
    EXPECT_FLOAT_EQ(direction.x, segment.length);
    EXPECT_EQ(direction.y, 0);
    // Distance is measured within the current segment; adding the previous sample's cumulative,
    // which is the length up to that segment's start, gives back the whole distance.
    EXPECT_NEAR(tracker->Distance() +
                    (tracker->SegmentIndex() ? path.Samples()[tracker->SegmentIndex() - 1].cumulative : 0),
                distance, 1e-4f);
  }
}

TEST(CurveTrackerTest, SeekOutsideTheCurve) {
  SplinePath path;
  CurveTracker tracker(path.Samples());
  D3DXVECTOR3 p, d;
  // On an empty path, Seek fails and gives the origin with direction (1, 0, 0).
  EXPECT_FALSE(tracker.Seek(p, d, 5, 0));
  EXPECT_TRUE(p == D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(d == D3DXVECTOR3(1, 0, 0));

  Fill(path, {{3, 4, 0}});
  EXPECT_TRUE(tracker.Seek(p, d, 5, 0));  // sees the rebuilt samples
  EXPECT_TRUE(p == D3DXVECTOR3(3, 4, 0));
  EXPECT_TRUE(d == D3DXVECTOR3(1, 0, 0));
  // A negative distance fails and gives the origin, not the single node at (3, 4).
  EXPECT_FALSE(tracker.Seek(p, d, -1, 0));
  EXPECT_TRUE(p == D3DXVECTOR3(0, 0, 0));
}

TEST(CurveTrackerTest, AdvanceRunsToTheEndAndStaysOnTheLastSegment) {
  // Cumulative ends of the segments are 2, 5 and 10.
  const std::vector<CurveSample> samples = SamplesWithLengths({2, 3, 5});
  CurveTracker tracker(samples);
  D3DXVECTOR3 p, d;
  // Advancing 4 passes segment 0 (length 2) and stops 2 into segment 1, at x = 4.
  EXPECT_TRUE(tracker.Advance(p, d, 4));
  EXPECT_EQ(tracker.SegmentIndex(), 1);
  EXPECT_FLOAT_EQ(tracker.Distance(), 2);
  EXPECT_FLOAT_EQ(p.x, 4);
  EXPECT_TRUE(tracker.Advance(p, d, 1));  // exactly on a segment's end stays on it
  EXPECT_EQ(tracker.SegmentIndex(), 1);
  // Running past the end fails and clamps the cursor to the end of the last segment: index 2,
  // distance 5, x = 10.
  EXPECT_FALSE(tracker.Advance(p, d, 100));
  EXPECT_EQ(tracker.SegmentIndex(), 2);
  EXPECT_FLOAT_EQ(tracker.Distance(), 5);
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FALSE(tracker.Advance(p, d, 1));
  EXPECT_FLOAT_EQ(p.x, 10);
}

TEST(CurveTrackerTest, ZeroLengthSegmentsGiveNoNaN) {
  // The lengths put samples 0, 1 and 2 together at x = 0, followed by one 4-unit segment and a
  // zero-length last segment.
  std::vector<CurveSample> samples = SamplesWithLengths({0, 0, 4, 0});
  samples[2].direction = D3DXVECTOR3(0, 1, 0);
  CurveTracker tracker(samples);
  D3DXVECTOR3 p, d;
  EXPECT_TRUE(tracker.Advance(p, d, 0));
  EXPECT_TRUE(Finite(p) && Finite(d));
  EXPECT_TRUE(tracker.AdvanceOffset(p, d, 0, 3));
  EXPECT_TRUE(Finite(p) && Finite(d));
  EXPECT_FALSE(tracker.Advance(p, d, 10));  // ends on the zero-length last segment
  EXPECT_TRUE(Finite(p) && Finite(d));
  EXPECT_TRUE(tracker.Seek(p, d, 0, 2));
  EXPECT_TRUE(Finite(p) && Finite(d));

  // Stepping inside a zero-length segment takes the sample's direction, or (1, 0, 0).
  float step = 0;
  CurveTracker stepper(samples);
  stepper.StepToNextSample(step, p, d);
  EXPECT_TRUE(d == D3DXVECTOR3(1, 0, 0));
  // Advancing 0 + 0 + 4 lands exactly on the end of segment 2, and a segment's end stays on that
  // segment.
  stepper.Advance(p, d, 4);  // to the end of segment 2, then on to 3
  ASSERT_EQ(stepper.SegmentIndex(), 2);
  stepper.Advance(p, d, 0.5f);
  ASSERT_EQ(stepper.SegmentIndex(), 3);
  // The direction is changed after the tracker was built; the step below still sees it.
  samples[3].direction = D3DXVECTOR3(0, -1, 0);
  step = -1;
  stepper.StepToNextSample(step, p, d);
  EXPECT_TRUE(d == D3DXVECTOR3(0, -1, 0));
  EXPECT_TRUE(Finite(p));
}

TEST(CurveTrackerTest, SampleAtClampsAndShifts) {
  // Samples at x = 0, 2 and 5, each with direction (1, 0, 0).
  std::vector<CurveSample> samples = SamplesWithLengths({2, 3});
  for (CurveSample& s : samples) s.direction = D3DXVECTOR3(1, 0, 0);
  CurveTracker tracker(samples);
  D3DXVECTOR3 p, d;
  // Distance 9 clamps to the last sample at x = 5, and the side offset of 4 moves it to y = -4.
  ASSERT_TRUE(tracker.SampleAt(9, p, d, 4));
  EXPECT_TRUE(p == D3DXVECTOR3(5, -4, 0));
  ASSERT_TRUE(tracker.SampleAt(-3, p, d, 0));
  EXPECT_TRUE(p == D3DXVECTOR3(0, 0, 0));
  // With a single sample left there is no segment, and SampleAt fails.
  samples.resize(1);
  EXPECT_FALSE(tracker.SampleAt(0, p, d, 0));
}

// A walk as ribbons make it: one call per piece until the span is used up.
int WalkCalls(CurveTracker& tracker, float span) {
  int calls = 0;
  D3DXVECTOR3 p, d;
  for (float step = span; step > 0; ++calls) {
    tracker.StepToNextSample(step, p, d);
    EXPECT_TRUE(Finite(p) && Finite(d));
  }
  return calls;
}

TEST(CurveTrackerTest, StepWalkVisitsExactlyTheCountedSamples) {
  // Curved segments, coincident nodes (a run of zero-length segments) and a straight end.
  SplinePath path;
  // Nodes 1 and 2 coincide, so the sampling makes a run of zero-length segments; seven samples per
  // segment keep the count small.
  Fill(path, {{0, 0, 0}, {40, 30, 0}, {40, 30, 0}, {90, -20, 0}, {150, -20, 0}}, 7);
  path.PointVector()[1]->inHandle.Value() = D3DXVECTOR3(-10, 25, 0);
  path.PointVector()[3]->inHandle.Value() = D3DXVECTOR3(-30, 5, 0);
  // The handles were changed after Fill, so the samples must be rebuilt before they are read.
  path.Rebuild();
  int zeroLength = 0;
  for (size_t i = 0; i + 1 < path.Samples().size(); ++i) zeroLength += path.Samples()[i].length == 0;
  EXPECT_GT(zeroLength, 0);  // the rest of the coincident run differs by rounding only
  const float length = path.GetLength();
  int checked = 0;
  // The starts run from 0 to 5 past the end in steps of a 37th of the length, and each start is
  // paired with six spans, from a hundredth of a unit to twice the length.
  for (float start = 0; start <= length + 5; start += length / 37) {
    for (float span : {0.01f, 0.7f, 3.3f, 17.0f, length / 2, length * 2}) {
      const auto tracker = path.CreateTracker();
      D3DXVECTOR3 p, d;
      tracker->Seek(p, d, start, 0);
      const int counted = tracker->CountSamplesAhead(span);
      EXPECT_EQ(WalkCalls(*tracker, span), counted) << "from " << start << " over " << span;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);

  // Straight after Advance has run off the end, and from a stepped-on cursor.
  const auto tracker = path.CreateTracker();
  D3DXVECTOR3 p, d;
  // Advancing three times the length leaves the cursor clamped on the last segment.
  tracker->Advance(p, d, length * 3);
  const int fromTheEnd = tracker->CountSamplesAhead(1);
  EXPECT_EQ(fromTheEnd, 2);  // over the last sample onto itself
  EXPECT_EQ(WalkCalls(*tracker, 1), fromTheEnd);
  // After that walk only one sample lies ahead; zero and negative spans count none.
  EXPECT_EQ(tracker->CountSamplesAhead(1), 1);
  EXPECT_EQ(WalkCalls(*tracker, 1), 1);
  EXPECT_EQ(tracker->CountSamplesAhead(0), 0);
  EXPECT_EQ(tracker->CountSamplesAhead(-2), 0);
}

TEST(CurveTrackerTest, StepToNextSampleStopsAtSamplesAndAtTheSpan) {
  // Samples at x = 0, 2, 5 and 10.
  const std::vector<CurveSample> samples = SamplesWithLengths({2, 3, 5});
  CurveTracker tracker(samples);
  D3DXVECTOR3 p, d;
  float step = 6;
  // A step of 6 from x = 0 stops first at the sample at 2 and leaves 4 of the span.
  EXPECT_TRUE(tracker.StepToNextSample(step, p, d));
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(step, 4);
  EXPECT_TRUE(tracker.StepToNextSample(step, p, d));
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(step, 1);
  // The last call ends inside segment 2 at x = 6, returns false and zeroes the step.
  EXPECT_FALSE(tracker.StepToNextSample(step, p, d));
  EXPECT_FLOAT_EQ(p.x, 6);
  EXPECT_TRUE(d == D3DXVECTOR3(1, 0, 0));
  EXPECT_EQ(step, 0);
  EXPECT_EQ(tracker.SegmentIndex(), 2);
  EXPECT_EQ(tracker.Distance(), 0);  // the span's remainder is not kept

  // One sample makes no segment: the step fails, is zeroed, and no samples are counted ahead.
  std::vector<CurveSample> one(1);
  CurveTracker empty(one);
  step = 3;
  EXPECT_FALSE(empty.StepToNextSample(step, p, d));
  EXPECT_EQ(step, 0);
  EXPECT_EQ(empty.CountSamplesAhead(3), 0);
}

}  // namespace
