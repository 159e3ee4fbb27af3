#include "core/archive/stream.h"

#include <cstring>

#include "core/archive/resource_buffer.h"

template <class T>
void ResourceStream::ReadValue(T& value) {
  T read;
  if (buffer_->Read(&read, sizeof read)) value = read;
}

bool ResourceStream::ReadLength(uint32_t& length) {
  uint8_t small = 0;
  if (!buffer_->Read(&small, 1)) return false;
  length = small;
  if (small != 0xFF) return true;
  uint16_t medium = 0;
  if (!buffer_->Read(&medium, 2)) return false;
  length = medium;
  if (medium != 0xFFFF) return true;
  return buffer_->Read(&length, 4);
}

void ResourceStream::ReadWString(qxi_string& text) {
  uint8_t leadIn[3];
  uint32_t length = 0;
  if (!buffer_->Read(leadIn, sizeof leadIn) || !ReadLength(length)) return;
  if (length == 0) {
    text.clear();
    return;
  }
  static_assert(sizeof(wchar_t) == 2, "the codec stores UTF-16 code units");
  if (!buffer_->Admit(length, 2)) return;
  // The units may lie at any address: they are copied whole into aligned storage, searched
  // there for the zero unit that ends the text, and handed to the text in one assignment,
  // which neither fills it first nor allocates when its capacity suffices.
  if (units_.size() < length) units_.resize(length);
  if (!buffer_->Read(units_.data(), length * 2u)) return;
  uint32_t kept = 0;
  while (kept < length && units_[kept] != 0) ++kept;
  text.assign(units_.data(), kept);
}

void ResourceStream::ReadString(std::string& text) {
  uint32_t length = 0;
  if (!ReadLength(length)) {
    text.clear();
    return;
  }
  std::string bytes;
  if (length != 0 && buffer_->Admit(length, 1)) {
    bytes.resize(length);
    if (buffer_->Read(bytes.data(), length)) {
      bytes.resize(std::strlen(bytes.c_str()));
    } else {
      bytes.clear();
    }
  }
  text = std::move(bytes);
}

void ResourceStream::ReadNamedBuffer(NamedByteBuffer& record) {
  uint32_t size = 0;
  if (!buffer_->Read(&size, sizeof size)) return;
  // The bytes come before the name, which may still fail to read: they are held aside
  // until the record takes name and bytes together.
  const uint8_t* inPlace = nullptr;
  std::unique_ptr<uint8_t[]> owned;
  if (size != 0) {
    if (!buffer_->Admit(size, 1)) return;
    if (buffer_->IsMemory() && buffer_->Keeper()) {
      inPlace = buffer_->ReadInPlace(size);
      if (!inPlace) return;
    } else {
      owned.reset(new uint8_t[size]);  // default-initialised: the read fills it
      if (!buffer_->Read(owned.get(), size)) return;
    }
  }
  name_ = record.Name();
  ReadWString(name_);
  record.SetName(name_);
  if (inPlace) {
    record.ShareBytes(inPlace, size, buffer_->Keeper());
  } else {
    record.TakeBytes(std::move(owned), size);
  }
}

void ResourceStream::ReadStoredResource(StoredResource& record) {
  uint32_t id = record.ResourceId();
  ReadValue(id);
  record.SetResourceId(id);
  name_ = record.ModuleName();
  ReadWString(name_);
  if (name_ != record.ModuleName()) record.SetModuleName(name_);
  ReadNamedBuffer(record);
}

void ResourceStream::ReadDouble(double& value) { ReadValue(value); }
void ResourceStream::ReadInt64(int64_t& value) { ReadValue(value); }
void ResourceStream::ReadFloat(float& value) { ReadValue(value); }
void ResourceStream::ReadInt(int& value) { ReadValue(value); }
void ResourceStream::ReadShort(short& value) { ReadValue(value); }
void ResourceStream::ReadUInt(unsigned int& value) { ReadValue(value); }
void ResourceStream::ReadChar(char& value) { ReadValue(value); }
void ResourceStream::ReadLong(long& value) { ReadValue(value); }

void ResourceStream::ReadPoint(POINT& value) {
  ReadValue(value.x);
  ReadValue(value.y);
}

void ResourceStream::ReadBool(bool& value) {
  uint8_t byte = 0;
  if (buffer_->Read(&byte, 1)) value = byte != 0;
}

void ResourceStream::ReadBytes(uint32_t count, void* destination) { buffer_->Read(destination, count); }

bool ResourceStream::Ended() const { return buffer_->Ended(); }
void ResourceStream::End() { buffer_->End(); }
bool ResourceStream::Admit(uint64_t count, uint64_t bytesEach) { return buffer_->Admit(count, bytesEach); }
