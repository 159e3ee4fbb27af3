/*
 * Appends every value to one growing byte vector through Raw, copying each value's bytes as they
 * sit in memory, so every method returns the writer and calls chain. Lengths of strings go through
 * PutLength, which writes a short length as one byte and a longer one behind FF escapes; composite
 * records are built only from these primitives, in the order the header gives.
 */
#include "support/archive_writer.h"

#include "core/text/guid_text.h"

ArchiveWriter& ArchiveWriter::Raw(const void* data, size_t count) {
  const auto* first = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), first, first + count);
  return *this;
}

// Shortest stops one below each escape value, since FF and FFFF mark a wider form: 200 is one
// byte, 255 is FF then the 16-bit 255, and 70000 is FF, FFFF, then the 32-bit 70000.
ArchiveWriter& ArchiveWriter::PutLength(uint32_t length, LengthForm form) {
  if (form == LengthForm::Shortest) {
    form = length < 0xFF ? LengthForm::Byte : length < 0xFFFF ? LengthForm::Word : LengthForm::DWord;
  }
  if (form == LengthForm::Byte) return Char(static_cast<uint8_t>(length));
  Char(0xFF);
  if (form == LengthForm::Word) return Short(static_cast<int16_t>(length));
  Short(-1);
  return UInt(length);
}

ArchiveWriter& ArchiveWriter::WStringHeader(uint32_t units, LengthForm form) {
  const uint8_t leadIn[3] = {0xFF, 0xFE, 0xFF};
  Raw(leadIn, 3);
  return PutLength(units, form);
}

ArchiveWriter& ArchiveWriter::WString(const std::wstring& text, LengthForm form) {
  // The length counts wchar_t units, not bytes; Raw then writes units times sizeof(wchar_t) bytes.
  WStringHeader(static_cast<uint32_t>(text.size()), form);
  return Raw(text.data(), text.size() * sizeof(wchar_t));
}

ArchiveWriter& ArchiveWriter::String(const std::string& text, LengthForm form) {
  PutLength(static_cast<uint32_t>(text.size()), form);
  return Raw(text.data(), text.size());
}

ArchiveWriter& ArchiveWriter::NamedBuffer(const std::wstring& name, const std::vector<uint8_t>& bytes) {
  return UInt(static_cast<uint32_t>(bytes.size())).Bytes(bytes).WString(name);
}

ArchiveWriter& ArchiveWriter::StoredResource(uint32_t resourceId, const std::wstring& module,
                                             const std::wstring& name, const std::vector<uint8_t>& bytes) {
  return UInt(resourceId).WString(module).NamedBuffer(name, bytes);
}

// The GUID goes in as its text through the wide-string codec, not as its sixteen raw bytes.
ArchiveWriter& ArchiveWriter::Guid(const GUID& guid) { return WString(GuidToString(guid)); }
