#pragma once
#include "core/timing/timelines.h"

class QXI_SmartTiming;

// The timing record of older projects. It is read only to be converted into a timeline.
class DS_TimeLineControl final : public DS_IOF_Item {
 public:
  DS_TimeLineControl();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Gives `timing` the kind, timeline and apply mode this record stands for.
  void ConvertInto(QXI_SmartTiming& timing) const;

  MediaParamT<int> mode;
  MediaParamT<int> applyMode;
  MediaParamT<unsigned int> offMin{100};
  MediaParamT<unsigned int> offMax{100};
  MediaParamT<unsigned int> onMin{100};
  MediaParamT<unsigned int> onMax{100};
  TimeParam fadeIn;
  TimeParam fadeOut;
  KeyIntervalSet intervals;
  TimeParam loopLength;
};
