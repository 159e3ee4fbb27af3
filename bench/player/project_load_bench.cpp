#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "app/all_classes.h"
#include "player/shell/player_window.h"
#include "tests/player/project_fixture.h"
#include "tests/player/slide_probe.h"

// Reading projects from memory against copying their bytes: how far the typed, bounded
// reads are from the cost of touching the data at all. Each benchmark times both in one
// process and reports the read's time over the copy's as read_over_memcpy, so a regression
// shows as a ratio whatever the machine's load.

namespace {

constexpr int kObjects = 3000;
constexpr int kRecords = 20;
constexpr uint32_t kRecordBytes = 1 << 20;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The demo as the player embeds it (demo_resources.rc gives this program the resource).
std::vector<uint8_t> DemoProject() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kEmbeddedProjectId), L"DDS");
  if (!found) return {};
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, found));
}

// The projects live as long as the process, as the player's embedded one does, so they are
// read in place as the player reads its own.
const std::vector<uint8_t>& Project(int which) {
  static const bool registered = (RegisterSlideTestClasses(), RegisterAllClasses(), true);
  (void)registered;
  static const std::vector<uint8_t> projects[] = {DemoProject(), ObjectHeavyProject(kObjects),
                                                  RecordHeavyProject(kRecords, kRecordBytes)};
  return projects[which];
}
enum { kDemo, kObjectHeavy, kRecordHeavy };

// The time of one memcpy of `bytes` into `copy`, which is kept warm across iterations.
double CopySeconds(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& copy) {
  const auto start = Clock::now();
  std::memcpy(copy.data(), bytes.data(), bytes.size());
  benchmark::DoNotOptimize(copy.data());
  benchmark::ClobberMemory();
  return Seconds(start, Clock::now());
}

}  // namespace

// Manual time is the read alone (the document freed outside it); the counter gives the
// read's time over the copy's.
static void BM_ReadProject(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Project(static_cast<int>(state.range(0)));
  if (bytes.empty()) {
    state.SkipWithError("no project");
    return;
  }
  std::vector<uint8_t> copy(bytes.size());
  double readSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::unique_ptr<DS_SlideShow_Light> show = ReadProjectFromMemory(bytes, true);
    const double read = Seconds(start, Clock::now());
    readSeconds += read;
    copySeconds += CopySeconds(bytes, copy);
    if (show->slides.empty()) state.SkipWithError("the project did not read");
    state.SetIterationTime(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["read_over_memcpy"] = copySeconds > 0 ? readSeconds / copySeconds : 0;
}
BENCHMARK(BM_ReadProject)
    ->ArgName("demo_objects_records")
    ->Arg(kDemo)
    ->Arg(kObjectHeavy)
    ->Arg(kRecordHeavy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The object-heavy project read N times over, each document replacing the one before as a
// device reset does: the N reads (each document freed in turn) against N times the first
// read and free of the same iteration, and against N copies of the bytes. Anything that
// grows from one document to the next shows as repeat_over_first above 1.
static void BM_ReadProjectRepeatedly(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Project(kObjectHeavy);
  const int reads = static_cast<int>(state.range(0));
  std::vector<uint8_t> copy(bytes.size());
  double firstSeconds = 0, repeatSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::unique_ptr<DS_SlideShow_Light> show = ReadProjectFromMemory(bytes, true);
    show.reset();
    firstSeconds += Seconds(start, Clock::now());
    start = Clock::now();
    for (int r = 0; r < reads; ++r) {
      std::unique_ptr<DS_SlideShow_Light> next = ReadProjectFromMemory(bytes, true);
      show = std::move(next);
    }
    show.reset();
    const double repeat = Seconds(start, Clock::now());
    repeatSeconds += repeat;
    for (int r = 0; r < reads; ++r) copySeconds += CopySeconds(bytes, copy);
    state.SetIterationTime(repeat);
  }
  state.counters["repeat_over_first"] = firstSeconds > 0 ? repeatSeconds / (reads * firstSeconds) : 0;
  state.counters["read_over_memcpy"] = copySeconds > 0 ? repeatSeconds / copySeconds : 0;
}
BENCHMARK(BM_ReadProjectRepeatedly)
    ->ArgName("reads")
    ->Arg(4)
    ->Arg(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
