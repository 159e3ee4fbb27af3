#include <gtest/gtest.h>

#include <memory>

#include "app/all_classes.h"
#include "objects/text/particle_text.h"
#include "objects/text/sprite_text.h"
#include "player/shell/app_record.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "player/slides/slide_container.h"
#include "player/slides/slide_show.h"
#include "sprite_fixtures.h"

namespace {

using sprite_fixtures::UseFixedTimeline;

// A hidden 64 x 32 window of the arrow cursor as the player's main window, and the
// process's player showing three slides; a 32 x 32 scene letterboxed in the window, so
// that scene x = client x - 16. Both are put back afterwards.
class TextLinkWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses();
    DS_DocResManager::MakeCurrent(&document_);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"SpTextLinkWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 200, 100, 64, 32, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    savedPlayer_ = App().player;
    savedWindow_ = App().window;
    App().player = &player_;
    App().window = window_;
    context_.SetupProjection({0, 0, 64, 32}, {0, 0, 32, 32}, SceneContext::kFit);
    SceneContext::MakeCurrent(&context_);
  }
  void TearDown() override {
    player_.Shutdown();
    App().player = savedPlayer_;
    App().window = savedWindow_;
    SceneContext::MakeCurrent(nullptr);
    DestroyWindow(window_);
  }

  // A sprite link to `target` centred at scene (x, y), 12 x 8.
  static DS_TextLinkConstructor* SpriteLink(unsigned target, float x, float y) {
    auto* link = new DS_TextLinkConstructor;
    link->targetSlide.Set(target);
    link->centre.Set(D3DXVECTOR3(x, y, 0));
    link->boxWidth.Set(12);
    link->boxHeight.Set(8);
    return link;
  }

  // Slide 0 holds the objects, in list order; slides 1 and 2 are empty.
  void Show(std::initializer_list<DS_ABObj_Constructor*> objects) {
    auto show = std::make_unique<DS_SlideShow_Light>();
    for (int i = 0; i < 3; ++i) show->slides.emplace_back(new DS_SlideContainer);
    for (DS_ABObj_Constructor* object : objects) show->slides[0]->loadedConstructors.push_back(object);
    show->currentSlide = show->slides[0];
    player_.SetDocument(std::move(show));
  }
  int CurrentSlide() const {
    const DS_SlideShow_Light& show = *player_.Document();
    for (size_t i = 0; i < show.slides.size(); ++i)
      if (show.slides[i].Get() == show.currentSlide.Get()) return static_cast<int>(i);
    return -1;
  }
  // The window procedure's answer to the cursor over client point (x, y).
  LRESULT HoverAt(int x, int y) {
    PutCursorAt(x, y);
    SetCursor(nullptr);
    return PlayerWindowProc(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
  void ClickAt(int x, int y) {
    PutCursorAt(x, y);
    PlayerWindowProc(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  void PutCursorAt(int x, int y) {
    POINT point{x, y};
    ClientToScreen(window_, &point);
    SetCursorPos(point.x, point.y);
  }

  DS_DocResManager document_;
  SceneContext context_;
  HWND window_ = nullptr;
  ScenePlayer player_;
  ScenePlayer* savedPlayer_ = nullptr;
  HWND savedWindow_ = nullptr;
};

TEST_F(TextLinkWindowTest, HandOverALinkAndTheFirstLinkInTheListDecides) {
  // Links A (to slide 2) and B (to slide 1) overlap at scene x 8..16; an off link at the
  // bottom right.
  DS_TextLinkConstructor* off = SpriteLink(1, 26, 26);
  UseFixedTimeline(off->timing, 0, kTimelineOff);
  Show({SpriteLink(2, 10, 10), SpriteLink(1, 14, 10), off});
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);

  EXPECT_EQ(HoverAt(16 + 12, 10), 0) << "over the links: answered, no default handling";
  EXPECT_EQ(GetCursor(), hand);
  HoverAt(16 + 26, 26);
  EXPECT_EQ(GetCursor(), arrow) << "over the off link: the default handling sets the class cursor";
  HoverAt(8, 10);
  EXPECT_EQ(GetCursor(), arrow) << "on the letterbox bar";

  ClickAt(16 + 26, 26);
  EXPECT_EQ(CurrentSlide(), 0) << "an off link does nothing";
  ClickAt(16 + 12, 10);
  EXPECT_EQ(CurrentSlide(), 2) << "both jump, last to first: the first in the list is shown";
}

TEST_F(TextLinkWindowTest, SingleParticleLinkInsideAndOutsideItsQuad) {
  auto* link = new DS_TextLink;
  link->quad.SetCentered(D3DXVECTOR3(16, 16, 0), 10, 6);  // scene 11..21 x 13..19
  link->targetSlide.Set(1);
  Show({link});
  HoverAt(16 + 9, 16);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  ClickAt(16 + 9, 16);
  EXPECT_EQ(CurrentSlide(), 0) << "left of the quad";
  ClickAt(16 + 16, 21);
  EXPECT_EQ(CurrentSlide(), 0) << "below the quad";
  EXPECT_EQ(HoverAt(16 + 11, 13), 0) << "on its corner";
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  ClickAt(16 + 20, 18);
  EXPECT_EQ(CurrentSlide(), 1);
}

}  // namespace
