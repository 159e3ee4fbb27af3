#pragma once
#include "core/archive/archive.h"
#include "core/params/scaled_param.h"

// Gravity and drag of the point, sector and rectangle emit shapes, applied every frame by
// PtclTr_StandardForces.
class ForceParams {
 public:
  // Block version; from 2 the drag mode (before, drag follows the velocity: mode 3); the
  // gravity mode; gravity and drag with change notice.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  // 0 or less none, 1 added to acceleration y, 2 or more subtracted from it.
  MediaParamT<int> GravityMode;
  UINTSclaleTo<float> Gravity{5.0f, 0.0f, 0};
  // 0 or less none; 1 along the motion by the squared speed and the size spread; 2 the
  // same without the spread; 3 or more by the velocity.
  MediaParamT<int> DragMode;
  UINTSclaleTo<float> Drag{-0.01f, 0.0f, 50};
};
