#include "player/shell/player_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/render/device.h"
#include "player/shell/app_record.h"
#include "player/shell/scene_player.h"
#include "project_fixture.h"
#include "recording_graph.h"
#include "slide_probe.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"

namespace {

using Log = std::vector<std::string>;

// A hidden pop-up window away from the screen's corner, so that client and screen points
// differ, of a class with the arrow cursor, which the default handling of WM_SETCURSOR over
// its client area sets. `procedure` handles its messages.
class ProcWindow {
 public:
  explicit ProcWindow(WNDPROC procedure) {
    const std::wstring name = procedure == PlayerWindowProc ? L"SpPlayerProcWindow" : L"SpCursorWindow";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name.c_str();
    RegisterClassW(&windowClass);  // fails harmlessly when a window made it before
    window_ = CreateWindowExW(0, name.c_str(), L"", WS_POPUP, 200, 100, 64, 32, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  }
  ~ProcWindow() {
    if (IsWindow(window_)) DestroyWindow(window_);
    // What a player window's end posts must not reach the next test.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
  ProcWindow(const ProcWindow&) = delete;
  ProcWindow& operator=(const ProcWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

DS_SafePtr<DS_AudioFile> Track(const wchar_t* name) {
  DS_SafePtr<DS_AudioFile> track(new DS_AudioFile);
  track->data.SetName(std::wstring(name) + L".wav");
  const std::vector<uint8_t> bytes = WavTone(0.01f, 440);
  track->data.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return track;
}

// The process's player replaced by one on a recording graph, with the window procedure's
// main window a hidden test window; both put back afterwards.
class PlayerWindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSlideTestClasses();
    savedPlayer_ = App().player;
    savedWindow_ = App().window;
    NewPlayer();
    App().window = window_.handle();
  }
  void TearDown() override {
    player_->Shutdown();
    App().player = savedPlayer_;
    App().window = savedWindow_;
    SceneContext::MakeCurrent(nullptr);
  }

  void NewPlayer(std::unique_ptr<RecordingGraph> graph = std::make_unique<RecordingGraph>()) {
    if (player_) player_->Shutdown();
    graph_ = graph.get();
    player_ = std::make_unique<ScenePlayer>(std::move(graph));
    App().player = player_.get();
  }

  // A show of one current slide whose objects answer the mouse as given, first to last,
  // and two tracks, the first started.
  void ShowProbes(const std::vector<int>& answers) {
    auto show = std::make_unique<DS_SlideShow_Light>();
    DS_SafePtr<DS_SlideContainer> slide(new DS_SlideContainer);
    for (size_t i = 0; i < answers.size(); ++i) {
      auto* probe = new SlideProbe(static_cast<int>(i) + 1);
      probe->mouseAnswer = answers[i];
      probe->log = &log_;
      probe->onClick = [this, id = probe->id] {
        if (id == throwingProbe_) throw std::runtime_error("an object failed");
      };
      slide->loadedConstructors.push_back(probe);
    }
    show->slides.push_back(slide);
    show->currentSlide = slide;
    show->soundTracks.push_back(Track(L"one"));
    show->soundTracks.push_back(Track(L"two"));
    player_->SetDocument(std::move(show));
  }

  // The cursor over client point (x, y) of the main window.
  void PutCursorAt(int x, int y) {
    POINT point{x, y};
    ClientToScreen(window_.handle(), &point);
    SetCursorPos(point.x, point.y);
  }

  ProcWindow window_{DefWindowProcW};
  Log log_;
  int throwingProbe_ = 0;
  RecordingGraph* graph_ = nullptr;
  std::unique_ptr<ScenePlayer> player_;
  ScenePlayer* savedPlayer_ = nullptr;
  HWND savedWindow_ = nullptr;
};

TEST_F(PlayerWindowProcTest, ObjectsUnderTheCursorAreAskedLastToFirst) {
  const HWND window = window_.handle();
  const HCURSOR classCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR));
  ASSERT_NE(classCursor, nullptr);
  struct Case {
    UINT message;
    std::vector<int> answers;
    bool passedOn;  // to the default procedure, which answers and sets the class cursor
    Log log;
  } cases[] = {
      {WM_SETCURSOR, {0, 0, 0}, true, {"over 3", "over 2", "over 1"}},
      // Every object is asked, also after one has answered; then the answer is 0.
      {WM_SETCURSOR, {0, 1, 0}, false, {"over 3", "over 2", "over 1"}},
      {WM_SETCURSOR, {0, 0, 2}, false, {"over 3", "over 2", "over 1"}},
      {WM_SETCURSOR, {}, true, {}},
      // Clicks reach every object, then the default procedure.
      {WM_LBUTTONDOWN, {1, 0, 1}, true, {"click 3", "click 2", "click 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " over " << c.answers.size() << " objects");
    ShowProbes(c.answers);
    log_.clear();
    PutCursorAt(10, 5);
    const bool setCursor = c.message == WM_SETCURSOR;
    const WPARAM wParam = setCursor ? reinterpret_cast<WPARAM>(window) : MK_LBUTTON;
    const LPARAM lParam = setCursor ? MAKELPARAM(HTCLIENT, WM_MOUSEMOVE) : MAKELPARAM(1, 1);
    const LRESULT byDefault = DefWindowProcW(window, c.message, wParam, lParam);
    SetCursor(nullptr);
    EXPECT_EQ(PlayerWindowProc(window, c.message, wParam, lParam), c.passedOn ? byDefault : 0);
    if (setCursor) {
      EXPECT_EQ(GetCursor(), c.passedOn ? classCursor : nullptr);
    }
    EXPECT_EQ(log_, c.log);
    // The point comes from the cursor, in client pixels, not from the message.
    if (!c.answers.empty()) {
      EXPECT_EQ(SlideProbe::lastPoint.x, 10);
      EXPECT_EQ(SlideProbe::lastPoint.y, 5);
    }
  }
}

TEST_F(PlayerWindowProcTest, AMusicMessageTakesOneEventAndOnlyCompletionAdvances) {
  struct Case {
    std::vector<int> events;
    size_t played;  // tracks started, the first by the document's preparation
    size_t eventsLeft;
  } cases[] = {
      {{EC_COMPLETE, EC_COMPLETE}, 2, 1},
      {{EC_PAUSED, EC_COMPLETE}, 1, 1},
      {{}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.events.size() << " events, " << c.played << " played");
    NewPlayer();
    ShowProbes({});
    graph_->events.assign(c.events.begin(), c.events.end());
    const HWND window = window_.handle();
    EXPECT_EQ(PlayerWindowProc(window, MusicGraph::kEventMessage, 0, 0),
              DefWindowProcW(window, MusicGraph::kEventMessage, 0, 0));
    EXPECT_EQ(graph_->played.size(), c.played);
    EXPECT_EQ(graph_->events.size(), c.eventsLeft);
  }
}

TEST_F(PlayerWindowProcTest, StartUpPlaysTheNamedFileFullScreenOrElseTheEmbeddedDemoAtFullVolume) {
  ScratchFolder folder{L"player_window"};
  const std::wstring file = folder.path() + L"own.prj";
  {
    const std::vector<uint8_t> bytes = ProjectBytes({{1, 1, 10, 0, L"from the file", {}}}, {});
    std::ofstream(file.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const std::wstring missing = folder.path() + L"missing.prj";
  struct Case {
    const wchar_t* path;
    bool windowed;
    unsigned int embeddedId;
    const wchar_t* firstSlide;
  } cases[] = {
      {nullptr, true, kEmbeddedProjectId, L"Wandering camera"},
      {missing.c_str(), true, kEmbeddedProjectId, L"Wandering camera"},
      {file.c_str(), false, 0, L"from the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : L"no path");
    NewPlayer();
    ShowWindow(window_.handle(), SW_HIDE);
    ASSERT_TRUE(LoadAndShowProject(c.path));
    EXPECT_EQ(player_->Framework().IsWindowed(), c.windowed);
    EXPECT_EQ(player_->EmbeddedId(), c.embeddedId);
    ASSERT_FALSE(player_->Document()->slides.empty());
    EXPECT_EQ(player_->Document()->slides[0]->name.Value(), c.firstSlide);
    EXPECT_EQ(player_->RenderMode(), 1);
    // Silent while preparing, then full volume.
    ASSERT_GE(graph_->volumes.size(), 2u);
    EXPECT_EQ(graph_->volumes.back(), 0);
    EXPECT_EQ(graph_->volumes[graph_->volumes.size() - 2], -10000);
    EXPECT_TRUE(IsWindowVisible(window_.handle()));
  }
}

TEST_F(PlayerWindowProcTest, AnExceptionEndsTheMessageLoopWithExitCode1) {
  throwingProbe_ = 2;
  ShowProbes({0, 0, 0});
  log_.clear();
  const HWND window = window_.handle();
  LRESULT result = -1;
  EXPECT_NO_THROW(result = PlayerWindowProc(window, WM_LBUTTONDOWN, 0, 0));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log_, (Log{"click 3", "click 2"}));  // the objects after the one that threw are not asked
  MSG quit{};
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 1u);

  // Through the message loop: a key closes the window (0), a throwing click ends it (1).
  struct Case {
    UINT message;
    int exitCode;
  } cases[] = {{WM_KEYDOWN, 0}, {WM_LBUTTONDOWN, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A closed window ends its player: each case has a new one.
    NewPlayer();
    ShowProbes({0, 0, 0});
    ProcWindow playerWindow(PlayerWindowProc);
    App().window = playerWindow.handle();
    PostMessageW(playerWindow.handle(), c.message, 0, 0);
    EXPECT_EQ(RunMessageLoop(*player_), c.exitCode);
  }
  App().window = window_.handle();
}

TEST_F(PlayerWindowProcTest, ClosingTheWindowReleasesTheDeviceAndTheMusicWhileTheWindowExists) {
  // Whether the main window still existed when the music went.
  struct WatchedGraph : RecordingGraph {
    ~WatchedGraph() override { *windowAtEnd = IsWindow(App().window) != FALSE; }
    bool* windowAtEnd = nullptr;
  };
  bool windowAtEnd = false;
  auto graph = std::make_unique<WatchedGraph>();
  graph->windowAtEnd = &windowAtEnd;
  NewPlayer(std::move(graph));
  ProcWindow playerWindow(PlayerWindowProc);
  App().window = playerWindow.handle();
  ASSERT_TRUE(player_->InitDevice(playerWindow.handle(), playerWindow.handle(), true));
  ShowProbes({});

  PostMessageW(playerWindow.handle(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(RunMessageLoop(*player_), 0);
  EXPECT_FALSE(IsWindow(playerWindow.handle()));
  EXPECT_TRUE(windowAtEnd);
  EXPECT_EQ(player_->Music(), nullptr);
  EXPECT_EQ(player_->Document(), nullptr);
  EXPECT_EQ(player_->Framework().Device(), nullptr);
  App().window = window_.handle();
}

TEST(PlayerWindowTest, FitsTheTableSizeToTheScreenKeepingItsShape) {
  struct Case {
    ClientSize size;
    int cxFull, cyFull;
    ClientSize fitted;
  } cases[] = {
      {{455, 90}, 1024, 768, {455, 90}},  // the shipped table on a large screen
      {{455, 90}, 455, 90, {455, 90}},    // a size equal to the screen stays
      {{455, 90}, 400, 768, {400, 79}},   // trunc(400 x 90 / 455)
      {{400, 300}, 1024, 150, {200, 150}},
      {{1000, 1000}, 500, 200, {200, 200}},  // the width step, then the height step
  };
  for (const Case& c : cases) {
    const ClientSize fitted = FitToScreen(c.size, c.cxFull, c.cyFull);
    EXPECT_EQ(fitted.width, c.fitted.width) << c.size.width << "x" << c.size.height << " on " << c.cxFull;
    EXPECT_EQ(fitted.height, c.fitted.height) << c.size.width << "x" << c.size.height << " on " << c.cxFull;
  }
}

TEST(PlayerWindowTest, AnyKeyAndTheCloseCommandCloseTheMainWindow) {
  struct Case {
    UINT message;
    WPARAM wParam;
    bool closes;
  } cases[] = {
      {WM_KEYDOWN, 'A', true},
      {WM_KEYDOWN, VK_SHIFT, true},  // a key that types no character
      {WM_COMMAND, kCloseCommand, true},
      {WM_COMMAND, kCloseCommand + 1, false},
  };
  for (const Case& c : cases) {
    TestWindow main(32, 16);
    App().window = main.handle();
    // Handled without the default procedure, whose answer for these is not 0 everywhere.
    EXPECT_EQ(PlayerWindowProc(main.handle(), c.message, c.wParam, 0), 0) << c.message << " " << c.wParam;
    EXPECT_EQ(IsWindow(main.handle()) == FALSE, c.closes) << c.message << " " << c.wParam;
  }
  App().window = nullptr;
  TestWindow other(32, 16);
  // A paint is answered 1 without the default procedure, even before the device exists.
  EXPECT_EQ(PlayerWindowProc(other.handle(), WM_PAINT, 0, 0), 1);
}

TEST(PlayerWindowTest, ATableWithoutASizeMakesNoWindow) {
  // This test program's string table has no entries 7 and 8: both read as 0.
  EXPECT_FALSE(InitPlayerWindow(GetModuleHandleW(nullptr), nullptr));
  EXPECT_EQ(FindWindowW(L"QXWManager", nullptr), nullptr);
}

}  // namespace
