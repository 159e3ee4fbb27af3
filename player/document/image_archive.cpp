/*
 * Builds image frames and reads and writes the multi-frame archive form. ReadImageArchive checks
 * the mark and the tag, then hands the rest of the stream to ReadImageFrames, which the document's
 * stored form also calls directly. WriteImageFrames writes the same frame list, and MakeImageFrame
 * wraps bytes into frames that share them.
 */
#include "player/document/image_archive.h"

#include <cstring>

#include "core/archive/resource_buffer.h"
#include "core/archive/stream.h"

namespace {

constexpr char kMark[] = ":QXI:";
constexpr uint32_t kMarkSize = 5;

}  // namespace

ImageFrame MakeImageFrame(const void* data, uint32_t size, float delay, qxi_string name) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Null data gives a frame with no bytes whatever `size` says; otherwise the bytes are copied and
  // the other overload wraps the copy.
  return MakeImageFrame(std::vector<uint8_t>(bytes, bytes + (bytes ? size : 0)), delay, std::move(name));
}

ImageFrame MakeImageFrame(std::vector<uint8_t>&& bytes, float delay, qxi_string name) {
  ImageFrame frame;
  frame.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  frame.byteCount = static_cast<uint32_t>(frame.bytes->size());
  frame.delay = delay;
  frame.name = std::move(name);
  return frame;
}

bool HasImageArchiveMark(const void* data, uint32_t size) {
  // A null pointer or fewer than five bytes is never an archive, so memcmp never reads past the
  // data.
  return data && size >= kMarkSize && std::memcmp(data, kMark, kMarkSize) == 0;
}

bool ReadImageArchive(const void* data, uint32_t size, std::vector<ImageFrame>& frames) {
  if (!HasImageArchiveMark(data, size)) return false;
  ResourceBuffer buffer;
  buffer.SetMemory(data, size);
  ResourceStream stream(&buffer);
  // Steps over the mark checked above, so the stream stands at the tag.
  for (uint32_t i = 0; i < kMarkSize; ++i) {
    char c = 0;
    stream.ReadChar(c);
  }
  qxi_string tag;
  stream.ReadWString(tag);
  // A wrong tag returns false and leaves `frames` unchanged.
  if (tag != L"IMG") return false;

  ReadImageFrames(stream, frames);
  return true;
}

void ReadImageFrames(DS_IOF_Virtual& stream, std::vector<ImageFrame>& frames) {
  int count = 0;
  stream.ReadInt(count);
  std::vector<ImageFrame> read;
  // The count is not trusted: each frame takes at least twelve bytes, so the loop ends with
  // the data.
  for (uint32_t i = 0; i < static_cast<uint32_t>(count) && !stream.Ended(); ++i) {
    long ignored = 0;
    int byteCount = 0;
    stream.ReadLong(ignored);
    stream.ReadInt(byteCount);
    // A byte count that the stream does not admit ends the list before any buffer is allocated for
    // it.
    if (stream.Ended() || !stream.Admit(static_cast<uint32_t>(byteCount), 1)) break;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<uint32_t>(byteCount));
    if (!bytes->empty()) stream.ReadBytes(static_cast<uint32_t>(bytes->size()), bytes->data());
    float delay = 0.0f;
    stream.ReadFloat(delay);
    if (stream.Ended()) break;
    ImageFrame frame;
    frame.byteCount = static_cast<uint32_t>(bytes->size());
    frame.bytes = std::move(bytes);
    frame.delay = delay;
    read.push_back(std::move(frame));
  }
  // The whole frames replace `frames` even when the read stopped early, possibly with an empty
  // list.
  frames = std::move(read);
}

void WriteImageFrames(DS_IOF_Virtual& stream, const std::vector<ImageFrame>& frames) {
  stream.WriteInt(static_cast<int>(frames.size()));
  for (const ImageFrame& frame : frames) {
    // Writes 1 for the long that reading ignores.
    stream.WriteLong(1);
    stream.WriteInt(static_cast<int>(frame.byteCount));
    stream.WriteBytes(frame.Data(), frame.byteCount);
    stream.WriteFloat(frame.delay);
  }
}
