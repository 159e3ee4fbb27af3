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
// a loaded machine stretches anywhere in a visit, and "switch_ms" the longest switching frame.
// The sound slides run with each sound in the drawn list and in the second list.
//
// A sound that repeats restarts on frames of its slide's later visits too: for a project of
// one-second sounds, "LaterVisits/repeating_sounds" gives the same counters over each slide's
// second visit, once its sound has opened; "settled_most" is the largest frame after the
// switching one over its visit's median, where only the restarts add graph work.
// "LaterVisits/no_sounds" plays the same slides without their sounds: what the machine makes
// of such short frames by itself.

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

// One slide's visit: the real time of each of its frames, in seconds, the switching frame
// first.
struct Visit {
  size_t slide;
  std::vector<double> frames;
};

// Plays the player's document until a slide would begin its visit number `visits` + 1 (or a
// slow machine's limit), one framework frame at a time; the visits in the order shown.
std::vector<Visit> PlayVisits(benchmark::State& state, ScenePlayer& player, int visits) {
  player.SetRenderMode(1);
  player.SetVolume(0, true);
  const DS_SlideShow_Light& show = *player.Document();
  const size_t count = show.slides.size();
  double turn = 0.0;
  for (const auto& slide : show.slides) {
    const DS_SlideContainer::Times times = slide->ShowTimes();
    turn += times.in + times.hold + times.out;
  }
  std::vector<Visit> played;
  std::vector<int> begun(count, 0);
  for (auto _ : state) {
    const double start = Now();
    while (Now() - start < (visits + 1) * turn + 60) {
      const double before = Now();
      player.RenderStep();
      const double took = Now() - before;
      const auto current = std::find_if(show.slides.begin(), show.slides.end(), [&](const auto& slide) {
        return slide.Get() == show.CurrentSlide();
      });
      const size_t index = static_cast<size_t>(current - show.slides.begin());
      if (index >= count) break;
      if (played.empty() || played.back().slide != index) {
        if (begun[index] == visits) break;
        ++begun[index];
        played.push_back({index, {}});
      }
      played.back().frames.push_back(took);
    }
  }
  return played;
}

// The counters over visit number `visit` (from 0) of each slide.
void SetVisitCounters(benchmark::State& state, const std::vector<Visit>& played, int visit) {
  std::vector<int> seen;
  double most = 0.0, longest = 0.0, switchMost = 0.0, switchLongest = 0.0, settledMost = 0.0;
  int slides = 0;
  for (const Visit& each : played) {
    if (seen.size() <= each.slide) seen.resize(each.slide + 1, 0);
    if (seen[each.slide]++ != visit) continue;
    ++slides;
    const std::vector<double>& frames = each.frames;
    const double median = Median(frames);
    const double worst = *std::max_element(frames.begin(), frames.end());
    const double ratio = worst / median;
    char name[8];
    std::snprintf(name, sizeof name, "s%02u", static_cast<unsigned>(each.slide));
    state.counters[name] = ratio;
    most = std::max(most, ratio);
    switchMost = std::max(switchMost, frames.front() / median);
    if (frames.size() > 1)
      settledMost = std::max(settledMost, *std::max_element(frames.begin() + 1, frames.end()) / median);
    // The show's very first frame switches to nothing.
    if (each.slide != 0 || visit != 0) switchLongest = std::max(switchLongest, frames.front());
    longest = std::max(longest, worst);
  }
  state.counters["most"] = most;
  state.counters["longest_ms"] = longest * 1e3;
  state.counters["switch_most"] = switchMost;
  state.counters["switch_ms"] = switchLongest * 1e3;
  state.counters["settled_most"] = settledMost;
  state.counters["slides_seen"] = slides;
}

void FirstVisitsOfTheDemo(benchmark::State& state) {
  FreshPlayer fresh;
  if (!fresh.ready()) return state.SkipWithError("no device");
  fresh.player().LoadEmbeddedProject(kEmbeddedProjectId);
  SetVisitCounters(state, PlayVisits(state, fresh.player(), 1), 0);
}

// The project's bytes, read back from a file by a fresh player, played until each slide has
// had `visits` visits; the counters over visit number `visit`.
void PlayProjectFile(benchmark::State& state, const std::vector<uint8_t>& bytes, int visits, int visit) {
  ScratchFolder folder(L"first-visits");
  const std::wstring path = folder.path() + L"sounds.prj";
  std::ofstream(path.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FreshPlayer fresh;
  if (!fresh.ready()) return state.SkipWithError("no device");
  fresh.player().SetDocument(LoadProjectFile(path));
  SetVisitCounters(state, PlayVisits(state, fresh.player(), visits), visit);
  fresh.player().SetDocument(nullptr);
}

// Three slides, each with a compressed sound of two seconds in `list`.
void FirstVisitsOfSoundSlides(benchmark::State& state, SoundList list) {
  PlayProjectFile(state, SoundSlidesProjectBytes(3, SilentMp3(2.0f), list), 1, 0);
}

// Two slides, each with a compressed sound of one second in `list`, played again at each end.
void LaterVisits(benchmark::State& state, SoundList list) {
  PlayProjectFile(state, SoundSlidesProjectBytes(2, SilentMp3(1.0f), list), 2, 1);
}

}  // namespace

BENCHMARK(FirstVisitsOfTheDemo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FirstVisitsOfSoundSlides, first_list, SoundList::kFirst)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FirstVisitsOfSoundSlides, second_list, SoundList::kSecond)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LaterVisits, repeating_sounds, SoundList::kFirst)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LaterVisits, no_sounds, SoundList::kNone)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  RegisterAllClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
