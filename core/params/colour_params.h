#pragma once
#include <d3dx9math.h>

#include "core/params/scaled_param.h"

// Colours are COLORREF values, 0x00BBGGRR: red in the low byte.
constexpr unsigned long kWhite = 0xFFFFFF;

// A colour (white by default) and its transparency.
class SmartCOLORREF : public MediaParamT<unsigned long> {
 public:
  SmartCOLORREF() : MediaParamT<unsigned long>(kWhite) {}

  unsigned char Alpha() const { return transparency.ScaledValue(); }

  // Stored inside the owner's record: the colour (int), read straight into the value, then
  // the percentage (unsigned), by the set rule.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  // Percent; its scaled byte is the alpha 255 - 2.55 x percent.
  UINTSclaleTo<unsigned char> transparency{-2.55f, 255.0f, 0};
};

// A colour given as hue (degrees), saturation and brightness (percent), kept as four
// floats. It listens to its own three parameters and recomputes on every change.
class SmartColorHSB : public MediaControl {
 public:
  SmartColorHSB();
  // The copy has its own parameters and takes the source's values through them, so its
  // colour is the one those values give, whatever colour the source was loaded with.
  SmartColorHSB(const SmartColorHSB& other);
  SmartColorHSB& operator=(const SmartColorHSB&) = delete;
  // Leaves its parameters before they die, so none of their last notices reaches it half
  // destroyed.
  ~SmartColorHSB() override;

  // The parameters are its own members: nothing to forget.
  void OnParamDestroyed() override {}
  void OnParamChanged(MediaControl* source) override;

  const D3DXCOLOR& Color() const { return colour_; }

  // Hue, saturation, brightness (unsigned), then red, green, blue, alpha (float), all
  // straight into the fields: a loaded colour stands until one of the three changes.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<unsigned int> hue;
  MediaParamT<unsigned int> saturation;
  MediaParamT<unsigned int> brightness;

 private:
  void AttachToOwnParams();

  D3DXCOLOR colour_;
};
