#include "core/text/file_names.h"

#include <cwctype>

qxi_string FileNamePart(const qxi_string& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == qxi_string::npos ? path : path.substr(cut + 1);
}

qxi_string GetPathExtension(const qxi_string& path) {
  const size_t point = path.rfind(L'.');
  if (point == qxi_string::npos) return qxi_string();
  qxi_string extension = path.substr(point);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension;
}

bool IsNetworkOrDevicePath(const qxi_string& path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

qxi_string MakeObjectFileName(const qxi_string& name) { return name + L".qxa_obj"; }

namespace {

// Windows opens these devices under their bare name in any folder, with any extension
// ("nul.mp3" is NUL), in any case.
bool IsDeviceName(const qxi_string& name) {
  qxi_string stem = name.substr(0, name.find(L'.'));
  const size_t kept = stem.find_last_not_of(L' ');
  stem.resize(kept == qxi_string::npos ? 0 : kept + 1);
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
         stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

qxi_string SafeFileName(const qxi_string& storedName) {
  qxi_string name = FileNamePart(storedName);
  const size_t kept = name.find_last_not_of(L". ");
  name.resize(kept == qxi_string::npos ? 0 : kept + 1);
  if (name.find(L':') != qxi_string::npos || IsDeviceName(name)) return qxi_string();
  return name;
}
