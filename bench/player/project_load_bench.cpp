#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/archive/resource_buffer.h"
#include "core/timing/timelines.h"
#include "player/document/project_loader.h"
#include "player/document/resource_key.h"
#include "support/writing_stream.h"
#include "tests/player/project_fixture.h"
#include "tests/player/slide_probe.h"

// Reading a large project from memory against copying its bytes: how far the typed,
// bounded reads are from the cost of touching the data at all.

namespace {

constexpr int kSlides = 30;
constexpr int kObjectsPerSlide = 100;
constexpr int kRecords = 20;
constexpr uint32_t kRecordBytes = 1 << 20;

// An object on a manual timeline with key intervals, so each carries many stored values.
std::vector<uint8_t> RichObject(int id) {
  SlideProbe probe(id);
  probe.name = L"object " + std::to_wstring(id);
  probe.timing.Set(kTimingManual);
  auto* timeline = static_cast<QXI_ManualTimeLine*>(probe.timing.Current());
  timeline->loopLength.Set(3000);
  for (int k = 0; k < 8; ++k) {
    const float start = 10.0f * k;
    timeline->intervals.insert({start, start + 5, start + 1, start + 4});
  }
  return SavedBytes(probe);
}

std::vector<uint8_t> LargeProject() {
  RegisterSlideTestClasses();
  ArchiveWriter w;
  w.WString(L"KTR v 5.0.0").Int(5).Block(L"DS_SlideShow_Light", 2).Int(kSlides);
  for (int s = 0; s < kSlides; ++s) {
    w.Block(L"DS_SlideContainer", 6).Long(0).Float(1).Float(1).Float(10).Long(0).WString(L"slide");
    w.Block(L"DS_2D_Light", 1).Int(kObjectsPerSlide);
    for (int o = 0; o < kObjectsPerSlide; ++o) w.Bytes(RichObject(s * kObjectsPerSlide + o));
    w.Int(0);
  }
  w.Int(0).Long(1);
  // The stored resources: the file table holds them all.
  w.Block(L"DS_DocResManager", 4).Int(0).Int(0).Int(kRecords);
  const std::vector<uint8_t> bytes(kRecordBytes, 0x5A);
  for (int r = 0; r < kRecords; ++r)
    w.WString(L"clip" + std::to_wstring(r) + L".wav")
        .Int64(r)
        .Int(1)
        .StoredResource(0, L"", L"clip.wav", bytes);
  return w.Int(0).Int(0).bytes();
}

const std::vector<uint8_t>& Project() {
  static const std::vector<uint8_t> project = LargeProject();
  return project;
}

std::unique_ptr<DS_SlideShow_Light> ReadFromMemory(const std::vector<uint8_t>& bytes) {
  ResourceBuffer buffer;
  buffer.SetMemory(bytes.data(), bytes.size());
  DS_IOF_Archive archive(std::make_unique<ResourceStream>(&buffer));
  qxi_string signature;
  archive->ReadWString(signature);
  int version = 0;
  archive->ReadInt(version);
  std::unique_ptr<DS_SlideShow_Light> show = ReadSlideShow(archive);
  show->resources = ReadDocResManager(archive);
  return show;
}

}  // namespace

// Manual time is the read alone; the counter gives the read's time over the copy's.
static void BM_ReadLargeProject(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Project();
  std::vector<uint8_t> copy(bytes.size());
  double readSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::unique_ptr<DS_SlideShow_Light> show = ReadFromMemory(bytes);
    const auto read = Clock::now();
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto copied = Clock::now();
    if (show->slides.size() != kSlides) state.SkipWithError("the project did not read whole");
    const double r = std::chrono::duration<double>(read - start).count();
    readSeconds += r;
    copySeconds += std::chrono::duration<double>(copied - read).count();
    state.SetIterationTime(r);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["read_over_memcpy"] = copySeconds > 0 ? readSeconds / copySeconds : 0;
}
BENCHMARK(BM_ReadLargeProject)->UseManualTime()->Unit(benchmark::kMillisecond);
