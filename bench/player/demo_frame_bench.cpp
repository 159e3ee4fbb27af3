#include <benchmark/benchmark.h>

#include <string>

#include "app/all_classes.h"
#include "player/render/device.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/gfx/test_window.h"

// One frame of each slide of the embedded demo as the player runs it: the show advanced,
// then drawn on the device. Present is left out.
//
// What is counted: the CPU column is the main thread's own CPU time (the benchmark library
// takes it from GetThreadTimes), so the platform's drawing threads are not in it, but the
// time the main thread spends inside the platform's calls (state changes, draws, buffer
// locks that wait for the device) is. The "advance" counter is the part of it spent in the
// show's advance, where the scene objects step and write their vertices.

namespace {

constexpr double kFrame = 1.0 / 60;

// The thread's CPU time in seconds.
double ThreadSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// The demo loaded once for every slide's run.
class DemoPlayer {
 public:
  DemoPlayer() : window_(455, 90) {
    RegisterAllClasses();
    ready_ = player_.InitDevice(window_.handle(), window_.handle(), true);
    if (!ready_) return;
    player_.LoadEmbeddedProject(kEmbeddedProjectId);
    player_.SetRenderMode(1);
    player_.SetVolume(0, true);
  }
  ~DemoPlayer() {
    player_.Shutdown();
    SceneContext::MakeCurrent(nullptr);
  }

  bool ready() const { return ready_; }
  ScenePlayer& player() { return player_; }
  double time = 0.0;

 private:
  TestWindow window_;
  ScenePlayer player_;
  bool ready_ = false;
};

DemoPlayer* g_demo = nullptr;

// The slide from one second after it was entered (faded in) to its last shown second; then
// it is entered again, outside the timing.
void SlideFrame(benchmark::State& state, unsigned slide) {
  DemoPlayer& demo = *g_demo;
  ScenePlayer& player = demo.player();
  DS_SlideShow_Light& show = *player.Document();
  double entered = 0.0;
  const auto enter = [&] {
    show.GoToSlide(slide);
    entered = demo.time;
    // Warm: the objects make their buffers and the slide fades in.
    for (int frame = 0; frame < 70; ++frame) {
      demo.time += kFrame;
      player.OnFrameMove(demo.time);
      player.OnFrameRender();
    }
  };
  enter();
  double advance = 0.0;
  for (auto _ : state) {
    if (demo.time - entered > 4.8) {
      state.PauseTiming();
      enter();
      state.ResumeTiming();
    }
    demo.time += kFrame;
    const double before = ThreadSeconds();
    player.OnFrameMove(demo.time);
    advance += ThreadSeconds() - before;
    player.OnFrameRender();
  }
  state.counters["advance_us"] = benchmark::Counter(advance * 1e6, benchmark::Counter::kAvgIterations);
}

}  // namespace

// One benchmark per slide of the demo, named by its number and title.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  DemoPlayer demo;
  if (!demo.ready()) return 1;
  g_demo = &demo;
  const auto& slides = demo.player().Document()->slides;
  for (unsigned i = 0; i < slides.size(); ++i) {
    const std::wstring& title = slides[i]->name.Value();
    const std::string name =
        "SlideFrame/" + std::to_string(i) + "/" + std::string(title.begin(), title.end());
    benchmark::RegisterBenchmark(name.c_str(), SlideFrame, i)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
