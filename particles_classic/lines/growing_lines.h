#pragma once
#include "particles_classic/lines/line_ctrl.h"

// A ribbon that grows along its path from the start as its timeline's value rises, and
// with `shrinkFromStart` leaves the start while the timeline is in state 3.
class QXI_GrovingLine : public QXI_StaticLineCtrl {
 public:
  static constexpr int kVersion = 2;

  QXI_GrovingLine() = default;
  QXI_GrovingLine(const QXI_GrovingLine& other) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_GrovingLine(*this); }
  float GetWidthAt(float r) const override;
  float GetOpacityAt(float r) const override;
  // The stretch of path the ribbon covers for the timeline's state and value.
  void Span(int state, float value, float& from, float& to);

  FourPercentParams growthWidthTaper;
  FourPercentParams growthOpacityTaper;
  MediaParamT<int> shrinkFromStart;
  float headDistance = 0;
  int lastState = 1;
};

// A ribbon of `slideLength` that slides along its path once per cycle: it enters from the
// start, runs at full length and leaves over the end. With `slideMode` 1 every new cycle
// runs the other way.
class QXI_SlidingLine : public QXI_StaticLineCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_SlidingLine() = default;
  QXI_SlidingLine(const QXI_SlidingLine& other) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_SlidingLine(*this); }
  float GetWidthAt(float r) const override;
  float GetOpacityAt(float r) const override;
  // Follows the timeline's state: a new cycle turns the path round in mode 1 and
  // restarts the head.
  void FollowState(int state, float cycleLength);
  // The ribbon's stretch at `phase` of the cycle.
  void Span(float phase, float& from, float& to) const;

  MediaParamT<unsigned int> slideLength;
  MediaParamT<int> slideMode;
  bool running = false;
};
