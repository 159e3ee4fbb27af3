/*
 * Keeps one data-file mapping per module file name in a function-local static map, loading a
 * module on its first request and freeing every held handle when the cache is destroyed.
 */
#include "core/links/module_cache.h"

#include <map>

#include "core/text/file_names.h"

namespace {

class ModuleCache {
 public:
  ModuleCache() = default;
  ModuleCache(const ModuleCache&) = delete;
  ModuleCache& operator=(const ModuleCache&) = delete;
  ~ModuleCache() {
    for (auto& entry : modules_) FreeLibrary(entry.second);
  }

  HMODULE Load(const qxi_string& path) {
    if (!IsSafeProjectPath(path)) return nullptr;
    const qxi_string name = FileNamePart(path);
    const auto found = modules_.find(name);
    if (found != modules_.end()) return found->second;
    // A bare name such as "assetpak.dll" is joined to the program's folder; any other path is
    // loaded as given.
    const qxi_string full = name == path ? ProgramFolder() + name : path;
    HMODULE module = LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE);
    if (module) modules_.emplace(name, module);
    return module;
  }

 private:
  // The running program's folder with its trailing backslash.
  static qxi_string ProgramFolder() {
    qxi_string path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
      if (length == 0) return qxi_string();
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      // GetModuleFileNameW returns the full buffer size when it truncates, so the buffer doubles
      // until the path fits: 260, then 520 units.
      path.resize(path.size() * 2);
    }
    return path.substr(0, path.size() - FileNamePart(path).size());
  }

  std::map<qxi_string, HMODULE> modules_;
};

ModuleCache& Cache() {
  static ModuleCache cache;
  return cache;
}

}  // namespace

HMODULE LoadResourceModule(const qxi_string& path) { return Cache().Load(path); }
