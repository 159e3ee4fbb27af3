/*
 * Reads and writes the archive's framing: GUIDs as text, block heads as a tag followed by a
 * version, and the nesting count that limits how deep tagged objects go.
 */
#include "core/archive/archive.h"

#include "core/text/guid_text.h"

void DS_IOF_Archive::ReadGuid(GUID& guid) {
  text_.clear();
  stream_->ReadWString(text_);
  // An ended stream leaves the caller's GUID as it was.
  if (stream_->Ended()) return;
  guid = GuidFromString(text_);
}

void DS_IOF_Archive::WriteGuid(const GUID& guid) { stream_->WriteWString(GuidToString(guid)); }

const qxi_string& DS_IOF_Archive::ReadBlockHead(int& version) {
  text_.clear();
  version = 0;
  stream_->ReadWString(text_);
  stream_->ReadInt(version);
  return text_;
}

int DS_IOF_Archive::ReadParentVersion() {
  int version = 0;
  ReadBlockHead(version);
  return version;
}

void DS_IOF_Archive::WriteBlockHead(const qxi_string& tag, int version) {
  stream_->WriteWString(tag);
  stream_->WriteInt(version);
}

DS_IOF_Archive::NestedRead::NestedRead(DS_IOF_Archive& archive) : archive_(archive) {
  // The count rises even when the object is refused, so the destructor's decrement always balances
  // it.
  if (++archive_.nesting_ > kMaxNesting) archive_.stream_->End();
}
