/*
 * Keeps a buffer's bytes consistent: data_ and size_ describe the owned_ block, a view held by
 * keeper_, or nothing, and each setter drops the other source first.
 */
#include "core/archive/records.h"

#include <cstring>

#include "core/text/file_names.h"

void NamedByteBuffer::SetName(const qxi_string& name) {
  // Setting the same name again keeps the bytes.
  if (name == name_) return;
  name_ = name;
  ClearBytes();
}

NamedByteBuffer::NamedByteBuffer(const NamedByteBuffer& other) { *this = other; }

NamedByteBuffer& NamedByteBuffer::operator=(const NamedByteBuffer& other) {
  if (this == &other) return *this;
  name_ = other.name_;
  // An owned block is copied, a shared view is shared under the same keeper, and a source with
  // neither leaves this buffer empty.
  if (other.owned_) {
    SetBytes(other.data_, other.size_);
  } else if (other.keeper_) {
    ShareBytes(other.data_, other.size_, other.keeper_);
  } else {
    ClearBytes();
  }
  return *this;
}

NamedByteBuffer& NamedByteBuffer::operator=(NamedByteBuffer&& other) noexcept {
  if (this == &other) return *this;
  name_ = std::move(other.name_);
  owned_ = std::move(other.owned_);
  keeper_ = std::move(other.keeper_);
  // The heap block moves with owned_, so data_ stays valid. The moves leave other's owned_ and
  // keeper_ empty.
  data_ = other.data_;
  size_ = other.size_;
  other.data_ = nullptr;
  other.size_ = 0;
  return *this;
}

void NamedByteBuffer::SetBytes(const void* data, uint32_t size) {
  if (!data || size == 0) {
    ClearBytes();
    return;
  }
  // Default-initialised: every byte is written by the copy.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  std::memcpy(bytes.get(), data, size);
  TakeBytes(std::move(bytes), size);
}

void NamedByteBuffer::TakeBytes(std::unique_ptr<uint8_t[]> bytes, uint32_t size) {
  keeper_ = nullptr;
  owned_ = std::move(bytes);
  // A null block or a zero size leaves the buffer empty. A non-null block is still held until it
  // is replaced.
  data_ = owned_ && size ? owned_.get() : nullptr;
  size_ = data_ ? size : 0;
}

void NamedByteBuffer::ShareBytes(const uint8_t* data, uint32_t size, std::shared_ptr<const void> keeper) {
  owned_.reset();
  keeper_ = std::move(keeper);
  data_ = data && size ? data : nullptr;
  size_ = data_ ? size : 0;
}

void NamedByteBuffer::ClearBytes() {
  owned_.reset();
  keeper_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

qxi_string NamedByteBuffer::GetFileName() const { return FileNamePart(name_); }
