#pragma once
#include <limits>

#include "core/math/scalar.h"
#include "core/params/controls.h"

class DS_IOF_Archive;

// The recompute rule of every scaled parameter: the stored integer rounded to single
// precision, times the scale, plus the offset, all in single precision.
inline float ScaleStored(unsigned int value, float scale, float offset) {
  return static_cast<float>(value) * scale + offset;
}

// SaturatedByte as the byte it is.
inline unsigned char SaturateToByte(float value) { return static_cast<unsigned char>(SaturatedByte(value)); }

// An unsigned parameter that keeps a derived value of type T (float or unsigned char):
// value x scale + offset, refreshed by its own callback control on every change.
template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int> {
 public:
  UINTSclaleTo() : UINTSclaleTo(1.0f, 0.0f, 0) {}
  // Made holding `value`, as the set rule with no source would leave it: the history
  // mirrors it and the scaled value follows it. No walk of the controls is needed, as none
  // but the history and the callback can be attached yet; every scaled parameter of every
  // object read is made this way.
  UINTSclaleTo(float scale, float offset, unsigned int value)
      : MediaParamT<unsigned int>(value), scale_(scale), offset_(offset), control_(&UINTSclaleTo::Recompute) {
    Recompute();
    control_.Attach(this, this);
  }
  // The copy's callback follows the copy; its controls are told once, which recomputes.
  UINTSclaleTo(const UINTSclaleTo& other)
      : MediaParamT<unsigned int>(other),
        scale_(other.scale_),
        offset_(other.offset_),
        control_(&UINTSclaleTo::Recompute) {
    control_.Attach(this, this);
    NotifyChanged(nullptr);
  }
  UINTSclaleTo& operator=(const UINTSclaleTo&) = delete;

  const T& ScaledValue() const { return scaled_; }
  float Scale() const { return scale_; }
  float Offset() const { return offset_; }

  // Owners set their scale after construction; neither is stored. Recomputes the scaled
  // value without telling any control.
  void SetScale(float scale, float offset = 0.0f) {
    scale_ = scale;
    offset_ = offset;
    Recompute();
  }

 private:
  void Recompute();

  T scaled_{};
  float scale_;
  float offset_;
  SmartCalbackCtrl<UINTSclaleTo> control_;
};

template <>
inline void UINTSclaleTo<float>::Recompute() {
  scaled_ = ScaleStored(Value(), scale_, offset_);
}
template <>
inline void UINTSclaleTo<unsigned char>::Recompute() {
  // A transparency beyond 100 % gives alpha 0 rather than a wrapped byte.
  scaled_ = SaturateToByte(ScaleStored(Value(), scale_, offset_));
}

// A time in hundredths of a second, scaled to seconds.
class TimeParam : public UINTSclaleTo<float> {
 public:
  TimeParam() : UINTSclaleTo(0.01f, 0.0f, 0) {}
};

// An angle in degrees, scaled to radians.
class QXI_Angle : public UINTSclaleTo<float> {
 public:
  QXI_Angle() : UINTSclaleTo(kRadiansPerDegree, 0.0f, 0) {}
};

// A transparency percentage, scaled to the opacity 1 - percent / 100.
class QXI_SmartAlpha : public UINTSclaleTo<float> {
 public:
  QXI_SmartAlpha() : UINTSclaleTo(-0.01f, 1.0f, 0) {}
};

// A jitter percentage, scaled to the factor 1 - percent / 100.
class QXI_JitterMediaPrm : public UINTSclaleTo<float> {
 public:
  QXI_JitterMediaPrm() : UINTSclaleTo(-0.01f, 1.0f, 0) {}
};

// A jitter amount and the share k of it that every particle gets; per-particle transforms
// scale a value by amount x (k + (1 - k) x r) with their own random r.
class QXI_JitterParam : public UINTSclaleTo<float> {
 public:
  // The amount, then the percent; each runs its controls after a load, changed or not.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  QXI_JitterMediaPrm percent;
};

// An object's speed factor (default 1.0) and the clock it scales: each step is capped at
// 0.2 s and multiplied by the factor.
class MediaSpeedParam : public UINTSclaleTo<float> {
 public:
  MediaSpeedParam() : UINTSclaleTo(1.0f, 0.0f, 1) {}

  // Advances the clock to absolute time `time`; a backward jump steps by 0. Returns `time`.
  float Advance(float time);

  float step = 0.0f;
  float clockTime = 0.0f;
  float lastTime = std::numeric_limits<float>::infinity();
};

// Another form of the scaled parameter: it watches itself through a private control base.
template <class T>
class MediaFloat;

template <>
class MediaFloat<unsigned int> : public MediaParamT<unsigned int>,
                                 private MediaControlT<MediaParamT<unsigned int>> {
 public:
  explicit MediaFloat(unsigned int value = 0) : MediaParamT<unsigned int>(value) { SetParam(this); }
  MediaFloat(const MediaFloat& other)
      : MediaParamT<unsigned int>(other), scale_(other.scale_), offset_(other.offset_) {
    SetParam(this);
  }
  MediaFloat& operator=(const MediaFloat&) = delete;

  float FloatValue() const { return float_; }
  float Scale() const { return scale_; }
  float Offset() const { return offset_; }
  // As UINTSclaleTo::SetScale: recomputes without telling any control.
  void SetScale(float scale, float offset = 0.0f) {
    scale_ = scale;
    offset_ = offset;
    OnParamChanged(nullptr);
  }

 private:
  void OnParamChanged(MediaControl*) override { float_ = ScaleStored(Value(), scale_, offset_); }

  float float_ = 0.0f;
  float scale_ = 1.0f;
  float offset_ = 0.0f;
};
