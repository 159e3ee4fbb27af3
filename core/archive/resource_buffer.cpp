/*
 * Implements the bounded reads. Remaining uses the memory span when cursor_ is set and the file's
 * unread count otherwise. Read, ReadInPlace and Admit each compare a request against it before
 * touching data, and set ended_ when the request runs past the end.
 */
#include "core/archive/resource_buffer.h"

#include <cstring>

void ResourceBuffer::OpenFile(const qxi_string& path) {
  file_.open(path.c_str(), std::ios::in | std::ios::binary);
  if (!file_.is_open()) return;
  file_.seekg(0, std::ios::end);
  const std::streamoff size = file_.tellg();
  file_.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, which counts as an empty file. Clearing cursor_ leaves memory mode,
  // so Remaining uses this count.
  fileRemaining_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  cursor_ = end_ = nullptr;
  keeper_ = nullptr;
  ended_ = false;
}

void ResourceBuffer::Close() {
  file_.close();
  if (file_.fail()) ended_ = true;
  // Remaining is now 0. With neither mode set, later reads fail without changing ended_.
  fileRemaining_ = 0;
}

void ResourceBuffer::SetMemory(const void* data, size_t size, std::shared_ptr<const void> keeper) {
  cursor_ = static_cast<const uint8_t*>(data);
  end_ = cursor_ + size;
  keeper_ = std::move(keeper);
  ended_ = false;
}

std::shared_ptr<const void> ResourceBuffer::PinnedBlock(const void* data) {
  // The aliasing form over an empty owner: it points at the block and owns nothing.
  return std::shared_ptr<const void>(std::shared_ptr<const void>(), data);
}

uint64_t ResourceBuffer::Remaining() const {
  if (ended_) return 0;
  if (cursor_) return static_cast<uint64_t>(end_ - cursor_);
  return file_.is_open() ? fileRemaining_ : 0;
}

bool ResourceBuffer::Read(void* destination, size_t count) {
  if (count == 0) return !ended_;
  // For example, with 10 bytes left, a 12-byte read ends the buffer and leaves the destination
  // untouched.
  if (count > Remaining()) {
    // Neither mode set: reads do nothing, as on a buffer that was never opened.
    if (cursor_ || file_.is_open()) ended_ = true;
    return false;
  }
  if (cursor_) {
    std::memcpy(destination, cursor_, count);
    cursor_ += count;
    return true;
  }
  if (!file_.read(static_cast<char*>(destination), static_cast<std::streamsize>(count))) {
    ended_ = true;
    return false;
  }
  fileRemaining_ -= count;
  return true;
}

const uint8_t* ResourceBuffer::ReadInPlace(size_t count) {
  if (!cursor_) return nullptr;
  if (ended_ || count > static_cast<size_t>(end_ - cursor_)) {
    ended_ = true;
    return nullptr;
  }
  const uint8_t* at = cursor_;
  cursor_ += count;
  return at;
}

bool ResourceBuffer::Admit(uint64_t count, uint64_t bytesEach) {
  // Every element takes at least a byte, so a size of 0 cannot admit any count at all.
  if (bytesEach == 0) bytesEach = 1;
  // Dividing instead of multiplying avoids overflow. With 100 bytes left, 30 four-byte elements
  // fail because 30 > 100 / 4 = 25.
  if (count > Remaining() / bytesEach) {
    if (cursor_ || file_.is_open()) ended_ = true;
    return false;
  }
  return !ended_;
}

void ResourceBuffer::ReadUInt32Vector(std::vector<uint32_t>& values) {
  int32_t count = 0;
  if (!Read(&count, sizeof count)) return;
  if (count <= 0) {
    values.clear();
    return;
  }
  // Checked before resizing, so a damaged count never allocates more than the remaining bytes
  // could fill.
  if (!Admit(static_cast<uint64_t>(count), sizeof(uint32_t))) return;
  values.resize(static_cast<size_t>(count));
  Read(values.data(), values.size() * sizeof(uint32_t));
}
