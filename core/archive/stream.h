#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/archive/records.h"
#include "core/text/qxi_string.h"

class ResourceBuffer;

// The archive stream. The player only reads; the write operations exist so that Save
// bodies have their counterparts, and do nothing here. Operations keep this order: each
// write is the counterpart of the read at the same place in the list.
class DS_IOF_Virtual {
 public:
  virtual ~DS_IOF_Virtual() = default;

  virtual void WriteStoredResource(const StoredResource&) {}
  virtual void WriteNamedBuffer(const NamedByteBuffer&) {}
  virtual void WriteWString(const qxi_string&) {}
  virtual void WriteInt64(int64_t) {}
  virtual void WriteFloat(float) {}
  virtual void WritePoint(const POINT&) {}
  virtual void WriteInt(int) {}
  virtual void WriteShort(short) {}
  virtual void WriteUInt(unsigned int) {}
  virtual void WriteChar(char) {}
  virtual void WriteBool(bool) {}
  virtual void WriteLong(long) {}
  virtual void WriteBytes(const void* data, uint32_t count) {}

  virtual void ReadStoredResource(StoredResource& record) = 0;
  virtual void ReadNamedBuffer(NamedByteBuffer& record) = 0;
  virtual void ReadString(std::string& text) = 0;
  virtual void ReadWString(qxi_string& text) = 0;
  virtual void ReadDouble(double& value) = 0;
  virtual void ReadInt64(int64_t& value) = 0;
  virtual void ReadFloat(float& value) = 0;
  virtual void ReadPoint(POINT& value) = 0;
  virtual void ReadInt(int& value) = 0;
  virtual void ReadShort(short& value) = 0;
  virtual void ReadUInt(unsigned int& value) = 0;
  virtual void ReadChar(char& value) = 0;
  virtual void ReadBool(bool& value) = 0;
  virtual void ReadLong(long& value) = 0;
  virtual void ReadBytes(uint32_t count, void* destination) = 0;

  // Bounded reading. Once ended, every read delivers nothing.
  virtual bool Ended() const = 0;
  virtual void End() = 0;
  // True when `count` elements of at least `bytesEach` bytes can still follow (a size of 0
  // counts as 1); otherwise the stream ends and the caller reads none of them.
  virtual bool Admit(uint64_t count, uint64_t bytesEach) = 0;
};

// Reads a counted list: `count` elements, each taking at least `bytesEach` bytes, handed
// one by one to `readOne(index)`. Stops at once when the count cannot fit in what remains
// and as soon as the stream ends.
template <class ReadOne>
void ReadCounted(DS_IOF_Virtual& stream, int64_t count, uint64_t bytesEach, ReadOne&& readOne) {
  if (count <= 0 || !stream.Admit(static_cast<uint64_t>(count), bytesEach)) return;
  for (int64_t i = 0; i < count && !stream.Ended(); ++i) readOne(i);
}

// The reading stream over a buffer it does not own.
template <class Buffer>
class DS_IOF_R;

template <>
class DS_IOF_R<ResourceBuffer> final : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_R(ResourceBuffer* buffer) : buffer_(buffer) {}

  void ReadStoredResource(StoredResource& record) override;
  void ReadNamedBuffer(NamedByteBuffer& record) override;
  void ReadString(std::string& text) override;
  void ReadWString(qxi_string& text) override;
  void ReadDouble(double& value) override;
  void ReadInt64(int64_t& value) override;
  void ReadFloat(float& value) override;
  void ReadPoint(POINT& value) override;
  void ReadInt(int& value) override;
  void ReadShort(short& value) override;
  void ReadUInt(unsigned int& value) override;
  void ReadChar(char& value) override;
  void ReadBool(bool& value) override;
  void ReadLong(long& value) override;
  void ReadBytes(uint32_t count, void* destination) override;

  bool Ended() const override;
  void End() override;
  bool Admit(uint64_t count, uint64_t bytesEach) override;

 private:
  template <class T>
  void ReadValue(T& value);
  // The codec's length field: one byte, 0xFF escaping to 16 bits, 0xFFFF to 32 bits.
  bool ReadLength(uint32_t& length);

  ResourceBuffer* buffer_;
  // Reused from read to read, so that reading text and names allocates only where the
  // destination has to grow.
  std::vector<wchar_t> units_;
  qxi_string name_;
};

using ResourceStream = DS_IOF_R<ResourceBuffer>;
