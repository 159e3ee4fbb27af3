#include "demo/demo_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/base/fx_constructor.h"
#include "objects/three_d/local_clock.h"
#include "player/render/device.h"
#include "player/scene/render_object.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/allocation_counter.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/pixels.h"
#include "support/gfx/test_window.h"

namespace {

// The pixels of which a colour channel differs by more than `tolerance`.
int DifferingPixels(const Pixels& a, const Pixels& b, int tolerance) {
  if (a.values.size() != b.values.size()) return static_cast<int>(std::max(a.values.size(), b.values.size()));
  int differing = 0;
  for (size_t i = 0; i < a.values.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((a.values[i] >> shift) & 0xFF) -
                   static_cast<int>((b.values[i] >> shift) & 0xFF)) > tolerance) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

bool Noon(SYSTEMTIME& time) {
  time = SYSTEMTIME{2024, 6, 5, 14, 12, 0, 0, 0};  // a Friday, at noon
  return true;
}

TEST(DemoProjectTest, TheEmbeddedDemoIsWhatTheGeneratorMakes) {
  // This test program embeds app/demo_project.bin as the player does; after a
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

// The player on a small window with the embedded demo, its frames on a manual clock.
class DemoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses();
    ASSERT_TRUE(player.InitDevice(window.handle(), window.handle(), true));
    player.Framework().SetClock(&clock);
    player.LoadEmbeddedProject(kEmbeddedProjectId);
    player.SetRenderMode(1);
    player.SetVolume(100, false);
  }
  void TearDown() override {
    player.Shutdown();
    SceneContext::MakeCurrent(nullptr);
  }

  void FrameAt(double time) {
    clock.Set(time);
    player.RenderStep();
  }

  // The frame just shown drawn once more, without Present, which may discard the back
  // buffer, and read back.
  Pixels DrawAgain() {
    IDirect3DDevice9* device = CurrentDevice();
    device->BeginScene();
    player.Document()->Draw();
    device->EndScene();
    return ReadBackBuffer(device);
  }

  TestWindow window{64, 32};
  ManualClock clock;
  ScenePlayer player;
};

TEST_F(DemoPlayerTest, ARunningDemoFrameAllocatesNothing) {
  // The first slide, its camera wandering, the chain of full-screen effects before the last,
  // and the last, drawn through its capture pair. The first frames of each lay it out and
  // make its device objects.
  const DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  const auto chain = std::find_if(show->slides.begin(), show->slides.end(), [](const auto& slide) {
    return slide->name.Value() == L"Light, swing and tint";
  });
  ASSERT_NE(chain, show->slides.end());
  const size_t chainIndex = static_cast<size_t>(chain - show->slides.begin());
  double time = 0;
  for (const size_t slide : {size_t{0}, chainIndex, show->slides.size() - 1}) {
    SCOPED_TRACE(slide);
    for (; show->CurrentSlide() != show->slides[slide].Get() || time < 1.0; time += 0.25) FrameAt(time);
    for (int frame = 0; frame < 60; ++frame) FrameAt(time += 1 / 60.0);
    AllocationCounter counter;
    for (int frame = 0; frame < 150; ++frame) FrameAt(time += 1 / 60.0);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(show->CurrentSlide(), show->slides[slide].Get());
  }
  for (const auto& object : (*chain)->objects) {
    const auto* brush = dynamic_cast<const DS_BrushObj*>(object.Get());
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->Effect().effect) << "the effects chain found its written effect";
  }
  EXPECT_NE(show->CurrentSlide()->Renderer()->capture.Current(), nullptr)
      << "the last slide draws off-screen";
}

TEST_F(DemoPlayerTest, OnlyTheSlideShownHoldsACapturePair) {
  // Device memory does not grow with the slides shown: a slide makes its capture pair when
  // a frame draws off-screen and gives it back when it is left.
  const DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  int mostHeld = 0;
  bool anyHeld = false;
  for (double time = 0; time < 2 * 6.0 * static_cast<double>(show->slides.size()); time += 0.25) {
    FrameAt(time);
    int held = 0;
    for (const auto& slide : show->slides) {
      const bool holds = slide && slide->Renderer() && slide->Renderer()->capture.Current();
      held += holds ? 1 : 0;
      if (holds) EXPECT_EQ(slide.Get(), show->CurrentSlide()) << time;
    }
    mostHeld = std::max(mostHeld, held);
    anyHeld = anyHeld || held > 0;
  }
  EXPECT_LE(mostHeld, 1);
  EXPECT_TRUE(anyHeld) << "a slide of the demo draws off-screen";
}

TEST_F(DemoPlayerTest, EveryGeneratorShowsOnItsSlide) {
  // Smoke, stars and fireworks each draw into the picture as the player draws it: the same
  // frame without one of them differs from the whole frame.
  DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  const auto slide = std::find_if(show->slides.begin(), show->slides.end(), [](const auto& s) {
    return s && s->name.Value() == L"Smoke, falling stars and fireworks";
  });
  ASSERT_NE(slide, show->slides.end());
  FrameAt(0);
  show->GoToSlide(static_cast<unsigned>(slide - show->slides.begin()));
  std::srand(7);
  double time = 0;
  for (int frame = 0; frame < 90; ++frame) FrameAt(time += 1 / 30.0);
  const Pixels whole = DrawAgain();
  const std::vector<DS_SafePtr<QXI_RenderObj>>& objects = (*slide)->objects;
  ASSERT_EQ(objects.size(), 3u);
  for (size_t n = 0; n < objects.size(); ++n) {
    SCOPED_TRACE(n);
    QXI_RenderObj* object = objects[n].Get();
    object->SetEnabled(false);
    const Pixels without = DrawAgain();
    object->SetEnabled(true);
    ASSERT_EQ(without.values.size(), whole.values.size());
    EXPECT_GT(DifferingPixels(whole, without, 16), 10);
  }
}

TEST_F(DemoPlayerTest, EverySlideShowsTheSameAfterADeviceReset) {
  // A reset in the middle of each slide reads the embedded project again from its start;
  // the same slide at the same time after it is then the same picture as before it. Each
  // project is read after one seed and each slide played after another, and the clock
  // shows a fixed time, so the two pictures come from the same draws.
  const struct FixedClockTime {
    LocalTimeSource previous = SetLocalTimeSource(Noon);
    ~FixedClockTime() { SetLocalTimeSource(previous); }
  } noon;
  const auto resetDevice = [&] {
    std::srand(5);
    return player.Framework().ResetDevice();
  };
  // A frame at 0 (after a reset, the project's first) drawn a second time, then the slide
  // two seconds on.
  const auto showSlide = [&](unsigned slide) {
    double time = 0;
    FrameAt(time);
    DrawAgain();
    std::srand(11);
    player.Document()->GoToSlide(slide);
    while (time < 2.0) FrameAt(time += 0.25);
    EXPECT_EQ(player.Document()->CurrentSlide(), player.Document()->slides[slide].Get());
    return DrawAgain();
  };
  ASSERT_TRUE(resetDevice());
  const unsigned count = static_cast<unsigned>(player.Document()->slides.size());
  for (unsigned slide = 0; slide < count; ++slide) {
    SCOPED_TRACE(::testing::Message() << slide << " " << player.Document()->slides[slide]->name.Value());
    const Pixels before = showSlide(slide);
    EXPECT_FALSE(before.AllRgb(0));
    ASSERT_TRUE(resetDevice());
    const Pixels after = showSlide(slide);
    EXPECT_EQ(DifferingPixels(before, after, 2), 0);
  }
}

}  // namespace
