/*
 * Reads and writes the old timeline-control block and converts it into a smart timing. Save writes
 * version 2. Load reads in the same order but takes the loop length only from version 2.
 * ConvertInto builds the timeline that matches the stored mode and copies its values into it.
 */
#include "core/timing/legacy_timeline.h"

#include "core/params/param_archive.h"
#include "core/timing/smart_timing.h"

// Blocks older than version 2 leave loopLength untouched in Load, so they keep this 1000.
DS_TimeLineControl::DS_TimeLineControl() {
  fadeIn.Set(50);
  fadeOut.Set(50);
  loopLength.Set(1000);
}

bool DS_TimeLineControl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_TimeLineControl", 2);
  archive->WriteInt(mode.Value());
  archive->WriteInt(applyMode.Value());
  const MediaParamT<unsigned int>* stored[] = {&offMin, &offMax, &onMin, &onMax, &fadeIn, &fadeOut};
  for (const auto* value : stored) archive->WriteUInt(value->Value());
  WriteKeyIntervals(archive, intervals);
  archive->WriteUInt(loopLength.Value());
  return true;
}

void DS_TimeLineControl::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadInt(mode.Value());
  archive->ReadInt(applyMode.Value());
  for (MediaParamT<unsigned int>* value : {&offMin, &offMax, &onMin, &onMax})
    archive->ReadUInt(value->Value());
  LoadParam(archive, fadeIn);
  LoadParam(archive, fadeOut);
  ReadKeyIntervals(archive, intervals);
  if (version >= 2) LoadParam(archive, loopLength);
}

void DS_TimeLineControl::ConvertInto(QXI_SmartTiming& timing) const {
  const int legacyMode = mode.Value();
  // Stored straight into the kind: no timeline is made for it here.
  timing.Value() = legacyMode >= 0 && legacyMode <= 3 ? legacyMode : kTimingContinuous;
  if (legacyMode == kTimingContinuous) {
    timing.SetTimeline(DS_SafePtr<QXI_Timing>(new QXI_ContinuesTimeLine));
  } else if (legacyMode == kTimingRandom) {
    auto* random = new QXI_RandomTimeLine;
    random->ranges.first.low.Set(offMin.Value());
    random->ranges.first.high.Set(offMax.Value());
    random->ranges.second.low.Set(onMin.Value());
    random->ranges.second.high.Set(onMax.Value());
    random->ranges.fadeIn.Set(fadeIn.Value());
    random->ranges.fadeOut.Set(fadeOut.Value());
    timing.SetTimeline(DS_SafePtr<QXI_Timing>(random));
  } else if (legacyMode == kTimingManual) {
    auto* manual = new QXI_ManualTimeLine;
    // Copies the whole interval set, and the legacy control keeps its own.
    manual->intervals = intervals;
    manual->loopLength.Set(loopLength.Value());
    timing.SetTimeline(DS_SafePtr<QXI_Timing>(manual));
  }
  // The apply mode is copied whatever the mode, including kinds that no branch above handled.
  timing.applyMode.Value() = applyMode.Value();
}
