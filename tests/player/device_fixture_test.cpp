/*
 * Checks the device fixture itself. Its device must be the current one, and a frame cleared to
 * green must read back green at the fixture's size. StepFrame must pass each time to the move hook
 * and render once per step. ForceLostAndReset must fire the loss and reset hooks once each and
 * keep the same device.
 */
#include "support/gfx/device_fixture.h"

#include <gtest/gtest.h>

#include "player/render/device.h"

namespace {

class DeviceFixtureTest : public DeviceFixture {};

TEST_F(DeviceFixtureTest, AClearToGreenReadsBackGreen) {
  EXPECT_EQ(CurrentDevice(), device());
  // The hook only runs during StepFrame below, so these checks run inside that step.
  onFrameRender = [this](IDirect3DDevice9* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    const Pixels pixels = BackBuffer();
    EXPECT_EQ(pixels.width, static_cast<UINT>(kWidth));
    EXPECT_EQ(pixels.height, static_cast<UINT>(kHeight));
    EXPECT_TRUE(pixels.AllRgb(0x00FF00));
  };
  StepFrame(1.0);
}

TEST_F(DeviceFixtureTest, StepsOnTheInjectedClockAndResetsOnRequest) {
  std::vector<double> moves;
  int renders = 0, losses = 0, resets = 0;
  onFrameMove = [&](double time) { moves.push_back(time); };
  onFrameRender = [&](IDirect3DDevice9*) { ++renders; };
  onDeviceLost = [&] { ++losses; };
  onDeviceReset = [&] { ++resets; };
  StepFrame(0.25);
  StepFrame(3.5);
  EXPECT_EQ(moves, (std::vector<double>{0.25, 3.5}));
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(ForceLostAndReset());
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(CurrentDevice(), device());
}

}  // namespace
