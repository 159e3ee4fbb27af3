#include "core/archive/archive.h"

#include "core/text/guid_text.h"

void DS_IOF_Archive::ReadGuid(GUID& guid) {
  qxi_string text;
  stream_->ReadWString(text);
  if (stream_->Ended()) return;
  guid = GuidFromString(text);
}

void DS_IOF_Archive::WriteGuid(const GUID& guid) { stream_->WriteWString(GuidToString(guid)); }

int DS_IOF_Archive::ReadParentVersion() {
  qxi_string tag;
  int version = 0;
  stream_->ReadWString(tag);
  stream_->ReadInt(version);
  return version;
}

void DS_IOF_Archive::WriteBlockHead(const qxi_string& tag, int version) {
  stream_->WriteWString(tag);
  stream_->WriteInt(version);
}

DS_IOF_Archive::NestedRead::NestedRead(DS_IOF_Archive& archive) : archive_(archive) {
  if (++archive_.nesting_ > kMaxNesting) archive_.stream_->End();
}
