/*
 * Tests LoadResourceModule and FindModuleResource against assetpak.dll beside the test program.
 * Handles are kept per file name, so a bare name, a full path or a copy elsewhere all give back
 * the first handle. A failed load is not remembered. Resources are matched on the low 16 bits of
 * their number, and a null module means the program's own resources.
 */
#include "core/links/module_cache.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/links/module_resource.h"
#include "support/gfx/assetpak/assetpak_ids.h"
#include "support/scratch_folder.h"

namespace {

TEST(ModuleCacheTest, FindsABareNameInTheProgramsFolderAndKeepsIt) {
  HMODULE module = LoadResourceModule(L"assetpak.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadResourceModule(L"assetpak.dll"), module);
  EXPECT_EQ(LoadResourceModule(ProgramFolder() + L"assetpak.dll"), module);
  // Mapped as data, not loaded as a library: no code of it ever runs.
  EXPECT_EQ(GetModuleHandleW(L"assetpak.dll"), nullptr);
}

TEST(ModuleCacheTest, KeysByFileNameSoAnotherFolderGetsTheFirstHandle) {
  ScratchFolder folder(L"sp_modules_");
  const std::wstring copy = folder.path() + L"assetpak.dll";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"assetpak.dll").c_str(), copy.c_str(), FALSE));
  // Only the file name is compared, so the scratch copy is never opened and the handle from the
  // program folder comes back.
  EXPECT_EQ(LoadResourceModule(copy), LoadResourceModule(L"assetpak.dll"));
}

TEST(ModuleCacheTest, AModuleThatDoesNotLoadIsTriedAgainLater) {
  ScratchFolder folder(L"sp_modules_");
  const std::wstring late = folder.path() + L"late.dll";
  // The file does not exist yet. Because failures are not cached, the call after the copy loads
  // it.
  EXPECT_EQ(LoadResourceModule(late), nullptr);
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"assetpak.dll").c_str(), late.c_str(), FALSE));
  EXPECT_NE(LoadResourceModule(late), nullptr);
}

TEST(ModuleCacheTest, ABareNameIsNotLookedForAlongTheLibraryPath) {
  // d3d9.dll exists in the system folder, but not beside the program.
  EXPECT_EQ(LoadResourceModule(L"d3d9.dll"), nullptr);
  EXPECT_EQ(LoadResourceModule(L""), nullptr);
}

TEST(ModuleResourceTest, FindsResourcesByTheLow16BitsOfTheirNumber) {
  HMODULE module = LoadResourceModule(L"assetpak.dll");
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
    HMODULE module;
    uint32_t number;
    const wchar_t* type;
    uint32_t size;  // 0: not found
  };
  // A size of 0 also means the lookup must report failure. For 70000, only its low 16 bits take
  // part in the match: 70000 - 65536 = 4464.
  const Case cases[] = {
      {"wide image by its own number", module, ASSETPAK_WIDE_IMAGE, L"DDS", 128 + 4 * 2 * 4},
      {"wide image as 70000", module, 70000, L"DDS", 128 + 4 * 2 * 4},
      {"raw block", module, ASSETPAK_RAW_BLOCK, MAKEINTRESOURCEW(10), 6},
      {"raw block under the other type", module, ASSETPAK_RAW_BLOCK, L"DDS", 0},
      {"missing number", module, 999, L"DDS", 0},
      {"the program's own", nullptr, 2, L"DDS", 128 + 2 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleResourceBytes bytes;
    EXPECT_EQ(FindModuleResource(c.module, c.number, c.type, bytes), c.size != 0);
    EXPECT_EQ(bytes.size, c.size);
  }
  ModuleResourceBytes raw;
  ASSERT_TRUE(FindModuleResource(module, ASSETPAK_RAW_BLOCK, MAKEINTRESOURCEW(10), raw));
  EXPECT_EQ(std::string(static_cast<const char*>(raw.data), raw.size), "EFFECT");
}

}  // namespace
