#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

#include "core/links/file_link_key.h"
#include "core/text/qxi_string.h"

// What the document files every resource under: a link's name (a path, a module file name
// or a braced GUID) and its id. Ordered by the name code unit by code unit (a name before
// its longer extensions), then by the id as a signed number (-1 before 0).
// It is stored as a link's key is.
struct ResourceKey : FileLinkKey {
  ResourceKey() = default;
  ResourceKey(qxi_string name, int64_t id) : FileLinkKey{std::move(name), id} {}
  explicit ResourceKey(const FileLinkKey& key) : FileLinkKey(key) {}

  friend bool operator<(const ResourceKey& a, const ResourceKey& b) {
    return std::tie(a.name, a.id) < std::tie(b.name, b.id);
  }
  friend bool operator==(const ResourceKey& a, const ResourceKey& b) {
    return a.id == b.id && a.name == b.name;
  }
  // Links look their key up as it stands, so that a lookup copies no name.
  friend bool operator<(const ResourceKey& a, const FileLinkKey& b) {
    return std::tie(a.name, a.id) < std::tie(b.name, b.id);
  }
  friend bool operator<(const FileLinkKey& a, const ResourceKey& b) {
    return std::tie(a.name, a.id) < std::tie(b.name, b.id);
  }
};

// A map by ResourceKey that a link's key finds without a copy.
template <class Value>
using ResourceMap = std::map<ResourceKey, Value, std::less<>>;
