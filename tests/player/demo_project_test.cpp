#include "demo/demo_project.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/all_classes.h"
#include "player/render/device.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/allocation_counter.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/test_window.h"

namespace {

TEST(DemoProjectTest, TheEmbeddedDemoIsWhatTheGeneratorMakes) {
  // This test program embeds player/app/demo_project.bin as the player does; after a
  // change to the generator, scripts/make-demo.sh renews the file.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kEmbeddedProjectId), L"DDS");
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  const std::vector<uint8_t> embedded(bytes, bytes + SizeofResource(nullptr, found));
  const std::vector<uint8_t> generated = DemoProjectBytes();
  EXPECT_EQ(embedded.size(), generated.size());
  EXPECT_TRUE(embedded == generated) << "run scripts/make-demo.sh";
  const std::vector<uint8_t> second = DemoProjectBytes();
  EXPECT_TRUE(second == generated);  // the same bytes every time
}

TEST(DemoProjectTest, ARunningDemoFrameAllocatesNothing) {
  RegisterAllClasses();
  TestWindow window(64, 32);
  ManualClock clock;
  ScenePlayer player;
  ASSERT_TRUE(player.InitDevice(window.handle(), window.handle(), true));
  player.Framework().SetClock(&clock);
  player.LoadEmbeddedProject(kEmbeddedProjectId);
  player.SetRenderMode(1);
  player.SetVolume(100, false);
  // The first frames lay the first slide out and make its device objects.
  for (int frame = 0; frame < 30; ++frame) {
    clock.Set(frame / 60.0);
    player.RenderStep();
  }
  AllocationCounter counter;
  for (int frame = 30; frame < 240; ++frame) {  // the first slide, its camera wandering
    clock.Set(frame / 60.0);
    player.RenderStep();
  }
  EXPECT_EQ(counter.Count(), 0);
  player.Shutdown();
  SceneContext::MakeCurrent(nullptr);
}

}  // namespace
