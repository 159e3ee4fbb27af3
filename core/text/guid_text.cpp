#include "core/text/guid_text.h"

#include <cstring>

namespace {

void AppendHex(qxi_string& out, unsigned long value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += L"0123456789ABCDEF"[(value >> shift) & 0xF];
}

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`; false on any non-digit.
bool ParseHex(const qxi_string& text, size_t pos, int digits, unsigned long& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = HexValue(text[pos + i]);
    if (v < 0) return false;
    out = out << 4 | static_cast<unsigned long>(v);
  }
  return true;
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
  const GUID null{};
  if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' ||
      text[19] != L'-' || text[24] != L'-') {
    return null;
  }
  GUID g{};
  unsigned long v = 0;
  if (!ParseHex(text, 1, 8, v)) return null;
  g.Data1 = v;
  if (!ParseHex(text, 10, 4, v)) return null;
  g.Data2 = static_cast<unsigned short>(v);
  if (!ParseHex(text, 15, 4, v)) return null;
  g.Data3 = static_cast<unsigned short>(v);
  static const size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ParseHex(text, kByteAt[i], 2, v)) return null;
    g.Data4[i] = static_cast<unsigned char>(v);
  }
  return g;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
  return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}
