#pragma once
#include <string>

#include "core/text/qxi_string.h"

// UTF-8 to UTF-16 (code points above U+FFFF become surrogate pairs).
// Invalid input raises std::range_error.
qxi_string Utf8ToWide(const std::string& bytes);
