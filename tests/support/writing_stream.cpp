/*
 * Writes the compound stored items through the archive writer and saves an item into fresh bytes.
 */
#include "support/writing_stream.h"

void WritingStream::WriteNamedBuffer(const NamedByteBuffer& r) {
  out_.NamedBuffer(r.Name(), std::vector<uint8_t>(r.Bytes(), r.Bytes() + r.Size()));
}

void WritingStream::WriteStoredResource(const StoredResource& r) {
  // A stored resource goes out as its id, its module name and then its named buffer.
  out_.UInt(r.ResourceId()).WString(r.ModuleName());
  WriteNamedBuffer(r);
}

std::vector<uint8_t> SavedBytes(DS_IOF_Item& item) {
  ArchiveWriter out;
  DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
  item.Save(archive);
  return out.bytes();
}
