#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "player/light_fixture.h"
#include "player/slides/light.h"
#include "support/test_archive.h"

namespace light_archive {

constexpr int32_t kSentinel = 0x5EA1;

// The parent block every light ends with, as the base light saves it: the picture link and
// the camera.
inline ArchiveWriter& ParentBlock(ArchiveWriter& w) {
  return CameraBlock(w.WString(L"DS_2D_Light").Int(3).WString(L"sky.png").Int64(42));
}

// Reads the light in `bytes` by its tag, with a sentinel after it, and checks that the
// reader stopped right before the sentinel. Null when the light is not a T.
template <class T>
std::unique_ptr<T> ReadWhole(const std::vector<uint8_t>& bytes) {
  ArchiveWriter all;
  all.Bytes(bytes).Int(kSentinel);
  TestArchive in(all.bytes(), SourceMode::Memory);
  std::unique_ptr<DS_2D_Light> light = DS_2D_Light::ReadByClassName(in.archive());
  int sentinel = 0;
  in.archive()->ReadInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel) << "the reader stopped elsewhere";
  T* typed = dynamic_cast<T*>(light.get());
  if (!typed) return nullptr;
  light.release();
  return std::unique_ptr<T>(typed);
}

// Every cut of `bytes` reads without harm: the reader ends the stream or finishes.
inline void ReadEveryCut(const std::vector<uint8_t>& bytes) {
  for (size_t length = 0; length < bytes.size(); ++length) {
    TestArchive in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), SourceMode::Memory);
    DS_2D_Light::ReadByClassName(in.archive());
  }
}

}  // namespace light_archive
