#pragma once
#include "core/params/angle_params.h"
#include "core/params/spread_params.h"

// The class-specific blocks of the track, swarm and flow physics, read by their followers.

// How a follower runs along its curve.
class TrackMotionParams {
 public:
  // Block version (not used), speed with change notice, the three settings directly.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> speed{1.0f, 0.0f, 50};  // curve units per second
  MediaParamT<int> pingPong{1};               // forth and back instead of restarting
  MediaParamT<int> easing;                    // 0 linear, 1 to 4 the easing curves
  MediaParamT<int> orientation;               // 0 none, 1 tangent, 2 mirror x, 3 mirror y
};

// The motion block every track holds: the motion, then the perspective.
class TrackPerspectiveParams : public TrackMotionParams {
 public:
  // Block version, depth with change notice, reverse directly from block version 2, then
  // the motion form. The fixed position and phase are never stored.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> depth{0.1f, 0.0f, 50};
  MediaParamT<int> reverse;
  MediaParamT<int> fixedPosition;
  UINTSclaleTo<float> fixedPhase{0.01f, 0.0f, 0};
};

// The waits of a track follower before and after each lap.
class TrackTimingParams {
 public:
  // Block version (not used); each pause by the set rule and then notified once more, so
  // its controls always hear of the load; the hide switches directly.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  TimeParam startPause;
  TimeParam endPause;
  MediaParamT<int> hideAtStart;
  MediaParamT<int> hideAtEnd;
};

// The insect-like wandering of a swarm.
class SwarmParams {
 public:
  // Block version (not used), the four values with change notice.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> speed{0.02f, 0.0f, 100};
  UINTSclaleTo<float> verticalFactor{0.01f, 0.0f, 100};
  UINTSclaleTo<float> changeFrequency{0.02f, 0.1f, 50};  // per second
  UINTSclaleTo<float> turnTime{0.02f, 0.02f, 20};        // seconds
};

// A stream across a shape in one direction, with some sway.
class FlowParams {
 public:
  FlowParams();
  // Block version (not used), speed base and spread, direction, sway, with change notice.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  SpreadFloatParam speed;  // default 100
  QXI_SmartAngle direction;
  UINTSclaleTo<float> sway{0.01f, 0.0f, 0};
};
