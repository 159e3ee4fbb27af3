/*
 * Checks how the texture loaders treat a texture the caller already holds. A load that finds
 * nothing to load, or bytes that are no image, leaves the held texture in place with its reference
 * count unchanged. A successful load swaps in the new texture and releases the old one. Before
 * each test the fixture writes a junk file to the temp folder, and it deletes the file afterwards.
 * Held supplies a fresh 1x1 texture with a single reference, and References reads a COM count
 * without changing it.
 */
#include "player/resources/texture_loading.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/links/module_cache.h"
#include "support/gfx/assetpak/assetpak_ids.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"

namespace {

// AddRef then Release leaves the count as it was and returns it, so a texture held by a single
// ComRef reads 1.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

const std::vector<uint8_t> kJunk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};

class TextureLoadingTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test processes running side by side from writing the same file.
    junkPath_ = std::wstring(folder) + L"sp_junk_" + std::to_wstring(GetCurrentProcessId()) + L".dds";
    std::ofstream(junkPath_.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(kJunk.data()), static_cast<std::streamsize>(kJunk.size()));
  }
  void TearDown() override {
    DeleteFileW(junkPath_.c_str());
    DeviceFixture::TearDown();
  }

  // A texture the caller already holds, with the one reference the caller owns.
  ComRef<IDirect3DTexture9> Held() {
    ComRef<IDirect3DTexture9> texture;
    const std::vector<uint8_t> image = MakeDdsImage(1, 1, {0xFF112233});
    EXPECT_EQ(LoadMemoryTexture(image.data(), static_cast<uint32_t>(image.size()), texture, nullptr), S_OK);
    return texture;
  }

  std::wstring junkPath_;
};

using Loader = std::function<HRESULT(ComRef<IDirect3DTexture9>&)>;

// Nothing to load: the held texture answers S_OK and stays; without one, E_FAIL. Bytes that
// are no image: their own failure, and the held texture stays, its count unchanged.
TEST_F(TextureLoadingTest, HeldTexturesSurviveMissingResourcesAndJunk) {
  const HMODULE assetpak = LoadResourceModule(L"assetpak.dll");
  ASSERT_NE(assetpak, nullptr);
  struct Case {
    const char* name;
    Loader load;
    bool junk;
  };
  const Case cases[] = {
      {"own resource missing", [](auto& t) { return LoadOwnResourceTexture(999, t, false); }, false},
      {"own resource missing, mip chain", [](auto& t) { return LoadOwnResourceTexture(999, t, true); },
       false},
      {"no module", [](auto& t) { return LoadModuleResourceTexture(nullptr, 101, t, nullptr); }, false},
      {"module resource missing",
       [&](auto& t) { return LoadModuleResourceTexture(assetpak, 999, t, nullptr); }, false},
      {"no bytes", [](auto& t) { return LoadMemoryTexture(nullptr, 0, t, nullptr); }, false},
      {"zero size", [](auto& t) { return LoadMemoryTexture(kJunk.data(), 0, t, nullptr); }, false},
      {"module resource not an image",
       [&](auto& t) { return LoadModuleResourceTexture(assetpak, ASSETPAK_BOX_MESH, t, nullptr); }, true},
      {"memory not an image",
       [](auto& t) {
         return LoadMemoryTexture(kJunk.data(), static_cast<uint32_t>(kJunk.size()), t, nullptr);
       },
       true},
      {"file not an image", [&](auto& t) { return LoadFileTexture(junkPath_.c_str(), t, nullptr); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own fresh texture, so a count left wrong by one loader cannot carry into
    // the next case.
    ComRef<IDirect3DTexture9> texture = Held();
    ASSERT_TRUE(texture);
    IDirect3DTexture9* const before = texture.Get();
    // The pointer and count checks below show that on this path the loader neither released,
    // replaced nor added a reference to the held texture.
    const HRESULT held = c.load(texture);
    EXPECT_EQ(texture.Get(), before);
    EXPECT_EQ(References(texture.Get()), 1u);
    if (c.junk) {
      EXPECT_TRUE(FAILED(held)) << std::hex << held;
      EXPECT_NE(held, E_FAIL) << "the creation's own result is passed on";
    } else {
      EXPECT_EQ(held, S_OK);
    }

    // The same load runs again with nothing held. The no-resource cases must now report E_FAIL,
    // while the junk cases must give the same creation error as before.
    ComRef<IDirect3DTexture9> none;
    const HRESULT empty = c.load(none);
    EXPECT_FALSE(none);
    if (c.junk) {
      EXPECT_EQ(empty, held);
    } else {
      EXPECT_EQ(empty, E_FAIL);
    }
  }
}

TEST_F(TextureLoadingTest, ANewTextureReplacesTheHeldOne) {
  ComRef<IDirect3DTexture9> texture = Held();
  IDirect3DTexture9* const before = texture.Get();
  // The second reference lets the test see the loader let go of the old texture: after the swap
  // only watcher holds it, so its count reads 1.
  ComRef<IDirect3DTexture9> watcher = texture;  // keeps the old one alive to see it let go
  EXPECT_EQ(LoadOwnResourceTexture(2, texture, true), S_OK);
  ASSERT_TRUE(texture);
  EXPECT_NE(texture.Get(), before);
  EXPECT_EQ(References(watcher.Get()), 1u);
}

}  // namespace
