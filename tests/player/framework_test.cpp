/*
 * Drives DeviceFramework through a real Direct3D 9 device on hidden test windows and checks the
 * order in which it calls the application's callbacks. Each test wires the fixture's logging
 * callbacks and a manual clock so frame times are exact. It then calls Init, SetWindow and
 * CreateDevice in that order before it steps frames or forces resets. The logs show creation
 * running acceptable, modify, created, reset; a reset running lost then reset; and a lost device
 * being retried from RenderFrame. A default-pool texture held outside the callbacks is how a test
 * makes the device's Reset fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "player/framework/device_framework.h"
#include "player/render/com_ref.h"
#include "player/shell/device_requirements.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/test_window.h"

namespace {

using ::testing::ElementsAre;

// Uses the stream's default formatting, so 2.0 prints as "2" and 0.25 as "0.25", matching the
// expected log lines.
std::string Text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A framework on a hidden 64 x 32 window whose callbacks write what they see into a log.
// The reset callback makes a default-pool render target and the lost callback frees it,
// as the player's objects do, so a Reset only succeeds when the cycle is kept.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window_.handle(), nullptr);
    callbacks_.isDeviceAcceptable = [this](IDirect3D9* d3d, const D3DCAPS9& caps, D3DFORMAT adapter,
                                           D3DFORMAT backBuffer, bool windowed) {
      log_.push_back("acceptable");
      return IsDeviceAcceptable(d3d, caps, adapter, backBuffer, windowed);
    };
    callbacks_.modifyDeviceSettings = [this](DeviceSettings& settings) {
      log_.push_back("modify");
      return ModifyDeviceSettings(settings);
    };
    callbacks_.deviceCreated = [this](IDirect3DDevice9*, const D3DSURFACE_DESC& backBuffer) {
      log_.push_back("created " + std::to_string(backBuffer.Width) + "x" + std::to_string(backBuffer.Height));
      return S_OK;
    };
    callbacks_.deviceReset = [this](IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer) {
      log_.push_back("reset");
      resetBackBuffers_.push_back(backBuffer);
      // The flag fails only one reset because it is cleared first, so the next reset callback
      // makes the texture as usual.
      if (failNextReset_) {
        failNextReset_ = false;
        return E_FAIL;
      }
      // This is the only default-pool object the callbacks make, so target_ must be freed by the
      // lost callback before the device can be reset.
      return device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   target_.Receive(), nullptr);
    };
    callbacks_.deviceLost = [this] {
      log_.push_back("lost");
      target_.Reset();
    };
    callbacks_.frameMove = [this](double time, float elapsed) {
      log_.push_back("move " + Text(time) + " " + Text(elapsed));
    };
    callbacks_.frameRender = [this](IDirect3DDevice9*, double time, float) {
      log_.push_back("render " + Text(time));
    };
  }

  bool Start() {
    // Callbacks and clock go in before Init. The && chain stops at the first step that fails, so a
    // refused window means no device is created.
    framework_.SetCallbacks(callbacks_);
    framework_.SetClock(&clock_);
    return framework_.Init() && framework_.SetWindow(window(), window(), window()) &&
           framework_.CreateDevice(true);
  }

  void Step(double time) {
    clock_.Set(time);
    framework_.RenderFrame();
  }

  HWND window() const { return window_.handle(); }

  TestWindow window_{64, 32};
  ManualClock clock_;
  FrameworkCallbacks callbacks_;
  std::vector<std::string> log_;
  std::vector<D3DSURFACE_DESC> resetBackBuffers_;
  ComRef<IDirect3DTexture9> target_;
  bool failNextReset_ = false;
  // Declared last, so it is destroyed first, while the log, target_ and windows that its callbacks
  // use still exist.
  DeviceFramework framework_;
};

TEST_F(FrameworkTest, CreatesTheDeviceThroughTheCallbacksInOrder) {
  ASSERT_TRUE(Start());
  EXPECT_THAT(log_, ElementsAre("acceptable", "modify", "created 64x32", "reset"));
  ASSERT_NE(framework_.Device(), nullptr);
  EXPECT_NE(framework_.Direct3D(), nullptr);
  EXPECT_EQ(framework_.Window(), window());
  EXPECT_TRUE(framework_.IsWindowed());

  // The device is made as the modify-settings callback left the settings, with an
  // automatic depth-stencil surface.
  const DeviceSettings& settings = framework_.Settings();
  EXPECT_TRUE(settings.behaviorFlags & D3DCREATE_MULTITHREADED);
  EXPECT_EQ(settings.present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_TRUE(settings.present.EnableAutoDepthStencil);
  ComRef<IDirect3DSurface9> depth;
  EXPECT_EQ(framework_.Device()->GetDepthStencilSurface(depth.Receive()), D3D_OK);
  EXPECT_TRUE(depth);
}

TEST_F(FrameworkTest, StepsFramesAtTheInjectedTimes) {
  ASSERT_TRUE(Start());
  log_.clear();
  // Elapsed is the gap from the previous step: 0.5 - 0 = 0.5, 0.75 - 0.5 = 0.25, and 2 - 0.75 =
  // 1.25.
  Step(0.5);
  Step(0.75);
  Step(2.0);
  EXPECT_THAT(log_, ElementsAre("move 0.5 0.5", "render 0.5", "move 0.75 0.25", "render 0.75", "move 2 1.25",
                                "render 2"));
  EXPECT_FALSE(framework_.IsDeviceLost());
}

TEST_F(FrameworkTest, ForcedResetRunsLostResetAndResetSucceeds) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(target_);
  log_.clear();
  // The lost callback frees target_, and after the device's Reset the reset callback makes the
  // texture again.
  EXPECT_TRUE(framework_.ResetDevice());
  EXPECT_THAT(log_, ElementsAre("lost", "reset"));
  EXPECT_TRUE(target_);  // made again
  EXPECT_EQ(framework_.Device()->TestCooperativeLevel(), D3D_OK);
  EXPECT_FALSE(framework_.IsDeviceLost());
}

TEST_F(FrameworkTest, TheResetCallbackReceivesTheBackBufferDescription) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(framework_.ResetDevice());
  ComRef<IDirect3DSurface9> backBuffer;
  ASSERT_EQ(framework_.Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive()), D3D_OK);
  D3DSURFACE_DESC actual{};
  backBuffer->GetDesc(&actual);
  ASSERT_EQ(resetBackBuffers_.size(), 2u);  // after creation and after the reset
  // Each description must match the real back buffer: the window's 64 x 32 size, its format, and
  // render-target usage.
  for (const D3DSURFACE_DESC& given : resetBackBuffers_) {
    EXPECT_EQ(given.Width, 64u);
    EXPECT_EQ(given.Height, 32u);
    EXPECT_EQ(given.Format, actual.Format);
    EXPECT_EQ(given.Type, D3DRTYPE_SURFACE);
    EXPECT_TRUE(given.Usage & D3DUSAGE_RENDERTARGET);
  }
}

TEST_F(FrameworkTest, FailedResetLeavesTheDeviceLostUntilAFrameResetsIt) {
  ASSERT_TRUE(Start());
  // A default-pool object that outlives the lost callback makes Reset fail.
  ComRef<IDirect3DTexture9> leftOver = target_;
  log_.clear();
  // The extra reference keeps the texture alive past the lost callback. The device's Reset
  // therefore fails and the reset callback never runs.
  EXPECT_FALSE(framework_.ResetDevice());
  EXPECT_TRUE(framework_.IsDeviceLost());
  EXPECT_THAT(log_, ElementsAre("lost"));

  leftOver.Reset();
  log_.clear();
  // Once the texture is gone, the frame first retries the reset and only then moves and renders at
  // time 1 with elapsed 1.
  Step(1.0);
  EXPECT_THAT(log_, ElementsAre("reset", "move 1 1", "render 1"));
  EXPECT_FALSE(framework_.IsDeviceLost());
}

TEST_F(FrameworkTest, AWorkingDeviceIsNotResetAgainOnlyItsObjectsAreMade) {
  ASSERT_TRUE(Start());
  failNextReset_ = true;
  log_.clear();
  EXPECT_FALSE(framework_.ResetDevice());  // Reset worked, the objects did not come back
  EXPECT_TRUE(framework_.IsDeviceLost());
  ASSERT_EQ(framework_.Device()->TestCooperativeLevel(), D3D_OK);

  // A default-pool object alive now would make a second Reset fail: the next frame must
  // make the objects without one.
  ComRef<IDirect3DTexture9> alive;
  ASSERT_EQ(framework_.Device()->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                               D3DPOOL_DEFAULT, alive.Receive(), nullptr),
            D3D_OK);
  Step(1.0);
  // ResetDevice logged lost and the failing reset. Because the device still reports D3D_OK, the
  // frame only runs the reset callback again before move and render.
  EXPECT_THAT(log_, ElementsAre("lost", "reset", "reset", "move 1 1", "render 1"));
  EXPECT_FALSE(framework_.IsDeviceLost());
}

TEST_F(FrameworkTest, FullScreenTakesTheDesktopModeOnTheFullScreenWindow) {
  TestWindow fullScreen(320, 200);
  framework_.SetCallbacks(callbacks_);
  framework_.SetClock(&clock_);
  framework_.SetCursorSettings(true, true);
  ASSERT_TRUE(framework_.Init());
  // In full screen, Window() must report this 320 x 200 window rather than the fixture's window
  // passed third.
  ASSERT_TRUE(framework_.SetWindow(fullScreen.handle(), fullScreen.handle(), window()));
  ASSERT_TRUE(framework_.CreateDevice(false));

  D3DDISPLAYMODE mode{};
  framework_.Direct3D()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  // The back buffer takes the desktop's display mode, not the window's 320 x 200 size, so the
  // expected created line is built from that mode.
  EXPECT_THAT(log_, ElementsAre("acceptable", "modify",
                                "created " + std::to_string(mode.Width) + "x" + std::to_string(mode.Height),
                                "reset"));
  EXPECT_FALSE(framework_.IsWindowed());
  EXPECT_EQ(framework_.Window(), fullScreen.handle());
  EXPECT_FALSE(framework_.Settings().present.Windowed);
  EXPECT_TRUE(framework_.ResetDevice());
}

TEST_F(FrameworkTest, ShutdownRunsTheLostCallbackThenReleasesTheDevice) {
  ASSERT_TRUE(Start());
  IDirect3DDevice9* device = framework_.Device();
  // The extra reference keeps the device object alive past Shutdown, so its count can still be
  // checked.
  device->AddRef();
  log_.clear();
  framework_.Shutdown();
  EXPECT_THAT(log_, ElementsAre("lost"));
  EXPECT_EQ(framework_.Device(), nullptr);
  EXPECT_EQ(framework_.Direct3D(), nullptr);
  EXPECT_EQ(device->Release(), 0u);  // the framework kept no reference

  Step(1.0);  // no device, no frame
  EXPECT_THAT(log_, ElementsAre("lost"));
}

TEST_F(FrameworkTest, ARefusedDeviceIsNotCreated) {
  struct Case {
    const char* name;
    bool accept;
    bool modify;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"not acceptable", false, true, {"acceptable"}},
      {"settings refused", true, false, {"acceptable", "modify"}},
  };
  // Each case builds its own framework, and its lambdas capture this case and its log by
  // reference. A refusal comes before creation, so "created" must never appear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    FrameworkCallbacks callbacks;
    callbacks.isDeviceAcceptable = [&](IDirect3D9*, const D3DCAPS9&, D3DFORMAT, D3DFORMAT, bool) {
      log.push_back("acceptable");
      return c.accept;
    };
    callbacks.modifyDeviceSettings = [&](DeviceSettings&) {
      log.push_back("modify");
      return c.modify;
    };
    callbacks.deviceCreated = [&](IDirect3DDevice9*, const D3DSURFACE_DESC&) {
      log.push_back("created");
      return S_OK;
    };
    DeviceFramework framework;
    framework.SetCallbacks(callbacks);
    ASSERT_TRUE(framework.Init());
    ASSERT_TRUE(framework.SetWindow(window(), window(), window()));
    EXPECT_FALSE(framework.CreateDevice(true));
    EXPECT_EQ(framework.Device(), nullptr);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(FrameworkTest, NeedsTheDirect3DObjectAndRealWindows) {
  DeviceFramework framework;
  EXPECT_FALSE(framework.SetWindow(nullptr, window(), window()));
  EXPECT_FALSE(framework.SetWindow(window(), window(), reinterpret_cast<HWND>(0x1234)));
  // SetWindow needs no Direct3D object, but CreateDevice does, so it fails until Init has run. The
  // null first handle and the arbitrary third handle above are both refused.
  ASSERT_TRUE(framework.SetWindow(window(), window(), window()));
  EXPECT_FALSE(framework.CreateDevice(true));  // before Init
  ASSERT_TRUE(framework.Init());
  EXPECT_TRUE(framework.CreateDevice(true));
}

TEST_F(FrameworkTest, LeavesTheWindowProcedureAlone) {
  // The procedure is read before the device exists and compared after creation, a frame and a
  // reset, so none of them may replace it.
  const LONG_PTR procedure = GetWindowLongPtrW(window(), GWLP_WNDPROC);
  ASSERT_TRUE(Start());
  Step(0.1);
  ASSERT_TRUE(framework_.ResetDevice());
  EXPECT_EQ(GetWindowLongPtrW(window(), GWLP_WNDPROC), procedure);
}

}  // namespace
