#pragma once
#include "core/params/scaled_param.h"

// Fixed groups of scaled parameters that particle classes embed. Each is stored as a bare
// record inside its owner's block; loaded values go through the set rule with no source
// unless said otherwise.

// Four percentages: where a ramp starts and ends (fractions) and the scales at either end.
class FourPercentParams {
 public:
  FourPercentParams() = default;
  FourPercentParams(const FourPercentParams&) = default;
  // Takes the four values by the set rule with no source.
  FourPercentParams& operator=(const FourPercentParams& other);

  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> startFraction{0.01f, 0.0f, 0};
  UINTSclaleTo<float> endFraction{0.01f, 0.0f, 100};
  UINTSclaleTo<float> startScale{0.01f, 0.0f, 0};
  UINTSclaleTo<float> endScale{0.01f, 0.0f, 0};
};

// A fade-in / hold / fade-out record over a life: six percentages and a plain factor. Its
// record version is always 1; a stored one is read and ignored.
class SevenScaledParams {
 public:
  static constexpr long kVersion = 1;

  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  // The factor at life fraction `f`: rising from the birth level until the fade-in end,
  // falling to the death level after the fade-out start, the plain factor between.
  float OverLife(float f) const;

  // The over-life curve reads fade-in end, fade-out start, the two levels and the factor;
  // fade-in start and fade-out end are kept for the record.
  UINTSclaleTo<float> fadeInStart{0.01f, 0.0f, 0};
  UINTSclaleTo<float> fadeInEnd{0.01f, 0.0f, 0};
  UINTSclaleTo<float> fadeOutStart{0.01f, 0.0f, 100};
  UINTSclaleTo<float> fadeOutEnd{0.01f, 0.0f, 100};
  UINTSclaleTo<float> birthLevel{0.01f, 0.0f, 0};
  UINTSclaleTo<float> deathLevel{0.01f, 0.0f, 0};
  UINTSclaleTo<float> factor{1.0f, 0.0f, 1};
};

// An oscillation: its mode (0 none, 1 harmonic, 2 noise), frequency and amplitude.
class ModeTwoScaledParams {
 public:
  // Stored amplitude first, then frequency, then the mode, which is read straight into its
  // value without running its controls.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<int> mode;
  UINTSclaleTo<float> frequency{0.1f, 0.0f, 50};
  UINTSclaleTo<float> amplitude{0.005f, 0.0f, 100};
};
