#pragma once
#include <utility>
#include <vector>

#include "core/params/media_param_t.h"

class DS_IOF_Archive;

// An integer (not stored) and the stops of a gradient: positions in 0..1 and colours.
using GradientStops = std::pair<int, std::vector<std::pair<float, unsigned long>>>;

// A colour gradient: white at 0, grey at 0.5, black at 1 by default.
class SmartGradientColor : public MediaParamT<GradientStops> {
 public:
  SmartGradientColor();

  // The colour at `t`, blended channel by channel between the stops around it. 0 for t
  // outside 0..1 or fewer than two stops; the last stop's colour at or after it.
  unsigned long GetColor(float t) const;

  // The stop count (int), then each stop's position (float) and colour (int), straight
  // into the stops.
  void LoadStops(DS_IOF_Archive& archive);
  void SaveStops(DS_IOF_Archive& archive) const;
};
