/*
 * Converts GUIDs to and from the braced registry text and orders them bytewise for maps.
 * GuidToString writes each field as fixed-width upper-case hex. GuidFromString checks the length,
 * braces and hyphen positions, reads sixteen digit pairs into bytes and rebuilds the fields from
 * them, returning the null GUID on any bad character.
 */
#include "core/text/guid_text.h"

#include <cstring>

namespace {

void AppendHex(qxi_string& out, unsigned long value, int digits) {
  // Emits the most significant nibble first: with 4 digits the shifts are 12, 8, 4 and 0, so 0x1A
  // gives "001A".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += L"0123456789ABCDEF"[(value >> shift) & 0xF];
}

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

}  // namespace

qxi_string GuidToString(const GUID& g) {
  qxi_string text;
  text.reserve(38);
  text += L'{';
  AppendHex(text, g.Data1, 8);
  text += L'-';
  AppendHex(text, g.Data2, 4);
  text += L'-';
  AppendHex(text, g.Data3, 4);
  text += L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text += L'-';
    AppendHex(text, g.Data4[i], 2);
  }
  text += L'}';
  return text;
}

GUID GuidFromString(const qxi_string& text) {
  // Where the digit pairs of the 16 bytes lie, in the text's order: Data1's bytes most
  // significant first, then Data2's, Data3's and Data4's.
  static const unsigned char kPairAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
  const GUID null{};
  if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' ||
      text[19] != L'-' || text[24] != L'-') {
    return null;
  }
  unsigned char bytes[16];
  for (int i = 0; i < 16; ++i) {
    const int high = HexValue(text[kPairAt[i]]);
    const int low = HexValue(text[kPairAt[i] + 1]);
    // If either digit is invalid its -1 makes the OR negative, because the sign bit survives an
    // OR.
    if ((high | low) < 0) return null;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  GUID g;
  g.Data1 = static_cast<unsigned long>(bytes[0]) << 24 | static_cast<unsigned long>(bytes[1]) << 16 |
            static_cast<unsigned long>(bytes[2]) << 8 | bytes[3];
  g.Data2 = static_cast<unsigned short>(bytes[4] << 8 | bytes[5]);
  g.Data3 = static_cast<unsigned short>(bytes[6] << 8 | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, sizeof g.Data4);
  return g;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
  return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}
