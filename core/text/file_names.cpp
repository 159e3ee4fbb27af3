#include "core/text/file_names.h"

qxi_string FileNamePart(const qxi_string& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == qxi_string::npos ? path : path.substr(cut + 1);
}
