/*
 * Tests DS_NamedFileLinkData, a record of a name, a list of image frame links, a grid size, a path
 * key, a premultiplied flag, a position and a speed, together with its versioned reader, its
 * writer and the DS_NamedFileLink parameter that holds whole records. StoredRecord builds the
 * bytes of each format version: a version number after the frame list decides which later fields
 * follow. FillWithOtherValues puts a distinct value in every field, so a test can tell which
 * fields a read overwrote and which it left alone. The read tests run in both source modes and
 * check that a read stops exactly before the data that follows the record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/links/named_file_link_data.h"
#include "file_link_printing.h"
#include "param_spies.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using Log = std::vector<std::string>;

// kFirst's id needs more than 16 bits, so the reads check that the full 64-bit id survives.
const FileLinkKey kFirst{L"assetpak.dll", 70000}, kSecond{L"{GUID}", 0};
const FileLinkKey kStoredPath{L"C:\\images\\fish.png", 1234567890};
const D3DXVECTOR3 kStoredPosition(1.5f, -2.25f, 100.0f);

// A record as stored with `version`, with two image links, then an int that follows it.
ArchiveWriter StoredRecord(uint32_t version) {
  // Name, frame count, then each frame as a wide string and a 64-bit id, then the version; each
  // later version adds one field after the previous ones.
  ArchiveWriter w;
  w.WString(L"fish.png").Int(2).WString(kFirst.name).Int64(kFirst.id).WString(kSecond.name).Int64(kSecond.id);
  w.UInt(version);
  if (version > 0) w.UInt(4).UInt(2);
  if (version > 1) w.WString(kStoredPath.name).Int64(kStoredPath.id);
  if (version > 2) w.Bool(true);
  if (version > 3) w.Float(kStoredPosition.x).Float(kStoredPosition.y).Float(kStoredPosition.z);
  if (version > 4) w.Long(-7);
  return w;
}

// A record whose every field holds something the bytes above do not.
void FillWithOtherValues(DS_NamedFileLinkData& record) {
  record.name.Value() = L"other";
  record.imageLinks = {DS_ImageFileLink(9, L"other.dll")};
  record.gridColumns = 11;
  record.gridRows = 12;
  record.path = FileLinkKey{L"other path", 13};
  record.premultiplied = false;
  record.position.Value() = D3DXVECTOR3(14.0f, 15.0f, 16.0f);
  record.speedInPercent.Value() = 17;
}

std::vector<FileLinkKey> KeysOf(const std::vector<DS_ImageFileLink>& links) {
  std::vector<FileLinkKey> keys;
  // Plain keys compare and print more readably than the link parameters.
  for (const DS_ImageFileLink& link : links) keys.push_back(link.Value());
  return keys;
}

class NamedFileLinkReadTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(NamedFileLinkReadTest);

TEST_P(NamedFileLinkReadTest, EachVersionReadsItsFieldsAndLeavesTheRest) {
  for (uint32_t version = 0; version <= 5; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    // The trailing int read at the end of the loop proves the reader consumed exactly the record.
    auto& a = Open(StoredRecord(version).Int(0x5EA1));
    DS_NamedFileLinkData record;
    FillWithOtherValues(record);
    Log log;
    SpyControl spy("S", log);
    // The spy on name shows that reading sets the name without notifying anyone.
    record.name.AddControl(&spy);
    ReadNamedFileLinkData(a.archive(), record);
    record.name.RemoveControl(&spy);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(record.name.Value(), L"fish.png");
    EXPECT_EQ(KeysOf(record.imageLinks), (std::vector<FileLinkKey>{kFirst, kSecond}));
    // Version 0 stores no grid, so the filled 11 and 12 remain.
    EXPECT_EQ(record.gridColumns, version > 0 ? 4u : 11u);
    EXPECT_EQ(record.gridRows, version > 0 ? 2u : 12u);
    // Before version 2 the path is the first frame's.
    EXPECT_EQ(record.path, version > 1 ? kStoredPath : kFirst);
    EXPECT_EQ(record.premultiplied, version > 2);
    EXPECT_EQ(record.position.Value(), version > 3 ? kStoredPosition : D3DXVECTOR3(14.0f, 15.0f, 16.0f));
    EXPECT_EQ(record.speedInPercent.Value(), version > 4 ? -7 : 17);
    int after = 0;
    a.stream().ReadInt(after);
    EXPECT_EQ(after, 0x5EA1);
  }
}

// Each frame read gets its own history, whose mirror starts at the frame's key and follows later
// Sets.
TEST_P(NamedFileLinkReadTest, ReadFramesAreLinksOfTheirOwn) {
  auto& a = Open(StoredRecord(1));
  DS_NamedFileLinkData record;
  ReadNamedFileLinkData(a.archive(), record);
  ASSERT_EQ(record.imageLinks.size(), 2u);
  for (DS_ImageFileLink& link : record.imageLinks) {
    EXPECT_EQ(link.ControlCount(), 1u);
    EXPECT_EQ(link.UndoControl().Cached(), link.Value());
    link.Set(FileLinkKey{L"changed", 1});
    EXPECT_EQ(link.UndoControl().Cached(), (FileLinkKey{L"changed", 1}));
  }
}

TEST_P(NamedFileLinkReadTest, AnOldRecordWithoutFramesKeepsItsPath) {
  // A version 1 record with no frames: with no first frame to take a path from, the filled path
  // remains, and the stream is not ended since every field was present.
  auto& a = Open(ArchiveWriter().WString(L"empty").Int(0).UInt(1).UInt(4).UInt(2));
  DS_NamedFileLinkData record;
  FillWithOtherValues(record);
  ReadNamedFileLinkData(a.archive(), record);
  EXPECT_TRUE(record.imageLinks.empty());
  EXPECT_EQ(record.path, (FileLinkKey{L"other path", 13}));
  EXPECT_FALSE(a.stream().Ended());
}

TEST_P(NamedFileLinkReadTest, AFrameListThatDoesNotFitEndsTheStreamAndIsKept) {
  const std::vector<uint8_t> whole = StoredRecord(5).bytes();
  struct Case {
    const char* what;
    ArchiveWriter bytes;
  };
  const Case cases[] = {
      {"count beyond the data", ArchiveWriter().WString(L"fish.png").Int(1000000000).UInt(5).UInt(4)},
      {"cut inside the second frame", ArchiveWriter().Raw(whole.data(), 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = Open(c.bytes);
    DS_NamedFileLinkData record;
    FillWithOtherValues(record);
    // The name read before the list is kept, the earlier frame list stays, and every later field
    // keeps its filled value.
    ReadNamedFileLinkData(a.archive(), record);
    EXPECT_TRUE(a.stream().Ended());
    EXPECT_EQ(record.name.Value(), L"fish.png");
    EXPECT_EQ(KeysOf(record.imageLinks), (std::vector<FileLinkKey>{FileLinkKey{L"other.dll", 9}}));
    EXPECT_EQ(record.gridColumns, 11u);
    EXPECT_EQ(record.path, (FileLinkKey{L"other path", 13}));
  }
}

// The field values that StoredRecord writes, so written bytes and read records can be compared
// against it.
DS_NamedFileLinkData StoredValues() {
  DS_NamedFileLinkData record({DS_ImageFileLink(kFirst), DS_ImageFileLink(kSecond)});
  record.name.Value() = L"fish.png";
  record.gridColumns = 4;
  record.gridRows = 2;
  record.path = kStoredPath;
  record.premultiplied = true;
  record.position.Value() = kStoredPosition;
  record.speedInPercent.Value() = -7;
  return record;
}

TEST(NamedFileLinkWriteTest, WritesTheNewestVersionAndReadsBackEqual) {
  const DS_NamedFileLinkData record = StoredValues();
  ArchiveWriter out;
  {
    // The inner scope ends the archive before out.bytes() is compared.
    DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
    WriteNamedFileLinkData(archive, record);
  }
  // The writer produces the layout of DS_NamedFileLinkData::kFormatVersion, and reading it back
  // gives an equal record.
  EXPECT_EQ(out.bytes(), StoredRecord(DS_NamedFileLinkData::kFormatVersion).bytes());

  TestArchive back(out.bytes(), SourceMode::Memory);
  DS_NamedFileLinkData read;
  ReadNamedFileLinkData(back.archive(), read);
  EXPECT_TRUE(read == record);
}

// Built from frames, the name is the file name of the first frame's key, with any folder dropped,
// and the path stays an empty key; no frames give an empty name.
TEST(NamedFileLinkDataTest, MadeFromFramesIsNamedAfterTheFirstFile) {
  const DS_NamedFileLinkData fromPath(
      {DS_ImageFileLink(FileLinkKey{L"C:\\images\\fish.png", 3}), DS_ImageFileLink(kFirst)});
  EXPECT_EQ(fromPath.name.Value(), L"fish.png");
  EXPECT_EQ(fromPath.imageLinks.size(), 2u);
  EXPECT_EQ(fromPath.path, FileLinkKey{});
  EXPECT_EQ(DS_NamedFileLinkData({DS_ImageFileLink(FileLinkKey{L"fish.png", 3})}).name.Value(), L"fish.png");
  EXPECT_EQ(DS_NamedFileLinkData(std::vector<DS_ImageFileLink>{}).name.Value(), L"");
}

// Copy construction and assignment must both give equal records whose parameters mirror their own
// values.
TEST(NamedFileLinkDataTest, CopiesTakeEveryFieldWithControlsOfTheirOwn) {
  const DS_NamedFileLinkData original = StoredValues();
  const D3DXVECTOR3 originalMirror = original.position.UndoControl().Cached();
  DS_NamedFileLinkData copy(original);
  DS_NamedFileLinkData assigned;
  assigned = original;
  for (DS_NamedFileLinkData* record : {&copy, &assigned}) {
    EXPECT_TRUE(*record == original);
    EXPECT_EQ(record->position.UndoControl().Cached(), kStoredPosition);
    for (const DS_ImageFileLink& link : record->imageLinks)
      EXPECT_EQ(link.UndoControl().Cached(), link.Value());
    // The copy's histories follow the copy, not the original.
    record->position.Set(D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(record->position.UndoControl().Cached(), D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    // Setting the copy's position moved only the copy's mirror; the original's stays where it was.
    EXPECT_EQ(original.position.UndoControl().Cached(), originalMirror);
  }
}

TEST(NamedFileLinkTest, TheParameterSetsCopiesAndUndoesWholeRecords) {
  // The spy and its log outlive the link, which tells the spy when it goes.
  Log log;
  SpyControl spy("S", log);
  DS_NamedFileLink link;
  EXPECT_TRUE(link.Value() == DS_NamedFileLinkData());
  link.AddControl(&spy);
  // SaveState records the default record as the undo step; setting an equal record again is no
  // change, so only one notification is logged.
  link.UndoControl().SaveState();
  link.Set(StoredValues());
  link.Set(StoredValues());  // an equal record is no change
  EXPECT_EQ(log, (Log{"S"}));
  EXPECT_TRUE(link.Value() == StoredValues());

  // The copy gets its own history but not the spy.
  DS_NamedFileLink copy(link);
  EXPECT_TRUE(copy.Value() == StoredValues());
  EXPECT_EQ(copy.ControlCount(), 1u);  // its history only

  // Undo puts the default record back into link only; the copy still holds its values.
  link.UndoControl().Undo();
  EXPECT_TRUE(link.Value() == DS_NamedFileLinkData());
  EXPECT_TRUE(copy.Value() == StoredValues());
  // The record's own parameters mirror the value the undo step put back.
  EXPECT_EQ(link.Value().position.UndoControl().Cached(), link.Value().position.Value());
}

TEST(NamedFileLinkDataTest, RecordsDifferInAnyField) {
  // One change per field, including a single frame's id and one position component, so inequality
  // is checked field by field.
  const std::function<void(DS_NamedFileLinkData&)> changes[] = {
      [](DS_NamedFileLinkData& r) { r.name.Value() = L"other"; },
      [](DS_NamedFileLinkData& r) { r.imageLinks.pop_back(); },
      [](DS_NamedFileLinkData& r) { r.imageLinks[1].Value().id = 1; },
      [](DS_NamedFileLinkData& r) { r.gridColumns = 5; },
      [](DS_NamedFileLinkData& r) { r.gridRows = 5; },
      [](DS_NamedFileLinkData& r) { r.path.id = 5; },
      [](DS_NamedFileLinkData& r) { r.premultiplied = false; },
      [](DS_NamedFileLinkData& r) { r.position.Value().z = 5.0f; },
      [](DS_NamedFileLinkData& r) { r.speedInPercent.Value() = 5; },
  };
  const DS_NamedFileLinkData original = StoredValues();
  for (size_t i = 0; i < std::size(changes); ++i) {
    // The copy is first checked equal, so the difference after the change comes from that change
    // alone.
    DS_NamedFileLinkData changed = original;
    EXPECT_TRUE(changed == original);
    changes[i](changed);
    EXPECT_TRUE(changed != original) << "change " << i;
  }
}

}  // namespace
