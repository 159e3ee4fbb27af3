/*
 * Keeps pictures from the oldest sprite format until a document can take them. Read takes the
 * frame records and the second picture, and ReadDelays reads the delays stored after the rest of
 * the block. Convert then turns the frames and delays into the main image link and the second
 * record into the second link.
 */
#include "objects/sprites/legacy_images.h"

#include "core/archive/archive.h"
#include "core/params/param_vectors.h"
#include "player/document/doc_res_manager.h"

namespace {

// The least a stored record takes: its id, an empty module name, a size and an empty name.
constexpr uint64_t kMinRecordBytes = 16;

}  // namespace

void LegacySpriteImages::Read(DS_IOF_Archive& archive) {
  int count = 0;
  archive->ReadInt(count);
  frames.clear();
  ReadCounted(archive.Stream(), count, kMinRecordBytes, [&](int64_t) {
    StoredResource record;
    archive->ReadStoredResource(record);
    // A record whose read reached the end of the archive is dropped rather than kept half-read.
    if (!archive->Ended()) frames.push_back(std::move(record));
  });
  archive->ReadStoredResource(second);
}

void LegacySpriteImages::ReadDelays(DS_IOF_Archive& archive) { ReadFloatVector(archive, delays); }

void LegacySpriteImages::Convert(DS_ImageFileLink& image, DS_ImageFileLink& secondImage) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Nothing happens once `image` has a name, so calling this again does no second conversion.
  if (!document || !image.Value().name.empty()) return;
  image = document->LoadImageLinkFrames(frames, delays);
  if (!second.Empty()) secondImage = document->LoadImageLink(second);
  // The frames and delays are cleared only after a successful conversion, so the early return
  // above keeps them.
  frames.clear();
  delays.clear();
}
