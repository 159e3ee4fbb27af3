/*
 * Reads, writes, copies and compares picture records. Writing stores the newest version with every
 * field; reading follows the stored version, each higher version adding the next field in written
 * order, so version 3 supplies grid, path and premultiplied flag but leaves position and speed as
 * they were. Frames are read into a separate vector first.
 */
#include "core/links/named_file_link_data.h"

#include "core/archive/archive.h"
#include "core/params/param_archive.h"

namespace {

// The least a stored image link takes: an empty wide string (lead-in and length) and the id.
constexpr uint64_t kLeastImageLinkBytes = 4 + 8;

}  // namespace

bool ReadImageLinks(DS_IOF_Archive& archive, std::vector<DS_ImageFileLink>& links) {
  int count = 0;
  archive->ReadInt(count);
  // Stops before the list when the count itself could not be read.
  if (archive->Ended()) return false;
  std::vector<DS_ImageFileLink> read;
  // A zero or negative count reads no links and yields an empty list.
  ReadCounted(archive.Stream(), count, kLeastImageLinkBytes, [&](int64_t) {
    FileLinkKey key;
    ReadFileLinkKey(archive, key);
    read.emplace_back(key);
  });
  if (archive->Ended()) return false;
  links = std::move(read);
  return true;
}

void WriteImageLinks(DS_IOF_Archive& archive, const std::vector<DS_ImageFileLink>& links) {
  archive->WriteInt(static_cast<int>(links.size()));
  for (const DS_ImageFileLink& link : links) WriteFileLinkKey(archive, link.Value());
}

DS_NamedFileLinkData::DS_NamedFileLinkData(const std::vector<DS_ImageFileLink>& links) : imageLinks(links) {
  // An empty list leaves the name at its default.
  if (!links.empty()) name.Value() = links.front().GetFileName();
}

DS_NamedFileLinkData& DS_NamedFileLinkData::operator=(const DS_NamedFileLinkData& other) {
  name = other.name;
  imageLinks = other.imageLinks;
  gridColumns = other.gridColumns;
  gridRows = other.gridRows;
  path = other.path;
  premultiplied = other.premultiplied;
  position = other.position;
  position.UndoControl().OnParamChanged(nullptr);
  speedInPercent = other.speedInPercent;
  return *this;
}

bool operator==(const DS_NamedFileLinkData& a, const DS_NamedFileLinkData& b) {
  return a.name.Value() == b.name.Value() && !ImageLinkListsDiffer(a.imageLinks, b.imageLinks) &&
         a.gridColumns == b.gridColumns && a.gridRows == b.gridRows && a.path == b.path &&
         a.premultiplied == b.premultiplied && a.position.Value() == b.position.Value() &&
         a.speedInPercent.Value() == b.speedInPercent.Value();
}

void ReadNamedFileLinkData(DS_IOF_Archive& archive, DS_NamedFileLinkData& record) {
  archive->ReadWString(record.name.Value());
  if (!ReadImageLinks(archive, record.imageLinks)) return;
  unsigned int version = 0;
  archive->ReadUInt(version);
  // Without this stop, a failed read would leave version 0 and the record's path would be
  // overwritten with the first frame's key.
  if (archive->Ended()) return;
  if (version > 0) {
    archive->ReadUInt(record.gridColumns);
    archive->ReadUInt(record.gridRows);
  }
  if (version > 1) {
    ReadFileLinkKey(archive, record.path);
  } else if (!record.imageLinks.empty()) {
    record.path = record.imageLinks.front().Value();
  }
  if (version > 2) archive->ReadBool(record.premultiplied);
  if (version > 3) {
    D3DXVECTOR3& position = record.position.Value();
    archive->ReadFloat(position.x);
    archive->ReadFloat(position.y);
    archive->ReadFloat(position.z);
  }
  if (version > 4) ReadLongValue(archive, record.speedInPercent.Value());
}

void WriteNamedFileLinkData(DS_IOF_Archive& archive, const DS_NamedFileLinkData& record) {
  archive->WriteWString(record.name.Value());
  WriteImageLinks(archive, record.imageLinks);
  // Always the newest version, so every later field follows unconditionally in read order.
  archive->WriteUInt(DS_NamedFileLinkData::kFormatVersion);
  archive->WriteUInt(record.gridColumns);
  archive->WriteUInt(record.gridRows);
  WriteFileLinkKey(archive, record.path);
  archive->WriteBool(record.premultiplied);
  const D3DXVECTOR3& position = record.position.Value();
  archive->WriteFloat(position.x);
  archive->WriteFloat(position.y);
  archive->WriteFloat(position.z);
  archive->WriteLong(record.speedInPercent.Value());
}
