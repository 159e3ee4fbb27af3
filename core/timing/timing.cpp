/*
 * Sets up and stores the two ranges and two fades that the random and dependent timelines draw
 * their durations from.
 */
#include "core/timing/timing.h"

#include "core/params/param_archive.h"

DurationRanges::DurationRanges(unsigned int firstLow, unsigned int firstHigh, unsigned int secondLow,
                               unsigned int secondHigh)
    : first(firstLow, firstHigh), second(secondLow, secondHigh) {
  fadeIn.Set(50);
  fadeOut.Set(50);
}

void DurationRanges::Load(DS_IOF_Archive& archive) {
  // Load and Save list the six values in the same order. Changing one list without the other
  // misreads every stored block.
  MediaParamT<unsigned int>* stored[] = {&first.low,   &first.high, &second.low,
                                         &second.high, &fadeIn,     &fadeOut};
  for (auto* value : stored) LoadParam(archive, *value);
}

void DurationRanges::Save(DS_IOF_Archive& archive) const {
  const MediaParamT<unsigned int>* stored[] = {&first.low,   &first.high, &second.low,
                                               &second.high, &fadeIn,     &fadeOut};
  for (const auto* value : stored) archive->WriteUInt(value->Value());
}
