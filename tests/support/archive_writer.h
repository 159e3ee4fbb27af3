#pragma once
#include <guiddef.h>

#include <cstdint>
#include <string>
#include <vector>

// Builds archive bytes the way the authoring tool stores them, for project fixtures.
// Calls chain: ArchiveWriter().Block(L"Tag", 2).Int(5).Float(1.5f).
class ArchiveWriter {
 public:
  // How a codec length is stored; Shortest picks what the tool writes.
  enum class LengthForm { Shortest, Byte, Word, DWord };

  ArchiveWriter& Char(uint8_t v) { return Raw(&v, 1); }
  ArchiveWriter& Bool(bool v) { return Char(v ? 1 : 0); }
  ArchiveWriter& Short(int16_t v) { return Raw(&v, 2); }
  ArchiveWriter& Int(int32_t v) { return Raw(&v, 4); }
  ArchiveWriter& UInt(uint32_t v) { return Raw(&v, 4); }
  ArchiveWriter& Long(int32_t v) { return Raw(&v, 4); }
  ArchiveWriter& Float(float v) { return Raw(&v, 4); }
  ArchiveWriter& Int64(int64_t v) { return Raw(&v, 8); }
  ArchiveWriter& Double(double v) { return Raw(&v, 8); }
  ArchiveWriter& Point(int32_t x, int32_t y) { return Int(x).Int(y); }
  ArchiveWriter& Raw(const void* data, size_t count);
  ArchiveWriter& Bytes(const std::vector<uint8_t>& bytes) { return Raw(bytes.data(), bytes.size()); }

  // The wide-string codec: lead-in FF FE FF, the length, then the UTF-16 units.
  ArchiveWriter& WString(const std::wstring& text, LengthForm form = LengthForm::Shortest);
  // A codec header claiming `units` code units, with no text after it.
  ArchiveWriter& WStringHeader(uint32_t units, LengthForm form = LengthForm::Shortest);
  // The narrow-string form: the length (no lead-in), then the bytes.
  ArchiveWriter& String(const std::string& text, LengthForm form = LengthForm::Shortest);

  // Size, bytes, then the name.
  ArchiveWriter& NamedBuffer(const std::wstring& name, const std::vector<uint8_t>& bytes);
  // Resource id, module name, then the named buffer.
  ArchiveWriter& StoredResource(uint32_t resourceId, const std::wstring& module, const std::wstring& name,
                                const std::vector<uint8_t>& bytes);
  ArchiveWriter& Guid(const GUID& guid);

  // The head of a stored object: class tag and version. Its fields follow, then its
  // parent's block.
  ArchiveWriter& Block(const std::wstring& tag, int32_t version) { return WString(tag).Int(version); }
  // A whole block: head, then what `body` writes (fields and the parent block).
  template <class Body>
  ArchiveWriter& Block(const std::wstring& tag, int32_t version, Body&& body) {
    Block(tag, version);
    body(*this);
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  ArchiveWriter& PutLength(uint32_t length, LengthForm form);

  std::vector<uint8_t> bytes_;
};
