#pragma once
#include <cstdint>
#include <vector>

#include "core/text/qxi_string.h"

// A named block of bytes: the stored form of an embedded file (sound clips, images).
class NamedByteBuffer {
 public:
  NamedByteBuffer() = default;
  explicit NamedByteBuffer(qxi_string name) : name_(std::move(name)) {}

  const qxi_string& Name() const { return name_; }
  // Replaces the name; the bytes belonged to the old name and are dropped with it.
  void SetName(const qxi_string& name);

  const uint8_t* Bytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  void SetBytes(const void* data, uint32_t size);
  void TakeBytes(std::vector<uint8_t>&& bytes) { bytes_ = std::move(bytes); }
  void ClearBytes() {
    bytes_.clear();
    bytes_.shrink_to_fit();
  }

  // The name's file-name part (after its last backslash or slash).
  qxi_string GetFileName() const;

 private:
  qxi_string name_;
  std::vector<uint8_t> bytes_;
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
