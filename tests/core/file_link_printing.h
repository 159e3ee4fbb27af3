#pragma once
#include <gtest/gtest.h>

#include <ostream>

#include "core/links/file_link_key.h"

// Readable keys in failure messages.
inline void PrintTo(const FileLinkKey& key, std::ostream* out) {
  *out << "{" << testing::PrintToString(key.name) << ", " << key.id << "}";
}
