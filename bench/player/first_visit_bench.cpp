#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "demo/sound_slides.h"
#include "player/document/project_loader.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"

// Each slide's first visit as the player program plays a project: a fresh player, and every
// frame one frame of the framework on its own clock (the performance counter, Present
// included), as the program's loop runs them, from the first frame until the show comes
// back to its first slide.
//
// A frame that takes long in real time eats the fade it falls in: the show fades by the
// clock. So each slide's counter ("sNN") is the longest frame of its first visit over the
// median frame of that visit; "most" is the largest of them and "longest_ms" the longest
// frame of the whole turn. A switching frame counts to the slide it switches to; "switch_most"
// is the largest of the switching frames over their visit's median, apart from frames that
// a loaded machine stretches anywhere in a visit.

namespace {

double Now() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The player program's set-up on a window of the demo's table size, with a scene context of
// its own; muted.
class FreshPlayer {
 public:
  FreshPlayer() : window_(455, 90) {
    context_.SetCamera(&camera_);
    SceneContext::MakeCurrent(&context_);
    ready_ = player_.InitDevice(window_.handle(), window_.handle(), true);
  }
  ~FreshPlayer() {
    player_.Shutdown();
    SceneContext::MakeCurrent(nullptr);
  }

  bool ready() const { return ready_; }
  ScenePlayer& player() { return player_; }

 private:
  TestWindow window_;
  SceneContext context_;
  ViewCamera camera_;
  ScenePlayer player_;
  bool ready_ = false;
};

// Plays the player's document for one turn and sets the counters.
void TimeFirstVisits(benchmark::State& state, ScenePlayer& player) {
  player.SetRenderMode(1);
  player.SetVolume(0, true);
  const DS_SlideShow_Light& show = *player.Document();
  const size_t count = show.slides.size();
  double turn = 0.0;
  for (const auto& slide : show.slides) {
    const DS_SlideContainer::Times times = slide->ShowTimes();
    turn += times.in + times.hold + times.out;
  }
  std::vector<std::vector<double>> frames(count);
  std::vector<bool> left(count, false);
  for (auto _ : state) {
    const double start = Now();
    size_t shown = 0;
    // A turn, with room for a slow machine; a slide shown again ends its visit.
    while (Now() - start < 2 * turn + 60) {
      const double before = Now();
      player.RenderStep();
      const double took = Now() - before;
      const auto current = std::find_if(show.slides.begin(), show.slides.end(), [&](const auto& slide) {
        return slide.Get() == show.CurrentSlide();
      });
      const size_t index = static_cast<size_t>(current - show.slides.begin());
      if (index >= count) break;
      if (index != shown) left[shown] = true;
      shown = index;
      if (left[index]) break;
      frames[index].push_back(took);
    }
  }
  double most = 0.0, longest = 0.0, switchMost = 0.0;
  for (size_t i = 0; i < count; ++i) {
    if (frames[i].empty()) continue;
    const double worst = *std::max_element(frames[i].begin(), frames[i].end());
    const double ratio = worst / Median(frames[i]);
    char name[8];
    std::snprintf(name, sizeof name, "s%02u", static_cast<unsigned>(i));
    state.counters[name] = ratio;
    most = std::max(most, ratio);
    switchMost = std::max(switchMost, frames[i].front() / Median(frames[i]));
    longest = std::max(longest, worst);
  }
  state.counters["most"] = most;
  state.counters["longest_ms"] = longest * 1e3;
  state.counters["switch_most"] = switchMost;
  state.counters["slides_seen"] = static_cast<double>(
      std::count_if(frames.begin(), frames.end(), [](const auto& visit) { return !visit.empty(); }));
}

void FirstVisitsOfTheDemo(benchmark::State& state) {
  FreshPlayer fresh;
  if (!fresh.ready()) return state.SkipWithError("no device");
  fresh.player().LoadEmbeddedProject(kEmbeddedProjectId);
  TimeFirstVisits(state, fresh.player());
}

// Three slides, each with a compressed sound of two seconds, read from a project file.
void FirstVisitsOfSoundSlides(benchmark::State& state) {
  ScratchFolder folder(L"first-visits");
  const std::wstring path = folder.path() + L"sounds.prj";
  {
    const std::vector<uint8_t> bytes = SoundSlidesProjectBytes(3, SilentMp3(2.0f));
    std::ofstream(path.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  FreshPlayer fresh;
  if (!fresh.ready()) return state.SkipWithError("no device");
  fresh.player().SetDocument(LoadProjectFile(path));
  TimeFirstVisits(state, fresh.player());
  fresh.player().SetDocument(nullptr);
}

}  // namespace

BENCHMARK(FirstVisitsOfTheDemo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(FirstVisitsOfSoundSlides)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  RegisterAllClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
