#pragma once
#include "core/text/qxi_string.h"

// The file-name part of a path: the text after its last backslash or slash; a name
// without either is its own file name.
qxi_string FileNamePart(const qxi_string& path);
