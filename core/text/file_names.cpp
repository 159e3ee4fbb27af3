/*
 * Splits paths into their file-name part and extension, and screens the names a project may open
 * or write. IsSafeProjectPath checks the drive prefix and colons once, then walks every component
 * between separators and rejects device names and GLOBALROOT. SafeFileName cuts a stored name to
 * its last component, trims trailing points and spaces, and runs that same check on what is left.
 */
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

qxi_string MakeObjectFileName(const qxi_string& name) { return name + L".qxa_obj"; }

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

qxi_string UpperCase(qxi_string text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// Windows opens these devices under their bare name in any folder, with any extension
// ("nul.mp3" is NUL), in any case, and with trailing spaces before the extension.
bool IsDeviceName(const qxi_string& component) {
  // The stem is the text before the first point, so "nul.tar.gz" is tested as "NUL"; trailing
  // spaces are then cut, so "con  .txt" reduces to "CON".
  qxi_string stem = component.substr(0, component.find(L'.'));
  const size_t kept = stem.find_last_not_of(L' ');
  stem = UpperCase(stem.substr(0, kept == qxi_string::npos ? 0 : kept + 1));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
    if (stem == device) return true;
  if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
  const wchar_t digit = stem[3];
  // The superscript one, two and three count as digits too.
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

bool IsSafeProjectPath(const qxi_string& path) {
  if (path.empty() || IsSeparator(path[0])) return false;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == L':') {
    const wchar_t drive = static_cast<wchar_t>(std::towupper(path[0]));
    if (drive < L'A' || drive > L'Z' || path.size() < 3 || !IsSeparator(path[2])) return false;
    start = 3;
  }
  if (path.find(L':', start) != qxi_string::npos) return false;
  // The <= makes the loop visit an empty last component after a trailing separator: "a\\" checks
  // "a", then "", and start becomes 3, which ends the loop.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const qxi_string component = path.substr(start, end - start);
    if (IsDeviceName(component) || UpperCase(component) == L"GLOBALROOT") return false;
    start = end + 1;
  }
  return true;
}

qxi_string SafeFileName(const qxi_string& storedName) {
  qxi_string name = FileNamePart(storedName);
  // For ".", ".." or "  " no kept character is found, so the name becomes empty and fails
  // IsSafeProjectPath's empty check.
  const size_t kept = name.find_last_not_of(L". ");
  name.resize(kept == qxi_string::npos ? 0 : kept + 1);
  return IsSafeProjectPath(name) ? name : qxi_string();
}
