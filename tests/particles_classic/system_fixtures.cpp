/*
 * Writes the byte layouts of stored particle-system records for the reading tests, and reads one
 * back to check that its reader consumed exactly its bytes. WriteBlock lays out a parameter block
 * whose fields grow in groups as its version rises. WriteControllerPart wraps such a block in the
 * controller's versioned header and ends with the scene-object part. ReadBeforeSentinel appends a
 * marker int after the object, so a reader that stops short or reads on past the object shows up.
 */
#include "system_fixtures.h"

#include <gtest/gtest.h>

#include "core/registry/registry.h"
#include "support/test_archive.h"

namespace system_fixtures {

namespace {

// An asset reference: its name, then its numeric id.
void Key(ArchiveWriter& w, const std::wstring& name, int64_t id) { w.WString(name).Int64(id); }

// A wave record: amplitude and frequency unsigned, then its mode.
void Wave(ArchiveWriter& w, uint32_t amplitude, uint32_t frequency, int32_t mode) {
  w.UInt(amplitude).UInt(frequency).Long(mode);
}

}  // namespace

// Each `if (v >= n)` appends the group added at version n, so a block of version v carries every
// group up to v in order. For example, version 8 gets the groups of versions 2, 3, 4, 5 and 6,
// then two wave records.
void WriteBlock(ArchiveWriter& w, int v, const BlockValues& values) {
  if (v < 7) {
    w.Int(1);
    Key(w, L"spark.dds", 4);
  } else {
    // The record at its version 1: the atlas grid, no path of its own.
    w.WString(L"spark").Int(1);
    Key(w, L"spark.dds", 4);
    w.UInt(1).UInt(values.gridColumns).UInt(values.gridRows);
  }
  Key(w, L"particle.fxo", 9);
  w.UInt(100).Long(1).Long(1).Long(0).UInt(24);
  if (v < 11) {
    w.Int(values.firstColour).UInt(values.transparency);
  } else {
    w.Long(1).Int(2).Int(values.firstColour).Int(0x00000000).Long(1).Long(0).UInt(values.transparency);
  }
  if (v >= 2)
    w.UInt(20).UInt(80).UInt(30).UInt(70).UInt(40).UInt(50).Long(2).UInt(values.spinSpeed).UInt(25).Long(1);
  if (v >= 3) w.UInt(5).UInt(15).UInt(11).UInt(12);
  if (v >= 4) w.Long(1).UInt(45).UInt(10);
  if (v >= 5) w.Long(values.glowMode).UInt(30).Int(0x0000FF00).UInt(50).Long(3);
  if (v >= 6) Key(w, L"assetpak.dll", 202);
  if (v >= 8) {
    Wave(w, 60, 40, 1);
    Wave(w, 70, 30, 2);
  }
  if (v >= 9) w.Int(values.flags).Long(1).UInt(3).UInt(20);
  if (v >= 10) {
    Wave(w, 10, 20, 1);
    Wave(w, 30, 40, 2);
  }
}

void WriteSceneObjectPart(ArchiveWriter& w, const std::wstring& name) {
  w.Block(L"DS_ABObj_Constructor", 1).WString(name);
}

void WriteControllerPart(ArchiveWriter& w, int blockVersion, uint32_t speed, const BlockValues& values) {
  // The block version comes before the block, so the reader knows which layout follows.
  w.Block(L"QXI_ParticleSystemCtrl", 5).Long(blockVersion).WString(L"Sphere");
  WriteBlock(w, blockVersion, values);
  w.UInt(speed);
  WriteSceneObjectPart(w, L"field");
}

void WriteSplinePath(ArchiveWriter& w, const std::vector<D3DXVECTOR3>& points) {
  w.UInt(static_cast<uint32_t>(points.size()));
  for (const D3DXVECTOR3& p : points) {
    w.Int(1).Float(p.x).Float(p.y).Float(p.z);
    w.Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
  }
}

std::unique_ptr<DS_IOF_Item> ReadBeforeSentinel(const std::vector<uint8_t>& bytes) {
  constexpr int32_t kSentinel = 0x5E17;
  // Works on a copy, so the caller's bytes stay as they were.
  std::vector<uint8_t> all = bytes;
  ArchiveWriter sentinel;
  sentinel.Int(kSentinel);
  all.insert(all.end(), sentinel.bytes().begin(), sentinel.bytes().end());
  TestArchive a(all, SourceMode::Memory);
  std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
  int read = 0;
  // If the reader stopped short, this int is the object's own data rather than the sentinel. If it
  // read on past the object, the archive is already at its end.
  a.archive()->ReadInt(read);
  EXPECT_FALSE(a.archive()->Ended());
  EXPECT_EQ(read, kSentinel);
  return item;
}

}  // namespace system_fixtures
