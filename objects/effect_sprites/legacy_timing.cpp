#include "objects/effect_sprites/legacy_timing.h"

#include "core/timing/smart_timing.h"
#include "core/timing/timelines.h"

void InstallLegacyRandomTimeline(QXI_SmartTiming& timing, unsigned int off, unsigned int on,
                                 unsigned int first, unsigned int fade) {
  DS_SafePtr<QXI_Timing> timeline(QXI_Timing::CreateByName(L"QXI_RandomTimeLine").release());
  auto* random = dynamic_cast<QXI_RandomTimeLine*>(timeline.Get());
  if (!random) return;
  DurationRanges& ranges = random->ranges;
  ranges.first.low.Set(off);
  ranges.first.high.Set(off);
  ranges.second.low.Set(on);
  ranges.second.high.Set(on);
  ranges.fadeIn.Set(first);
  ranges.fadeOut.Set(fade);
  timing.SetTimeline(timeline);
}
