/*
 * Builds one curve's ribbon as textured quads. Make measures the curve's 2D chord length and keeps
 * only the samples inside the line's visible fraction, cutting new samples where that range ends
 * between two of them. It then moves the kept samples into the ribbon's frame, sizes each one by
 * the width profile, and computes the strip's sides. WriteVertices and WriteIndices then read the
 * points_, ts_ and sides_ that the last Make left behind, so Make must be called first for the
 * same line and style. ProfileValue maps a fraction along the curve onto the start, middle or end
 * graph.
 */
#include "particles_classic/tree/curve_ribbon.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"

namespace {

// Reads the graph at x with a fresh cursor on each call. A param with no graph set reads as 1, so
// it leaves a product unchanged.
float GraphAt(const QXI_CustomGraph& graph, float x) {
  int cursor = 1;
  const QXI_VGraph* shape = graph.Value().Get();
  return shape ? shape->Evaluate(x, cursor) : 1.0f;
}

// x over a part's length; a part without length reads its graph at 1.
float PartFraction(float x, float length) { return length != 0 ? x / length : 1.0f; }

}  // namespace

// Works in pixels. For example, with start 10, middle 20, end 10, factor 1 and t 0.5, total is 40
// and x is 20. Then mid is 20, x is past the start, and `along` is 10, so the middle graph is read
// at 0.5.
float ProfileValue(const CurveProfileParams& profile, const CurveLengths& lengths, float lengthFactor,
                   float t) {
  const float total = lengths.Total() * lengthFactor;
  const float x = t * total;
  const float mid = total - lengths.start - lengths.end;
  // The stretched length leaves no room for a middle part, so both end graphs shape every point
  // together.
  if (mid <= 0) {
    return GraphAt(profile.start, PartFraction(x, lengths.start)) *
           GraphAt(profile.end, PartFraction(x - lengths.start - mid, lengths.end));
  }
  if (x < lengths.start) return GraphAt(profile.start, PartFraction(x, lengths.start));
  const float along = x - lengths.start;
  if (along <= mid) return GraphAt(profile.middle, along / mid);
  return GraphAt(profile.end, PartFraction(along - mid, lengths.end));
}

// Reuses the slots from earlier curves and grows the arrays only when count_ reaches their size.
// points_ and ts_ therefore always stay the same length.
void CurveRibbon::Add(const D3DXVECTOR3& at, float t) {
  if (count_ == points_.size()) {
    points_.emplace_back();
    ts_.push_back(0);
  }
  points_[count_].centre = at;
  ts_[count_] = t;
  ++count_;
}

size_t CurveRibbon::Make(const ParticleList& curve, const PtclSysParticle& line,
                         const CurveRibbonStyle& style) {
  count_ = 0;
  const size_t k = curve.size();
  if (k < 2) return 0;
  // Only grows, so the room is kept across curves.
  chord_.resize(std::max(chord_.size(), k));
  chord_[0] = 0;
  D3DXVECTOR3 previous = curve[0]->GetWorldPosition();
  for (size_t i = 1; i < k; ++i) {
    const D3DXVECTOR3 at = curve[i]->GetWorldPosition();
    // Uses only x and y, so z never adds to the length.
    chord_[i] = chord_[i - 1] + std::hypot(at.x - previous.x, at.y - previous.y);
    previous = at;
  }
  const float last = chord_[k - 1];
  const float start = std::clamp(line.lineValues[3], 0.0f, 1.0f);
  const float end = std::clamp(line.lineValues[2], 0.0f, 1.0f);
  // An empty or reversed visible range (start >= end) shows nothing.
  if (!(start < end)) return 0;

  // The visible part, its cut ends placed between the samples they fall between.
  const auto fraction = [&](size_t i) { return last > 0 ? chord_[i] / last : 0.0f; };
  // Adds a sample at fraction f, interpolating both the position and the chord value between
  // samples i-1 and i. Callers require a < f < b, so b > a and s lies in (0, 1).
  const auto cut = [&](size_t i, float f) {
    const float a = fraction(i - 1), b = fraction(i);
    const float s = (f - a) / (b - a);
    const D3DXVECTOR3 from = curve[i - 1]->GetWorldPosition(), to = curve[i]->GetWorldPosition();
    Add(from + (to - from) * s, chord_[i - 1] + (chord_[i] - chord_[i - 1]) * s);
  };
  // For example, with fractions 0, 0.5, 1 and a visible range of 0.25..0.75, this yields a cut at
  // 0.25, the sample at 0.5, and a cut at 0.75, then stops.
  for (size_t i = 0; i < k; ++i) {
    const float f = fraction(i);
    if (i > 0 && fraction(i - 1) < start && start < f) cut(i, start);
    if (f >= start && f <= end) Add(curve[i]->GetWorldPosition(), chord_[i]);
    if (i > 0 && fraction(i - 1) < end && end < f) {
      cut(i, end);
      break;
    }
  }
  if (count_ < 2) return count_ = 0;
  // One ribbon never outgrows one buffer's 16-bit indices.
  count_ = std::min(count_, kMaxStripPoints);

  // Into the ribbon's frame: scaled by its length, the pivot at the origin.
  const float total = style.lengths.Total() * line.lineValues[0];
  for (size_t i = 0; i < count_; ++i) {
    D3DXVECTOR3& at = points_[i].centre;
    // With pivotX -0.5 the x shift cancels and x is only scaled. With pivotX 0, x moves back half
    // a unit before scaling.
    at = D3DXVECTOR3((at.x - style.pivotX - 0.5f) * total, at.y * total, at.z * total);
    // ts_ holds chord lengths until here. Dividing by the last one maps the whole curve onto 0..1.
    if (style.normalise && last > 0) ts_[i] /= last;
    points_[i].halfWidth =
        line.lineValues[1] * style.ribbonWidth * 0.5f *
        (style.width ? ProfileValue(*style.width, style.lengths, line.lineValues[0], ts_[i]) : 1);
  }
  // Sized to the capacity rather than count_, so it also only grows.
  sides_.resize(points_.size());
  MakeStripSides(points_.data(), count_, sides_.data());
  return count_;
}

void CurveRibbon::WriteVertices(const PtclSysParticle& line, const CurveRibbonStyle& style,
                                DX_V::PCT* out) const {
  const float total = style.lengths.Total() * line.lineValues[0];
  const float repeat = style.cellAspect * style.ribbonWidth * line.lineValues[1];
  const D3DXVECTOR3 origin = line.GetWorldPosition();
  const float worldAlpha = line.GetWorldAlpha();
  const float left = line.texCell[2];
  const float middle = left + 0.5f * style.uScale * line.texCell[0];
  const float right = left + style.uScale * line.texCell[0];
  const uint32_t rgb = (SaturatedByte(line.colour.x) << 16) | (SaturatedByte(line.colour.y) << 8) |
                       SaturatedByte(line.colour.z);
  for (size_t i = 0; i < count_; ++i) {
    const float t = ts_[i];
    // The texture repeats once per `repeat` pixels of length. For example, t 0.5, total 200 and
    // repeat 40 give v = 2.5.
    const float v = repeat != 0 ? t * total / repeat : 0.0f;
    const float opacity =
        style.opacity ? ProfileValue(*style.opacity, style.lengths, line.lineValues[0], t) : 1;
    const D3DCOLOR colour =
        (SaturatedByte(static_cast<float>(style.alpha) * std::min(1.0f, worldAlpha * opacity)) << 24) | rgb;
    // A flag of 0 swaps the left and right u of that sample's corners.
    const bool turned = sides_[i].flag == 0;
    const float u[4] = {turned ? right : left, middle, turned ? left : right, turned ? left : right};
    D3DXVECTOR3 corners[4];
    StripCorners(points_[i].centre, sides_[i], points_[i].halfWidth, corners);
    for (int c = 0; c < 4; ++c) {
      D3DXVECTOR3 at;
      // Each corner goes through the line's matrix and is then placed at the line's world
      // position.
      Vec3TransformCoordPlain(&at, corners[c], line.localMatrix);
      at += origin;
      DX_V::PCT& vertex = *out++;
      vertex.x = at.x;
      vertex.y = at.y;
      vertex.z = at.z;
      vertex.colour = colour;
      vertex.u = u[c];
      vertex.v = v;
    }
  }
}

void CurveRibbon::WriteIndices(uint16_t base, uint16_t* out) const {
  // Covers samples 0..count_, with vertex numbers offset by `base` so that several ribbons can
  // share one buffer.
  WriteStripIndices(sides_.data(), 0, count_, base, out);
}
