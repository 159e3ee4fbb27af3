/*
 * Tests the player's device choices. ModifyDeviceSettings must add multithreaded creation to the
 * given behaviour flags, keep the flags already there, and replace the swap effect and
 * presentation interval. IsDeviceAcceptable is checked against the default adapter's real
 * capabilities and display mode. It is then checked against two altered inputs, and each of those
 * must be turned down.
 */
#include "player/shell/device_requirements.h"

#include <gtest/gtest.h>

#include "player/render/com_ref.h"

namespace {

TEST(DeviceRequirementsTest, ModifyDeviceSettingsAddsThePlayersSettings) {
  DeviceSettings settings;
  settings.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  settings.present.SwapEffect = D3DSWAPEFFECT_COPY;
  settings.present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // The settings start with the other swap effect and interval, so the checks below show the
  // values were overwritten rather than left as they came.
  EXPECT_TRUE(ModifyDeviceSettings(settings));
  EXPECT_EQ(settings.behaviorFlags,
            static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
  EXPECT_EQ(settings.present.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(settings.present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
}

TEST(DeviceRequirementsTest, IsDeviceAcceptableNeedsBumpMappingAndTheFormats) {
  auto d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);

  // Only the bump-environment-map bit is cleared in a copy, and every other capability is the real
  // device's, so this case isolates that one operation.
  D3DCAPS9 noBumpMapping = caps;
  noBumpMapping.TextureOpCaps &= ~static_cast<DWORD>(D3DTEXOPCAPS_BUMPENVMAP);

  struct Case {
    const char* name;
    // A reference, so each case depends on caps and noBumpMapping staying alive; both outlive the
    // loop.
    const D3DCAPS9& caps;
    D3DFORMAT adapterFormat;
    bool acceptable;
  };
  const Case cases[] = {
      {"this machine's device", caps, mode.Format, true},
      {"no bump-environment-map operation", noBumpMapping, mode.Format, false},
      {"an adapter format without those formats", caps, D3DFMT_A8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same adapter format goes into both format arguments in every case.
    EXPECT_EQ(IsDeviceAcceptable(d3d.Get(), c.caps, c.adapterFormat, c.adapterFormat, true), c.acceptable);
  }
}

}  // namespace
