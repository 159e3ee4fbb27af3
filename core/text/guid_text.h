#pragma once
#include <guiddef.h>

#include "core/text/qxi_string.h"

// Braced registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
qxi_string GuidToString(const GUID& guid);

// Parses exactly the braced form (hex digits of either case). Anything else gives the
// null GUID; no registry or ProgID lookup is involved.
GUID GuidFromString(const qxi_string& text);

// Order of maps keyed by GUID: the 16 bytes compared in memory order as unsigned values.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};
