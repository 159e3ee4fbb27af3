#pragma once
#include <cstdint>
#include <memory>

#include "core/text/qxi_string.h"

// A named block of bytes: the stored form of an embedded file (sound clips, images).
// The bytes are the record's own heap block, or a view into the project's memory that the
// block's keeper holds (ResourceBuffer::SetMemory); they are never changed in place, so a
// copy duplicates its own bytes and shares a view.
class NamedByteBuffer {
 public:
  NamedByteBuffer() = default;
  explicit NamedByteBuffer(qxi_string name) : name_(std::move(name)) {}
  NamedByteBuffer(const NamedByteBuffer& other);
  NamedByteBuffer& operator=(const NamedByteBuffer& other);
  // The source is left without bytes.
  NamedByteBuffer(NamedByteBuffer&& other) noexcept { *this = std::move(other); }
  NamedByteBuffer& operator=(NamedByteBuffer&& other) noexcept;

  const qxi_string& Name() const { return name_; }
  // Replaces the name; the bytes belonged to the old name and are dropped with it.
  void SetName(const qxi_string& name);

  const uint8_t* Bytes() const { return data_; }
  uint32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Keeps a copy of the block.
  void SetBytes(const void* data, uint32_t size);
  // Takes over `size` bytes in a block of its own.
  void TakeBytes(std::unique_ptr<uint8_t[]> bytes, uint32_t size);
  // Refers to `size` bytes at `data`, which `keeper` holds.
  void ShareBytes(const uint8_t* data, uint32_t size, std::shared_ptr<const void> keeper);
  void ClearBytes();

  // The name's file-name part (after its last backslash or slash).
  qxi_string GetFileName() const;

 private:
  qxi_string name_;
  std::unique_ptr<uint8_t[]> owned_;
  std::shared_ptr<const void> keeper_;
  const uint8_t* data_ = nullptr;  // null when empty
  uint32_t size_ = 0;
};

// The bytes of a resource that a project stores or that comes from a module, with the
// resource id and module name that identify it.
class StoredResource : public NamedByteBuffer {
 public:
  StoredResource() = default;
  // A module resource: no name, no bytes yet.
  StoredResource(uint32_t resourceId, qxi_string moduleName)
      : resourceId_(resourceId), moduleName_(std::move(moduleName)) {}
  // A named file: resource id 0, no module.
  explicit StoredResource(qxi_string name) : NamedByteBuffer(std::move(name)) {}

  uint32_t ResourceId() const { return resourceId_; }
  void SetResourceId(uint32_t id) { resourceId_ = id; }
  const qxi_string& ModuleName() const { return moduleName_; }
  void SetModuleName(qxi_string name) { moduleName_ = std::move(name); }

 private:
  uint32_t resourceId_ = 0;
  qxi_string moduleName_;
};
