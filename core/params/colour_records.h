#pragma once
#include <vector>

#include "core/params/colour_gradient.h"
#include "core/params/colour_params.h"
#include "core/params/container_params.h"

// The entry at `index` (truncated), clamped to the list; white for an empty list, which a
// loaded list may be.
unsigned long ColorAtIndex(const std::vector<unsigned long>& colours, float index);

// A colour list with its mode, position source and transparency, as particle systems
// colour their particles.
class ColorListParams {
 public:
  ColorListParams();

  // A version (read and ignored), the colours, the mode and the position source straight
  // into their values, then the transparency by the set rule.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  static constexpr long kVersion = 1;

  MediaParamT<int> mode;
  MediaParamT<int> positionSource;
  QXI_SmartVector<unsigned long> colours;  // white, then black
  // Percent; its scaled byte is the alpha 255 - 2.55 x percent.
  UINTSclaleTo<unsigned char> transparency{-2.55f, 255.0f, 0};
};

// A colour picked by position, from an array (mode other than 1) or a gradient (mode 1).
class ColorSource {
 public:
  ColorSource();

  // `t` in 0..1; array mode takes the entry at floor(t x (count - 1) + 0.5).
  unsigned long GetColor(float t) const;

  // A version, the mode, the colours, a version, the gradient's stops, all straight into
  // the values; then each of the three tells its controls once.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  static constexpr long kVersion = 1;

  MediaParamT<int> mode;
  QXI_SmartArray<unsigned long> colours;  // one white entry
  SmartGradientColor gradient;
};
