#include "core/text/utf8.h"

#include <codecvt>
#include <locale>

qxi_string Utf8ToWide(const std::string& bytes) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  std::wstring_convert<std::codecvt_utf8_utf16<wchar_t>> converter;
  return converter.from_bytes(bytes);
#pragma GCC diagnostic pop
}
