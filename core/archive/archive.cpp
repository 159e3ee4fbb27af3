#include "core/archive/archive.h"

#include "core/text/guid_text.h"

void DS_IOF_Archive::ReadGuid(GUID& guid) {
  qxi_string text;
  stream_->ReadWString(text);
  if (stream_->Ended()) return;
  guid = GuidFromString(text);
}

void DS_IOF_Archive::WriteGuid(const GUID& guid) { stream_->WriteWString(GuidToString(guid)); }
