/*
 * Implements two line controllers that draw part of a path on each update. Each one runs the
 * static line's update, reads the current timing (all zeros when there is none), may restart the
 * head, works out a span along the path and passes it to BuildStrip. The growing line runs from
 * the start to a head at value times the path length, or from the path's end backwards in state 3
 * when shrinking is set. The sliding line moves a window of slideLength along the path plus that
 * window, driven by phase.
 */
#include "particles_classic/lines/growing_lines.h"

#include "core/params/param_archive.h"

namespace {

struct TimelineView {
  int state = 0;
  float value = 0, phase = 0, cycle = 0;
};

TimelineView ReadTimeline(const QXI_SmartTiming& timing) {
  TimelineView view;
  // With no current timing every field stays zero, which the updates read as state 0 with a
  // zero-length cycle.
  if (const QXI_Timing* t = timing.Current()) {
    view.state = t->GetState();
    view.value = t->GetValue();
    view.phase = t->GetPhase();
    view.cycle = t->GetCycleLength();
  }
  return view;
}

}  // namespace

// ---- QXI_GrovingLine --------------------------------------------------------------------------

bool QXI_GrovingLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_GrovingLine", kVersion);
  growthWidthTaper.Save(archive);
  growthOpacityTaper.Save(archive);
  archive->WriteLong(shrinkFromStart.Value());
  return QXI_StaticLineCtrl::Save(archive);
}

void QXI_GrovingLine::Load(DS_IOF_Archive& archive, int version) {
  growthWidthTaper.Load(archive);
  growthOpacityTaper.Load(archive);
  // Files before version 2 have no shrink field, and the value 0 keeps the span anchored at the
  // path's start.
  if (version >= 2) {
    ReadLongValue(archive, shrinkFromStart.Value());
  } else {
    shrinkFromStart.Assign(0);
  }
  LoadParentPart(archive, [&](int parentVersion) { QXI_StaticLineCtrl::Load(archive, parentVersion); });
}

float QXI_GrovingLine::GetWidthAt(float r) const {
  const float length = PathLength();
  // The two tapers multiply: the first is measured from the start over r, the second backwards
  // from the head over headDistance - r.
  return width.ScaledValue() * TaperOver(r, length, widthTaper) *
         TaperOver(headDistance - r, length, growthWidthTaper);
}

float QXI_GrovingLine::GetOpacityAt(float r) const {
  const float length = PathLength();
  return static_cast<float>(lineParams.colours.transparency.ScaledValue()) *
         TaperOver(r, length, opacityTaper) * TaperOver(headDistance - r, length, growthOpacityTaper);
}

void QXI_GrovingLine::Span(int state, float value, float& from, float& to) {
  lastState = state;
  const float length = PathLength();
  headDistance = value * length;
  // Example: length 200 and value 0.25 give a head at 50; the span is normally [0, 50], or [150,
  // 200] in state 3 with shrinking set.
  if (shrinkFromStart.Value() != 0 && lastState == 3) {
    from = length - headDistance;
    to = length;
  } else {
    from = 0;
    to = headDistance;
  }
}

void QXI_GrovingLine::Update(float time) {
  QXI_StaticLineCtrl::Update(time);
  const TimelineView t = ReadTimeline(timing);
  // lastState still holds the previous update's state here, because Span sets it afterwards; so
  // the head restarts on every update outside state 1 when the cycle is 0, or otherwise once right
  // after leaving state 1.
  if (t.state != 1 && (t.cycle == 0 || lastState == 1)) RestartHead(t.cycle);
  float from = 0, to = 0;
  Span(t.state, t.value, from, to);
  BuildStrip(from, to);
}

// ---- QXI_SlidingLine --------------------------------------------------------------------------

bool QXI_SlidingLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SlidingLine", kVersion);
  archive->WriteUInt(slideLength.Value());
  archive->WriteLong(slideMode.Value());
  return QXI_StaticLineCtrl::Save(archive);
}

void QXI_SlidingLine::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(slideLength.Value());
  ReadLongValue(archive, slideMode.Value());
  LoadParentPart(archive, [&](int parentVersion) { QXI_StaticLineCtrl::Load(archive, parentVersion); });
}

float QXI_SlidingLine::GetWidthAt(float r) const {
  const float length = static_cast<float>(slideLength.Value());
  // A slide length of 0 leaves the width untapered; otherwise the taper receives 1 at r = 0 and 0
  // at r = slideLength.
  return width.ScaledValue() * (length > 0 ? Taper(1 - r / length, widthTaper) : 1.0f);
}

float QXI_SlidingLine::GetOpacityAt(float r) const {
  const float length = static_cast<float>(slideLength.Value());
  return static_cast<float>(lineParams.colours.transparency.ScaledValue()) *
         (length > 0 ? Taper(1 - r / length, opacityTaper) : 1.0f);
}

void QXI_SlidingLine::FollowState(int state, float cycleLength) {
  // Only the change from running into state 0 acts: mode 1 flips the direction on each pass, and
  // every other mode goes back to forward.
  if (running && state == 0) {
    running = false;
    if (slideMode.Value() == 1) {
      reversePath = !reversePath;
      Resample();
    } else if (reversePath) {
      reversePath = false;
      Resample();
    }
    const float length = PathLength();
    const float run = length + static_cast<float>(slideLength.Value());
    // The head restarts with the share of the cycle spent on the path itself; for example path
    // 300, slide 100 and cycle 4 give 3.
    RestartHead(run > 0 ? cycleLength * length / run : 0.0f);
  } else if (!running && state != 0) {
    running = true;
  }
}

void QXI_SlidingLine::Span(float phase, float& from, float& to) const {
  const float length = static_cast<float>(slideLength.Value());
  // The front runs from 0 to path length plus window length, so at phase 1 the tail reaches the
  // path's end; for example path 300, window 100 and phase 0.5 give to 200 and from 100.
  to = (PathLength() + length) * phase;
  from = to - length;
  if (from < 0) from = 0;
}

void QXI_SlidingLine::Update(float time) {
  QXI_StaticLineCtrl::Update(time);
  const TimelineView t = ReadTimeline(timing);
  FollowState(t.state, t.cycle);
  float from = 0, to = 0;
  Span(t.phase, from, to);
  // Past the path's end the head fades out of its variation.
  if (to > PathLength() && !heads.empty()) heads.front()->values[2] = 0;
  BuildStrip(from, to);
}
