#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/links/file_link_key.h"
#include "core/registry/registry.h"
#include "core/timing/timing.h"
#include "support/archive_writer.h"
#include "support/test_archive.h"

// Stored blocks of the full-screen effects and the lights that embed them, as the authoring
// tool writes them, each field with a value of its own so that a swap shows.
namespace fx_fixtures {

constexpr GUID kMaskGuid = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

struct FxValues {
  uint32_t speed = 70;
  int32_t maskMode = 2;
  std::wstring maskName = L"mask";
  bool maskFlag = false;
  FileLinkKey effect{L"effect.fxo", 31};
  uint32_t scale = 150;
  float quad[12] = {10, 20, 1, 11, 220, 2, 310, 21, 3, 311, 221, 4};
  int32_t reserved = 9;
  uint32_t phase = 25;
  std::wstring name = L"fx";
  int32_t depth = 120;
};

struct FireValues {
  int32_t colour1 = 0x00336699;
  int32_t colour2 = 0x00102030;
  int32_t reserved = 17;
  FileLinkKey pattern{L"pattern.dds", 41};
  FileLinkKey noise{L"noise.dds", 42};
  float quad[12] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};  // version 2 only
  int32_t baseReserved = 23;                                     // version 2 only
  uint32_t density = 60;
  uint32_t brightness = 35;
  uint32_t tiling = 200;
};

inline void WriteSceneObjectBlock(ArchiveWriter& w, const FxValues& v) {
  w.Block(L"DS_ABObj_Constructor", 4).WString(v.name).Int(v.depth);
  w.Block(L"QXI_RenderObjData", 2).Guid(GUID{});
  w.Block(L"QXI_SmartTiming", 1).Int(kTimingContinuous).Int(0).Int(0);
  w.Block(L"QXI_ContinuesTimeLine", 1).Block(L"QXI_Timing", 1);
  w.Int(1);
}

inline void WriteFxBlock(ArchiveWriter& w, int version, const FxValues& v = {}) {
  w.Block(L"DS_FX_Constructor", version).UInt(v.speed).Int(v.maskMode);
  w.Guid(kMaskGuid).WString(v.maskName).Bool(v.maskFlag);
  w.WString(v.effect.name).Int64(v.effect.id);
  if (version >= 2) w.UInt(v.scale);
  if (version >= 3) {
    for (float f : v.quad) w.Float(f);
    w.Int(v.reserved);
  }
  if (version >= 4) w.UInt(v.phase);
  WriteSceneObjectBlock(w, v);
}

inline void WriteFireBlock(ArchiveWriter& w, int version, int baseVersion = 4, const FireValues& f = {},
                           const FxValues& v = {}) {
  w.Block(L"DS_FireFX", version);
  if (version >= 2) {
    if (version == 2)
      for (float x : f.quad) w.Float(x);
    w.Int(f.colour1).Int(f.colour2).Int(f.reserved);
    w.WString(f.pattern.name).Int64(f.pattern.id).WString(f.noise.name).Int64(f.noise.id);
    if (version == 2) w.Int(f.baseReserved);
    w.UInt(f.density).UInt(f.brightness).UInt(f.tiling);
  }
  WriteFxBlock(w, baseVersion, v);
}

inline void WriteUnderwaterBlock(ArchiveWriter& w, uint32_t amplitude, uint32_t wavelength,
                                 const FxValues& v = {}) {
  w.Block(L"DS_UnderwaterFX", 1).UInt(amplitude).UInt(wavelength);
  WriteFxBlock(w, 4, v);
}

// The plain light's block at version 2: its picture link.
inline void WriteLightBlock(ArchiveWriter& w, const FileLinkKey& picture = {L"slide.dds", 51}) {
  w.Block(L"DS_2D_Light", 2).WString(picture.name).Int64(picture.id);
}

constexpr int32_t kSentinel = 0x5B17E5;

// Reads the object in `bytes` with `read`, a sentinel written after it, and checks that the
// reader stopped right before the sentinel. Null when the object is not a T.
template <class T, class Read>
std::unique_ptr<T> ReadWhole(const std::vector<uint8_t>& bytes, Read&& read) {
  ArchiveWriter all;
  all.Bytes(bytes).Int(kSentinel);
  TestArchive in(all.bytes(), SourceMode::Memory);
  auto item = read(in.archive());
  int sentinel = 0;
  in.archive()->ReadInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel) << "the reader stopped elsewhere";
  T* typed = dynamic_cast<T*>(item.get());
  if (typed) item.release();
  return std::unique_ptr<T>(typed);
}

// Every cut of `bytes` short of the whole ends the stream without a crash.
template <class Read>
void ExpectCutsEndQuietly(const std::vector<uint8_t>& bytes, Read&& read) {
  for (size_t length = 0; length < bytes.size(); ++length) {
    TestArchive in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), SourceMode::Memory);
    read(in.archive());
    EXPECT_TRUE(in.archive()->Ended()) << length << " bytes";
  }
}

}  // namespace fx_fixtures
