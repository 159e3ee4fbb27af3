/*
 * Turns older stored timing values into a random timeline and makes it the current one. The
 * four-value form duplicates the off and on values into both ends of their ranges. The six-value
 * form creates the timeline by its class name and leaves the timing unchanged when that name does
 * not produce a random timeline.
 */
#include "objects/effect_sprites/legacy_timing.h"

#include "core/timing/smart_timing.h"
#include "core/timing/timelines.h"

void InstallLegacyRandomTimeline(QXI_SmartTiming& timing, unsigned int off, unsigned int on,
                                 unsigned int first, unsigned int fade) {
  // For example, off 15 and on 30 give ranges of 15–15 and 30–30, so each duration is fixed.
  InstallLegacyRandomTimeline(timing, {off, off, on, on, first, fade});
}

void InstallLegacyRandomTimeline(QXI_SmartTiming& timing, const unsigned int (&values)[6]) {
  DS_SafePtr<QXI_Timing> timeline(QXI_Timing::CreateByName(L"QXI_RandomTimeLine").release());
  auto* random = dynamic_cast<QXI_RandomTimeLine*>(timeline.Get());
  if (!random) return;
  DurationRanges& ranges = random->ranges;
  ranges.first.low.Set(values[0]);
  ranges.first.high.Set(values[1]);
  ranges.second.low.Set(values[2]);
  ranges.second.high.Set(values[3]);
  ranges.fadeIn.Set(values[4]);
  ranges.fadeOut.Set(values[5]);
  timing.SetTimeline(timeline);
}
