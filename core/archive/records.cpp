#include "core/archive/records.h"

#include "core/text/file_names.h"

void NamedByteBuffer::SetName(const qxi_string& name) {
  if (name == name_) return;
  name_ = name;
  ClearBytes();
}

void NamedByteBuffer::SetBytes(const void* data, uint32_t size) {
  const auto* first = static_cast<const uint8_t*>(data);
  bytes_.assign(first, first + size);
}

qxi_string NamedByteBuffer::GetFileName() const { return FileNamePart(name_); }
