/*
 * Forwards each write of an item's Save to an ArchiveWriter under the matching call, and answers
 * every read with nothing, so the stream serves saving only. Ended always says false and Admit
 * always agrees, so a Save is never cut short.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "core/archive/archive.h"
#include "core/registry/item.h"
#include "support/archive_writer.h"

// The writing counterpart of the player's reading stream, so that Save bodies can be
// checked against the bytes their Load bodies read. Reads are not used and do nothing.
class WritingStream final : public DS_IOF_Virtual {
 public:
  explicit WritingStream(ArchiveWriter& out) : out_(out) {}

  void WriteStoredResource(const StoredResource& r) override;
  void WriteNamedBuffer(const NamedByteBuffer& r) override;
  void WriteWString(const qxi_string& v) override { out_.WString(v); }
  void WriteInt64(int64_t v) override { out_.Int64(v); }
  void WriteFloat(float v) override { out_.Float(v); }
  // A point is written as its x followed by its y.
  void WritePoint(const POINT& v) override { out_.Point(v.x, v.y); }
  void WriteInt(int v) override { out_.Int(v); }
  void WriteShort(short v) override { out_.Short(v); }
  void WriteUInt(unsigned int v) override { out_.UInt(v); }
  // The char goes out as one unsigned byte with its bits unchanged.
  void WriteChar(char v) override { out_.Char(static_cast<uint8_t>(v)); }
  void WriteBool(bool v) override { out_.Bool(v); }
  void WriteLong(long v) override { out_.Long(v); }
  void WriteBytes(const void* data, uint32_t count) override { out_.Raw(data, count); }

  void ReadStoredResource(StoredResource&) override {}
  void ReadNamedBuffer(NamedByteBuffer&) override {}
  void ReadString(std::string&) override {}
  void ReadWString(qxi_string&) override {}
  void ReadDouble(double&) override {}
  void ReadInt64(int64_t&) override {}
  void ReadFloat(float&) override {}
  void ReadPoint(POINT&) override {}
  void ReadInt(int&) override {}
  void ReadShort(short&) override {}
  void ReadUInt(unsigned int&) override {}
  void ReadChar(char&) override {}
  void ReadBool(bool&) override {}
  void ReadLong(long&) override {}
  void ReadBytes(uint32_t, void*) override {}
  bool Ended() const override { return false; }
  void End() override {}
  bool Admit(uint64_t, uint64_t) override { return true; }

 private:
  // The writer is held by reference and must outlive the stream; SavedBytes keeps it on its own
  // stack for that reason.
  ArchiveWriter& out_;
};

// The bytes an item's Save writes.
std::vector<uint8_t> SavedBytes(DS_IOF_Item& item);
