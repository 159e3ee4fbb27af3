/*
 * Tests the archive reading layer. ArchiveWriter builds little-endian byte images. Open, from
 * BothModesTest, turns an image into an archive whose stream(), archive() and buffer() read the
 * bytes back. The tests cover every scalar kind, the length-prefixed wide and narrow strings,
 * named buffers, stored resources, storage reuse, in-place reading from a kept block, and counted
 * lists. They also check that truncated data and hostile lengths end the stream without throwing.
 * Once a stream has ended, later reads leave their destinations as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/allocation_counter.h"
#include "support/test_archive.h"

namespace {

using Form = ArchiveWriter::LengthForm;

// INSTANTIATE_BOTH_MODES runs every TEST_P of this fixture once per mode.
class ArchiveStreamTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(ArchiveStreamTest);

TEST_P(ArchiveStreamTest, ReadsEveryValueKindLittleEndian) {
  // Values are read back in the order they were written; a wrong size for any one kind would shift
  // every later value.
  auto& a = Open(ArchiveWriter()
                     .Char('q')
                     .Bool(true)
                     .Char(7)  // any non-zero byte is true
                     .Short(-2)
                     .Int(-123456)
                     .UInt(0xFEDCBA98u)
                     .Long(-7)
                     .Float(1.5f)
                     .Int64(-0x123456789ALL)
                     .Double(-2.25)
                     .Point(-3, 4)
                     .Raw("xyz", 3));
  auto& s = a.stream();
  char c = 0;
  bool b1 = false, b2 = false;
  short sh = 0;
  int i = 0;
  unsigned int u = 0;
  long l = 0;
  float f = 0;
  int64_t i64 = 0;
  double d = 0;
  POINT p{};
  char raw[3] = {};
  s.ReadChar(c);
  s.ReadBool(b1);
  s.ReadBool(b2);
  s.ReadShort(sh);
  s.ReadInt(i);
  s.ReadUInt(u);
  s.ReadLong(l);
  s.ReadFloat(f);
  s.ReadInt64(i64);
  s.ReadDouble(d);
  s.ReadPoint(p);
  s.ReadBytes(3, raw);
  EXPECT_EQ(c, 'q');
  EXPECT_TRUE(b1);
  EXPECT_TRUE(b2);
  EXPECT_EQ(sh, -2);
  EXPECT_EQ(i, -123456);
  EXPECT_EQ(u, 0xFEDCBA98u);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(i64, -0x123456789ALL);
  EXPECT_EQ(d, -2.25);
  EXPECT_EQ(p.x, -3);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(std::string(raw, 3), "xyz");
  // The reads consumed exactly the bytes written, so the stream has not run past its end.
  EXPECT_FALSE(s.Ended());
}

TEST_P(ArchiveStreamTest, ReadIntAndReadLongAgreeOnTheSameBytes) {
  // Both reads take the same four bytes, so this requires ReadLong to read four bytes and
  // sign-extend them, including at 0x7FFFFFFF and 0x80000000, whatever the width of long.
  for (int32_t v : {0, 1, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    auto& a = Open(ArchiveWriter().Int(v).Int(v));
    int i = 0;
    long l = 0;
    a.stream().ReadInt(i);
    a.stream().ReadLong(l);
    EXPECT_EQ(static_cast<long>(i), l);
    EXPECT_EQ(i, v);
  }
}

// Each string is followed by a sentinel, which must be read exactly after the text.
struct CodecCase {
  // Count of wide units in the string.
  uint32_t units;
  // The length form asked of the writer.
  Form form;
  // Bytes that come before the text, so the whole record is header + 2 * units.
  size_t header;
};

TEST_P(ArchiveStreamTest, CodecHeaderGrowsWithLength) {
  // Under Shortest, 255 and 65535 are the first lengths that need the 6-byte and the 10-byte
  // header.
  const CodecCase cases[] = {
      {0, Form::Shortest, 4},
      {254, Form::Shortest, 4},
      {255, Form::Shortest, 6},
      {65534, Form::Shortest, 6},
      {65535, Form::Shortest, 10},
      {65536, Form::Shortest, 10},
      // The escapes are honoured even where a shorter form would do.
      {3, Form::Word, 6},
      {3, Form::DWord, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units);
    std::wstring text(c.units, L'a');
    // Letters cycle a..z so that a misplaced or dropped unit changes the string, not just its
    // length.
    for (uint32_t k = 0; k < c.units; ++k) text[k] = static_cast<wchar_t>(L'a' + k % 26);
    ArchiveWriter w;
    w.WString(text, c.form);
    // Fatal check: if the header size is wrong, the read checks below would not test the codec.
    ASSERT_EQ(w.size(), c.header + 2 * c.units);
    w.Int(0x5E171E1);
    auto& a = Open(w);
    // The destination starts non-empty to show that the read replaces its contents.
    std::wstring read = L"previous";
    int sentinel = 0;
    a.stream().ReadWString(read);
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(read, text);
    EXPECT_EQ(sentinel, 0x5E171E1);
  }
}

TEST_P(ArchiveStreamTest, CodecHeaderBytesAreThoseOfTheTool) {
  ArchiveWriter w;
  w.WString(std::wstring(255, L'x'));
  const std::vector<uint8_t> head(w.bytes().begin(), w.bytes().begin() + 6);
  EXPECT_EQ(head, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
  ArchiveWriter w2;
  w2.WString(std::wstring(65535, L'x'));
  const std::vector<uint8_t> head2(w2.bytes().begin(), w2.bytes().begin() + 10);
  EXPECT_EQ(head2, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST_P(ArchiveStreamTest, ZeroUnitCutsTheTextButAllUnitsAreConsumed) {
  // Five units are stored with a zero at index 2; the reader keeps "ab" but still consumes all
  // five units, so the 42 that follows is read correctly.
  auto& a = Open(ArchiveWriter().WString(std::wstring(L"ab\0cd", 5)).Int(42));
  std::wstring read;
  int after = 0;
  a.stream().ReadWString(read);
  a.stream().ReadInt(after);
  EXPECT_EQ(read, L"ab");
  EXPECT_EQ(after, 42);
}

TEST_P(ArchiveStreamTest, EmptyStoredStringEmptiesTheDestination) {
  auto& a = Open(ArchiveWriter().WString(L"").Int(9));
  std::wstring read = L"held";
  int after = 0;
  a.stream().ReadWString(read);
  a.stream().ReadInt(after);
  EXPECT_EQ(read, L"");
  EXPECT_EQ(after, 9);
}

TEST_P(ArchiveStreamTest, NarrowStringIsReadAndCutAtItsFirstZero) {
  auto& a = Open(ArchiveWriter()
                     .String("plain")
                     .String(std::string("a\0b", 3))
                     .String(std::string(300, 'n'))
                     .String("")
                     .Int(5));
  // fourth starts as "held" to show that an empty stored string clears the destination.
  std::string first, second, third, fourth = "held";
  int after = 0;
  auto& s = a.stream();
  s.ReadString(first);
  s.ReadString(second);
  s.ReadString(third);
  s.ReadString(fourth);
  s.ReadInt(after);
  EXPECT_EQ(first, "plain");
  EXPECT_EQ(second, "a");
  EXPECT_EQ(third, std::string(300, 'n'));
  EXPECT_EQ(fourth, "");
  EXPECT_EQ(after, 5);
}

TEST_P(ArchiveStreamTest, NamedBufferRoundTrips) {
  const std::vector<uint8_t> payload = {1, 2, 3, 0, 255};
  // The second buffer has a name but no bytes, followed by a trailing int to check alignment.
  auto& a = Open(ArchiveWriter().NamedBuffer(L"sounds\\clip.mp3", payload).NamedBuffer(L"empty", {}).Int(3));
  NamedByteBuffer full, empty;
  empty.SetBytes("old", 3);
  int after = 0;
  a.stream().ReadNamedBuffer(full);
  a.stream().ReadNamedBuffer(empty);
  a.stream().ReadInt(after);
  EXPECT_EQ(full.Name(), L"sounds\\clip.mp3");
  ASSERT_EQ(full.Size(), payload.size());
  EXPECT_EQ(std::vector<uint8_t>(full.Bytes(), full.Bytes() + full.Size()), payload);
  // GetFileName gives the part after the backslash.
  EXPECT_EQ(full.GetFileName(), L"clip.mp3");
  EXPECT_EQ(empty.Name(), L"empty");
  // The empty stored buffer replaces the earlier "old" bytes and leaves Bytes null.
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Bytes(), nullptr);
  EXPECT_EQ(after, 3);
}

TEST_P(ArchiveStreamTest, StoredResourceRoundTrips) {
  auto& a = Open(ArchiveWriter()
                     .StoredResource(107, L"assetpak.dll", L"", {})
                     .StoredResource(0, L"", L"C:\\img\\a.png", {9, 8, 7})
                     .Int(1));
  StoredResource module, file;
  int after = 0;
  a.stream().ReadStoredResource(module);
  a.stream().ReadStoredResource(file);
  a.stream().ReadInt(after);
  EXPECT_EQ(module.ResourceId(), 107u);
  EXPECT_EQ(module.ModuleName(), L"assetpak.dll");
  EXPECT_TRUE(module.Empty());
  EXPECT_EQ(file.ResourceId(), 0u);
  EXPECT_EQ(file.ModuleName(), L"");
  EXPECT_EQ(file.Name(), L"C:\\img\\a.png");
  EXPECT_EQ(file.Size(), 3u);
  EXPECT_EQ(after, 1);
}

// Text, block heads and GUIDs are read through storage that is kept from read to read:
// once it has grown to the longest text, reading allocates only where a destination grows.
TEST_P(ArchiveStreamTest, TextAndBlockHeadsReuseTheirStorage) {
  const GUID id = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  const std::wstring tag = L"QXI_PtclSysPhys_TrackPerspective";
  auto& a =
      Open(ArchiveWriter().Guid(id).Block(tag, 3).Block(L"QXI_VGraph_Const", 1).Guid(id).WString(tag).Int(8));
  GUID read{};
  a.archive().ReadGuid(read);  // the longest text, which grows the storage once
  std::wstring text;
  // Reserving the wide destination up front means it does not grow inside the counted section.
  text.reserve(tag.size());
  int first = 0, second = 0, after = 0;
  AllocationCounter counter;
  // The comparisons are kept in bools so that the gtest checks, which may allocate, run after the
  // count has been taken.
  const bool firstTag = a.archive().ReadBlockHead(first) == tag;
  const bool secondTag = a.archive().ReadBlockHead(second) == L"QXI_VGraph_Const";
  a.archive().ReadGuid(read);
  a.stream().ReadWString(text);
  a.stream().ReadInt(after);
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_TRUE(firstTag);
  EXPECT_TRUE(secondTag);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(IsEqualGUID(read, id));
  EXPECT_EQ(text, tag);
  EXPECT_EQ(after, 8);
}

TEST_P(ArchiveStreamTest, GuidTextRoundTripsThroughTheArchive) {
  const GUID id = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  auto& a = Open(ArchiveWriter().Guid(id).WString(L"not a guid"));
  GUID read{}, bad = id;
  a.archive().ReadGuid(read);
  // Text that does not parse still overwrites the destination; bad does not keep its earlier id.
  a.archive().ReadGuid(bad);
  EXPECT_TRUE(IsEqualGUID(read, id));
  EXPECT_TRUE(IsEqualGUID(bad, GUID{}));
}

TEST_P(ArchiveStreamTest, UInt32VectorReadsItsCount) {
  // Each vector is a count followed by that many values: 3 then 7, 8, 9; then count 0; then count
  // -4, which empties the vector and consumes only the count, as the trailing 11 shows.
  auto& a = Open(ArchiveWriter().Int(3).UInt(7).UInt(8).UInt(9).Int(0).Int(-4).Int(11));
  std::vector<uint32_t> three, zero = {1}, negative = {1, 2};
  a.buffer().ReadUInt32Vector(three);
  a.buffer().ReadUInt32Vector(zero);
  a.buffer().ReadUInt32Vector(negative);
  int after = 0;
  a.stream().ReadInt(after);
  EXPECT_EQ(three, (std::vector<uint32_t>{7, 8, 9}));
  EXPECT_TRUE(zero.empty());
  EXPECT_TRUE(negative.empty());
  EXPECT_EQ(after, 11);
}

// A memory block given with a keeper is read in place: the records' bytes are the block's,
// and they hold it after the archive is gone. Without a keeper each record copies its bytes.
// A copy of a record shares a view and duplicates bytes of its own; a move empties the source.
TEST(StoredRecordBytesTest, AreReadInPlaceOnlyFromAKeptBlock) {
  const std::vector<uint8_t> payload = {4, 5, 6, 7, 8};
  const auto block =
      std::make_shared<const std::vector<uint8_t>>(ArchiveWriter()
                                                       .StoredResource(3, L"", L"a.png", payload)
                                                       .NamedBuffer(L"b.wav", payload)
                                                       .Int(1)
                                                       .bytes());
  const auto inBlock = [&](const uint8_t* p) {
    return p >= block->data() && p < block->data() + block->size();
  };
  const auto bytesOf = [](const NamedByteBuffer& r) {
    return std::vector<uint8_t>(r.Bytes(), r.Bytes() + r.Size());
  };
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "not kept");
    StoredResource stored;
    NamedByteBuffer named;
    {
      ResourceBuffer buffer;
      // With a keeper the buffer holds the block and records point into it; with nullptr each
      // record copies its bytes.
      buffer.SetMemory(block->data(), block->size(), kept ? block : nullptr);
      ResourceStream stream(&buffer);
      stream.ReadStoredResource(stored);
      stream.ReadNamedBuffer(named);
      int after = 0;
      stream.ReadInt(after);
      EXPECT_EQ(after, 1);
    }
    EXPECT_EQ(stored.ResourceId(), 3u);
    EXPECT_EQ(stored.Name(), L"a.png");
    EXPECT_EQ(named.Name(), L"b.wav");
    EXPECT_EQ(bytesOf(stored), payload);
    EXPECT_EQ(bytesOf(named), payload);
    EXPECT_EQ(inBlock(stored.Bytes()), kept);
    EXPECT_EQ(inBlock(named.Bytes()), kept);
    EXPECT_EQ(block.use_count(), kept ? 3 : 1);

    const StoredResource copy = stored;
    EXPECT_EQ(copy.Bytes() == stored.Bytes(), kept);
    EXPECT_EQ(bytesOf(copy), payload);
    EXPECT_EQ(copy.ResourceId(), 3u);
    const NamedByteBuffer moved = std::move(named);
    EXPECT_EQ(bytesOf(moved), payload);
    EXPECT_TRUE(named.Empty());
    EXPECT_EQ(named.Bytes(), nullptr);
  }
  // Both records from each iteration are gone, so only the test's pointer remains.
  EXPECT_EQ(block.use_count(), 1);
}

// A project cut short: every field after the cut keeps its default and nothing is raised.
TEST_P(ArchiveStreamTest, TruncatedDataLeavesDefaults) {
  ArchiveWriter w;
  w.Int(1).WString(L"name").Float(2.5f);
  std::vector<uint8_t> bytes = w.bytes();
  bytes.resize(bytes.size() - 2);  // half of the float
  auto& a = Open(bytes);
  auto& s = a.stream();
  int i = 0;
  std::wstring name;
  // f starts at -1 so that a float left unread is visible.
  float f = -1.0f;
  // These fields lie wholly past the cut; their starting values must survive the failed reads.
  int64_t later = 77;
  std::wstring laterText = L"default";
  NamedByteBuffer buffer(L"keep");
  EXPECT_NO_THROW({
    s.ReadInt(i);
    s.ReadWString(name);
    s.ReadFloat(f);
    s.ReadInt64(later);
    s.ReadWString(laterText);
    s.ReadNamedBuffer(buffer);
  });
  EXPECT_EQ(i, 1);
  EXPECT_EQ(name, L"name");
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(later, 77);
  EXPECT_EQ(laterText, L"default");
  EXPECT_EQ(buffer.Name(), L"keep");
  // Running out in the middle of the float is enough to end the stream.
  EXPECT_TRUE(s.Ended());
}

// Lengths and counts far beyond the data end the stream at once: no allocation of their
// size, no loop over them, and nothing after them is delivered.
TEST_P(ArchiveStreamTest, HostileLengthsEndTheStream) {
  struct Hostile {
    const char* what;
    ArchiveWriter bytes;
  };
  // Each case declares a length or count far larger than the bytes that follow, then writes
  // Int(1); a reader that carried on would deliver that 1.
  Hostile cases[] = {
      {"string", ArchiveWriter().WStringHeader(0xFFFFFFF0u, Form::DWord).Int(1)},
      {"narrow string", ArchiveWriter().String("").Int(0).Int(1)},
      {"named buffer", ArchiveWriter().UInt(0xFFFFFFF0u).Int(1)},
      {"stored resource", ArchiveWriter().UInt(5).WString(L"m").UInt(0x7FFFFFFFu).Int(1)},
      {"uint vector", ArchiveWriter().Int(0x7FFFFFFF).Int(1)},
  };
  // The narrow case: a one-byte 0xFF escape to a huge 32-bit length.
  cases[1].bytes = ArchiveWriter().Char(0xFF).Short(-1).UInt(0xFFFFFFF0u).Int(1);

  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = Open(c.bytes);
    auto& s = a.stream();
    const std::string what = c.what;
    // Every destination starts as "kept" and only one is read per case, so the checks cover both
    // the target and the untouched ones.
    std::wstring text = L"kept";
    std::string narrow = "kept";
    NamedByteBuffer named(L"kept");
    StoredResource stored(L"kept");
    std::vector<uint32_t> values = {1};
    if (what == "string") s.ReadWString(text);
    if (what == "narrow string") s.ReadString(narrow);
    if (what == "named buffer") s.ReadNamedBuffer(named);
    if (what == "stored resource") s.ReadStoredResource(stored);
    if (what == "uint vector") a.buffer().ReadUInt32Vector(values);
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(named.Name(), L"kept");
    EXPECT_TRUE(named.Empty());
    EXPECT_EQ(stored.Name(), L"kept");
    EXPECT_EQ(values, std::vector<uint32_t>{1});
    // after keeps -5 because an ended stream delivers nothing, not even the trailing Int(1).
    int after = -5;
    s.ReadInt(after);
    EXPECT_EQ(after, -5);
  }
}

TEST_P(ArchiveStreamTest, CountedListsStopAtTheEnd) {
  auto& a = Open(ArchiveWriter().Int(1).Int(2).Int(3));
  int calls = 0;
  // A billion 4-byte elements cannot fit in the 12 bytes left, so the callback never runs and the
  // stream ends.
  ReadCounted(a.stream(), 1000000000, 4, [&](int64_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(a.stream().Ended());

  auto& b = Open(ArchiveWriter().Int(1).Int(2).Int(3));
  std::vector<int> read;
  // 3 × 4 = 12 bytes fits exactly, so all three elements are read and the stream stays open.
  ReadCounted(b.stream(), 3, 4, [&](int64_t) {
    int v = 0;
    b.stream().ReadInt(v);
    read.push_back(v);
  });
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(b.stream().Ended());
}

// An element of no declared size still takes a byte: a size of 0 must not admit a count
// that would make a caller allocate or loop without end.
TEST_P(ArchiveStreamTest, AdmitCountsAnElementOfSizeZeroAsOneByte) {
  struct Case {
    uint64_t count;
    bool admitted;
  };
  // Three ints leave 12 bytes; with size 0 counted as one byte, a count of 12 fits and 13 does
  // not. A refusal also ends the stream.
  const Case cases[] = {{0, true}, {12, true}, {13, false}, {1ull << 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    auto& a = Open(ArchiveWriter().Int(1).Int(2).Int(3));
    EXPECT_EQ(a.stream().Admit(c.count, 0), c.admitted);
    EXPECT_EQ(a.stream().Ended(), !c.admitted);
  }
}

// With no memory or file behind the buffer, the int and wide reads leave their values, while
// ReadString still assigns an empty string.
TEST(ResourceBufferTest, ReadsNothingWithoutASource) {
  ResourceBuffer buffer;
  ResourceStream stream(&buffer);
  int i = 12;
  std::wstring text = L"kept";
  std::string narrow = "assigned";
  stream.ReadInt(i);
  stream.ReadWString(text);
  stream.ReadString(narrow);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(text, L"kept");
  EXPECT_EQ(narrow, "");
}

// Opening a path that does not exist leaves no file open; Close can still be called, and the
// buffer then reports that it has ended.
TEST(ResourceBufferTest, OpeningAMissingFileLeavesNoFileOpen) {
  ResourceBuffer buffer;
  buffer.OpenFile(L"Z:\\no\\such\\project.qxp");
  EXPECT_FALSE(buffer.IsFileOpen());
  buffer.Close();
  EXPECT_TRUE(buffer.Ended());
}

}  // namespace
