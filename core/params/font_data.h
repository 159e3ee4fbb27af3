#pragma once
#include <cstdint>

#include "core/text/qxi_string.h"

class DS_IOF_Archive;

// A font as the text objects and the text texture source keep it. Compared and copied as a
// whole.
struct FontData {
  int32_t height = 32;
  uint32_t weight = 700;
  int32_t third = 0;  // kept and copied; the player does not use it
  qxi_string face = L"Arial";
};

inline bool operator==(const FontData& a, const FontData& b) {
  return a.height == b.height && a.weight == b.weight && a.third == b.third && a.face == b.face;
}
inline bool operator!=(const FontData& a, const FontData& b) { return !(a == b); }

// The font block: the face, then the height, the weight and the third value. Read straight
// into the value; an ended stream leaves what was not read.
void ReadFontData(DS_IOF_Archive& archive, FontData& font);
void WriteFontData(DS_IOF_Archive& archive, const FontData& font);
