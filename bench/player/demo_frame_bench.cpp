#include <benchmark/benchmark.h>

#include "app/all_classes.h"
#include "player/render/device.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/gfx/test_window.h"

// One frame of the embedded demo as the player runs it: the show advanced, then drawn on
// the device (the first slide, its camera wandering over its picture). Present is left out:
// the CPU time is the player's own.

namespace {

void DemoFrame(benchmark::State& state) {
  RegisterAllClasses();
  TestWindow window(455, 90);
  ScenePlayer player;
  if (!player.InitDevice(window.handle(), window.handle(), true)) {
    state.SkipWithError("no device");
    return;
  }
  player.LoadEmbeddedProject(kEmbeddedProjectId);
  player.SetRenderMode(1);
  player.SetVolume(0, true);
  double time = 0.0;
  for (int frame = 0; frame < 10; ++frame, time += 1.0 / 60) player.OnFrameMove(time);
  for (auto _ : state) {
    // Within the first slide's five shown seconds, so that every frame draws the same work.
    time = time >= 4.5 ? 0.5 : time + 1.0 / 60;
    player.OnFrameMove(time);
    player.OnFrameRender();
  }
  player.Shutdown();
  SceneContext::MakeCurrent(nullptr);
}
BENCHMARK(DemoFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
