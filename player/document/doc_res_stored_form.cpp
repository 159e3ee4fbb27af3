// The document's stored form: five tables, read and then filed into the document's maps.

#include <iterator>

#include "core/archive/archive.h"
#include "player/document/doc_res_manager.h"
#include "player/document/image_archive.h"
#include "player/resources/resource_cache.h"

namespace {

// Counts are stored as ints and taken as unsigned. None is trusted: each element takes
// some bytes, so a loop that stops at the end of the data ends however large the count.
template <class ReadOne>
void ReadEach(DS_IOF_Archive& archive, ReadOne&& readOne) {
  int count = 0;
  archive->ReadInt(count);
  for (uint32_t i = 0; i < static_cast<uint32_t>(count) && !archive->Ended(); ++i) readOne();
}

// Key, count, then the elements. A list cut short by the end of the data keeps the
// elements that are whole; a key cut short gives no entry.
template <class T, class ReadElement>
void ReadKeyedLists(DS_IOF_Archive& archive, ResourceMap<std::vector<T>>& map, ReadElement&& readElement) {
  ReadEach(archive, [&] {
    ResourceKey key;
    ReadFileLinkKey(archive, key);
    std::vector<T> values;
    ReadEach(archive, [&] {
      T value{};
      readElement(value);
      if (!archive->Ended()) values.push_back(std::move(value));
    });
    if (!archive->Ended() || !values.empty()) map[std::move(key)] = std::move(values);
  });
}

void ReadRecordLists(DS_IOF_Archive& archive, ResourceMap<std::vector<StoredResource>>& map) {
  ReadKeyedLists(archive, map, [&](StoredResource& record) { archive->ReadStoredResource(record); });
}

void WriteRecordLists(DS_IOF_Archive& archive, const ResourceMap<std::vector<StoredResource>>& map) {
  archive->WriteInt(static_cast<int>(map.size()));
  for (const auto& entry : map) {
    WriteFileLinkKey(archive, entry.first);
    archive->WriteInt(static_cast<int>(entry.second.size()));
    for (const StoredResource& record : entry.second) archive->WriteStoredResource(record);
  }
}

}  // namespace

void DS_DocResManager::Load(DS_IOF_Archive& archive, int version) {
  ReadTables(archive, version);
  // Only a full read empties every table; older versions keep maps 2 and 3 until a save.
  const bool fullRead = version < 1 || version > 3;
  FileTables(fullRead);
  if (fullRead) pending_ = PendingTables();
}

void DS_DocResManager::ReadTables(DS_IOF_Archive& archive, int version) {
  ReadRecordLists(archive, pending_.imageResources);
  ReadKeyedLists(archive, pending_.frameDelays, [&](float& delay) { archive->ReadFloat(delay); });
  if (version == 1) return;
  ReadRecordLists(archive, pending_.fileResources);
  if (version == 2) return;
  ReadEach(archive, [&] {
    GuidImageRecord record;
    archive.ReadGuid(record.guid);
    archive->ReadWString(record.text);
    archive->ReadBool(record.flag);
    archive->ReadNamedBuffer(record.image);
    if (!archive->Ended()) pending_.guidImages[record.guid] = std::move(record);
  });
  if (version == 3) return;
  ReadEach(archive, [&] {
    ResourceKey key;
    ReadFileLinkKey(archive, key);
    std::vector<ImageFrame> frames;
    ReadImageFrames(archive.Stream(), frames);
    if (!archive->Ended() || !frames.empty()) pending_.framesToStore[key] = std::move(frames);
  });
}

void DS_DocResManager::FileTables(bool takeFiles) {
  ResourceCache* cache = CurrentResourceCache();

  // Images: one texture per record; several records make frames with the stored delays.
  // The pending image lists go once filed, so their records move rather than being copied.
  for (auto& entry : pending_.imageResources) {
    const ResourceKey& key = entry.first;
    const StoredList& records = storedResources_[key] = std::move(entry.second);
    if (!cache) continue;
    LoadedImage& image = loadedImages_[key];
    image.textures.clear();
    for (const StoredResource& record : records) {
      const ImageRef entry = cache->GetTexture(record);
      image.textures.push_back(entry.texture);
      image.TakeSize(entry);
    }
    if (records.size() > 1) {
      const auto delays = pending_.frameDelays.find(key);
      image.delays = delays == pending_.frameDelays.end() ? std::vector<float>() : delays->second;
    }
  }
  pending_.imageResources.clear();

  // Other files: the image lists filed above win. A full read drops its tables afterwards,
  // so their bytes move rather than being copied.
  if (takeFiles) {
    storedResources_.insert(std::make_move_iterator(pending_.fileResources.begin()),
                            std::make_move_iterator(pending_.fileResources.end()));
  } else {
    storedResources_.insert(pending_.fileResources.begin(), pending_.fileResources.end());
  }

  // Images named by GUID: a stored texture, and the one frame that the texture copies and
  // stored-texture requests make it from again.
  for (const auto& entry : pending_.guidImages) {
    const NamedByteBuffer& image = entry.second.image;
    storedTextures_[entry.first] =
        cache ? cache->MakeMemoryTexture(image.Bytes(), image.Size()).texture : nullptr;
    imageFrames_[ResourceKey(GuidToString(entry.first), 0)] =
        std::vector<ImageFrame>{MakeImageFrame(image.Bytes(), image.Size())};
  }
  pending_.guidImages.clear();

  imageFrames_.insert(pending_.framesToStore.begin(), pending_.framesToStore.end());
  pending_.framesToStore.clear();
}

bool DS_DocResManager::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_DocResManager", kVersion);
  WriteRecordLists(archive, pending_.imageResources);
  archive->WriteInt(static_cast<int>(pending_.frameDelays.size()));
  for (const auto& entry : pending_.frameDelays) {
    WriteFileLinkKey(archive, entry.first);
    archive->WriteInt(static_cast<int>(entry.second.size()));
    for (float delay : entry.second) archive->WriteFloat(delay);
  }
  WriteRecordLists(archive, pending_.fileResources);
  archive->WriteInt(static_cast<int>(pending_.guidImages.size()));
  for (const auto& entry : pending_.guidImages) {
    archive.WriteGuid(entry.first);
    archive->WriteWString(entry.second.text);
    archive->WriteBool(entry.second.flag);
    archive->WriteNamedBuffer(entry.second.image);
  }
  archive->WriteInt(static_cast<int>(pending_.framesToStore.size()));
  for (const auto& entry : pending_.framesToStore) {
    WriteFileLinkKey(archive, entry.first);
    WriteImageFrames(archive.Stream(), entry.second);
  }
  pending_ = PendingTables();
  return true;
}

void DS_DocResManager::StoreFileLink(const DS_FileLink3& link) {
  const ResourceKey key(link.Value());
  if (key.name.empty()) return;
  const auto stored = storedResources_.find(key);
  pending_.fileResources[key] = stored == storedResources_.end() ? StoredList() : stored->second;
}

void DS_DocResManager::StoreImageLink(const DS_FileLink3& link) {
  const ResourceKey key(link.Value());
  if (key.name.empty()) return;
  const auto set = textureSets_.find(key);
  if (set == textureSets_.end()) {
    const auto image = loadedImages_.find(key);
    if (image != loadedImages_.end() && !image->second.delays.empty())
      pending_.frameDelays[key] = image->second.delays;
    const auto stored = storedResources_.find(key);
    pending_.imageResources[key] = stored == storedResources_.end() ? StoredList() : stored->second;
    return;
  }
  pending_.frameDelays[key] = set->second.delays;
  const auto frames = imageFrames_.find(key);
  if (frames != imageFrames_.end()) pending_.framesToStore[key] = frames->second;
}

void DS_DocResManager::FileGuidImage(const GUID& guid, const void* bytes, uint32_t size) {
  imageFrames_[ResourceKey(GuidToString(guid), 0)] = std::vector<ImageFrame>{MakeImageFrame(bytes, size)};
  storedTextures_.erase(guid);
}

void DS_DocResManager::StoreGuidImage(const GUID& guid, const qxi_string& text, bool flag) {
  const auto frames = imageFrames_.find(ResourceKey(GuidToString(guid), 0));
  if (frames == imageFrames_.end() || frames->second.size() != 1 || !frames->second.front().Data()) return;
  const ImageFrame& frame = frames->second.front();
  GuidImageRecord& record = pending_.guidImages[guid];
  record.guid = guid;
  record.text = text;
  record.flag = flag;
  record.image.SetBytes(frame.Data(), frame.byteCount);
}
