#include "player/shell/scene_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "demo/sound_slides.h"
#include "player/audio/mp3_sound.h"
#include "player/audio/music_graph.h"
#include "player/audio/sound_ctrl.h"
#include "player/audio/sound_device.h"
#include "player/document/project_loader.h"
#include "player/render/device.h"
#include "player/shell/player_window.h"
#include "recording_graph.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/pixels.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr DWORD kColourOnly = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;

// The player on a hidden 64 x 32 window, frames on a manual clock; the demo as its
// project, embedded (this test program holds it as resource 107, as the player does) or
// read from a file.
class ScenePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses();
    auto graph = std::make_unique<RecordingGraph>();
    graph_ = graph.get();
    player_ = std::make_unique<ScenePlayer>(std::move(graph));
    // The context a file project is drawn through, current before the device is made, as
    // at start-up.
    context_ = std::make_unique<SceneContext>();
    SceneContext::MakeCurrent(context_.get());
    context_->SetCamera(&camera_);
    ASSERT_TRUE(player_->InitDevice(window_.handle(), window_.handle(), true));
    player_->Framework().SetClock(&clock_);
  }
  void TearDown() override {
    player_->Shutdown();
    SceneContext::MakeCurrent(nullptr);
  }

  void Step(double time) {
    clock_.Set(time);
    player_->RenderStep();
  }

  void LoadDemoFile() {
    const std::wstring path = folder_.path() + L"demo.prj";
    // The demo as this test program embeds it, as a file.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kEmbeddedProjectId), L"DDS");
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes, 1, SizeofResource(nullptr, found), file);
    fclose(file);
    player_->SetDocument(LoadProjectFile(path));
    player_->SetRenderMode(1);
    player_->SetVolume(100, false);
  }

  DS_SlideContainer* Slide(size_t index) const { return player_->Document()->slides.at(index).Get(); }

  TestWindow window_{64, 32};
  ScratchFolder folder_{L"scene_player"};
  std::unique_ptr<SceneContext> context_;
  ViewCamera camera_;
  ManualClock clock_;
  RecordingGraph* graph_ = nullptr;
  std::unique_ptr<ScenePlayer> player_;
};

TEST_F(ScenePlayerTest, MakesTheSoundDeviceForTheWavObjects) { EXPECT_NE(SharedDirectSound(), nullptr); }

TEST_F(ScenePlayerTest, EmbeddedProjectStartsOverAfterAResetAtSlideZeroAndTheFirstTrack) {
  player_->LoadEmbeddedProject(kEmbeddedProjectId);
  player_->SetRenderMode(1);
  player_->SetVolume(60, false);
  ASSERT_EQ(graph_->played.size(), 1u);
  EXPECT_THAT(graph_->played[0], HasSubstr(L"demo-Rising"));
  EXPECT_EQ(graph_->volumes.back(), MusicPlaylist::VolumeValue(60, 1.0f));

  Step(0.0);
  Step(7.0);  // the first slide lasts 6 s
  EXPECT_EQ(player_->Document()->CurrentSlide(), Slide(1));
  player_->OnMediaEvent(EC_COMPLETE);
  ASSERT_EQ(graph_->played.size(), 2u);
  EXPECT_THAT(graph_->played[1], HasSubstr(L"demo-Falling"));

  const DS_SlideShow_Light* before = player_->Document();
  graph_->played.clear();
  graph_->volumes.clear();
  ASSERT_TRUE(player_->Framework().ResetDevice());
  EXPECT_NE(player_->Document(), before);  // read again
  EXPECT_EQ(player_->EmbeddedId(), kEmbeddedProjectId);
  // The first track again (a copy of its own: the old document still held its file), at
  // its start silenced, then at the stored volume.
  ASSERT_EQ(graph_->played.size(), 1u);
  EXPECT_THAT(graph_->played[0], HasSubstr(L"demo-Rising"));
  const long level = MusicPlaylist::VolumeValue(60, 1.0f);
  EXPECT_THAT(graph_->volumes, ElementsAre(level, -10000, level));
  DWORD mask = 0;
  CurrentDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
  EXPECT_EQ(mask, kColourOnly);

  Step(7.5);
  EXPECT_EQ(player_->Document()->CurrentSlide(), Slide(0));
  EXPECT_EQ(SceneContext::Current(), player_->Document()->sceneContext.Get());
}

TEST_F(ScenePlayerTest, FileProjectPlaysOnAcrossAResetShowingTheSamePixels) {
  LoadDemoFile();
  Step(0.0);
  Step(2.0);
  // Drawn again without Present, which may discard the back buffer.
  player_->OnFrameRender();
  const Pixels shown = ReadBackBuffer(CurrentDevice());
  EXPECT_EQ(shown.RgbAt(32, 16) & 0xFF00FF, 0xE00020u);  // the first picture
  const DS_SlideShow_Light* document = player_->Document();
  DS_2D_Light* renderer = Slide(0)->Renderer();

  ASSERT_TRUE(player_->Framework().ResetDevice());
  EXPECT_EQ(player_->Document(), document);
  EXPECT_EQ(document->CurrentSlide(), Slide(0));
  // No capture pair is made before a frame draws off-screen, and drawing still writes no
  // alpha.
  EXPECT_EQ(renderer->capture.Texture(0), nullptr);
  DWORD mask = 0;
  CurrentDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
  EXPECT_EQ(mask, kColourOnly);

  Step(2.0);
  player_->OnFrameRender();
  const Pixels again = ReadBackBuffer(CurrentDevice());
  EXPECT_EQ(again.values, shown.values);
}

TEST_F(ScenePlayerTest, AFailedReadLeavesThePlayerWithoutADocument) {
  player_->LoadEmbeddedProject(kEmbeddedProjectId);
  ASSERT_NE(player_->Document(), nullptr);
  EXPECT_THROW(player_->LoadEmbeddedProject(999), unsigned int);
  EXPECT_EQ(player_->Document(), nullptr);
  // The context made for the failed read is gone, and no longer current.
  EXPECT_EQ(SceneContext::Current(), nullptr);
  EXPECT_EQ(player_->OnFrameRender(), E_FAIL);
  Step(1.0);  // frames go on without a document
}

TEST_F(ScenePlayerTest, FullScreenKeepsTheCursorInTheWindowUntilShutdown) {
  player_->Shutdown();
  EXPECT_EQ(CurrentDevice(), nullptr);

  TestWindow fullScreen(320, 200);
  ASSERT_TRUE(player_->InitDevice(fullScreen.handle(), fullScreen.handle(), false));
  ASSERT_FALSE(player_->Framework().IsWindowed());
  // The full-screen window covers the screen; made smaller, the clip follows it.
  SetWindowPos(fullScreen.handle(), nullptr, 10, 20, 300, 200, SWP_NOZORDER);
  player_->Framework().SetCursorSettings(true, true);
  RECT window{};
  RECT clip{};
  GetWindowRect(fullScreen.handle(), &window);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, window.left);
  EXPECT_EQ(clip.top, window.top);
  EXPECT_EQ(clip.right, window.right);
  EXPECT_EQ(clip.bottom, window.bottom);

  player_->Shutdown();
  EXPECT_EQ(CurrentDevice(), nullptr);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(clip.bottom - clip.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// Wherever a slide holds its sound: in the drawn list or in the second one.
TEST_F(ScenePlayerTest, ASlidesCompressedSoundsOpenWhileTheSlideBeforeItPlays) {
  for (const SoundList list : {SoundList::kFirst, SoundList::kSecond}) {
    SCOPED_TRACE(list == SoundList::kFirst ? "first list" : "second list");
    // Four slides of 6 s, a compressed sound of 1.5 s on each.
    const std::wstring path = folder_.path() + L"sounds.prj";
    {
      const std::vector<uint8_t> bytes = SoundSlidesProjectBytes(4, SilentMp3(1.5f), list);
      FILE* file = _wfopen(path.c_str(), L"wb");
      ASSERT_NE(file, nullptr);
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    player_->SetDocument(LoadProjectFile(path));
    const auto sound = [&](size_t slide) -> DS_Sound& {
      const DS_SlideContainer& held = *Slide(slide);
      return static_cast<DS_Sound&>(*(list == SoundList::kFirst ? held.objects : held.secondObjects).at(0));
    };
    const auto played = [&](size_t slide) -> DS_MP3_Constructor& {
      return static_cast<DS_MP3_Constructor&>(*sound(slide).Controller());
    };
    EXPECT_TRUE(sound(0).IsOpen()) << "the first slide's sound opens with the project";
    EXPECT_EQ(played(0).lengthHundredths, 100);

    // Each document starts its show at the first frame it is given.
    const double start = list == SoundList::kFirst ? 0.0 : 100.0;
    Step(start);
    // The slide after the one shown opens its sound, and no slide further on.
    EXPECT_TRUE(sound(1).OpeningAhead());
    EXPECT_FALSE(sound(2).OpeningAhead());
    const DWORD deadline = GetTickCount() + 20000;
    while (!sound(1).OpenedAhead() && GetTickCount() < deadline) Sleep(10);
    ASSERT_TRUE(sound(1).OpenedAhead());
    MusicGraph* const graph = played(1).Graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->Rendered());
    EXPECT_EQ(played(1).lengthHundredths, 0) << "the timing changes only on the player's thread";

    Step(start + 4.9);  // the first slide begins faded in: it ends at 5 s
    EXPECT_EQ(player_->Document()->CurrentSlide(), Slide(0));
    EXPECT_FALSE(sound(1).IsOpen());
    Step(start + 5.1);  // the switch
    ASSERT_EQ(player_->Document()->CurrentSlide(), Slide(1));
    EXPECT_TRUE(sound(1).IsOpen());
    EXPECT_EQ(played(1).Graph(), graph) << "the switching frame took the graph opened before it";
    EXPECT_EQ(played(1).lengthHundredths, 100);
    EXPECT_TRUE(sound(2).OpeningAhead());
    EXPECT_FALSE(sound(3).OpeningAhead());
  }
}

}  // namespace
