#pragma once
#include <string>

// Wide (UTF-16 on Windows) text of parameters and archive tags.
using qxi_string = std::wstring;

// A narrow class name as a tag: each byte becomes the character of the same code (0-255).
inline qxi_string WidenName(const std::string& name) {
  qxi_string tag;
  tag.reserve(name.size());
  for (const char c : name) tag.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return tag;
}
