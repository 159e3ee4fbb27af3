#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/links/stored_resource_module.h"
#include "linkprobe/linkprobe_ids.h"
#include "support/scratch_folder.h"

namespace {

const wchar_t kProbe[] = L"linkprobe.dll";

std::string BytesOf(const StoredResource& record) {
  return std::string(reinterpret_cast<const char*>(record.Bytes()), record.Size());
}

// A record for resource `id` of `module` that already holds a name and some bytes.
StoredResource HeldRecord(uint32_t id, const std::wstring& module) {
  StoredResource record(id, module);
  record.SetName(L"held name");
  record.SetBytes("held", 4);
  return record;
}

bool ProbeHasRun() { return GetEnvironmentVariableW(LINKPROBE_MARK, nullptr, 0) != 0; }

TEST(LoadFromModuleTest, TakesTheDdsResourceFirstThenRawData) {
  struct Case {
    const char* what;
    uint32_t id;
    const char* bytes;
  };
  const Case cases[] = {
      {"under both types", LINKPROBE_IN_BOTH, "DDS-ONE"},
      {"raw data only", LINKPROBE_RAW_ONLY, "RAW-TWO"},
      {"named by a number above 16 bits", 70000, "DDS-4464"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredResource record = HeldRecord(c.id, kProbe);
    EXPECT_TRUE(LoadFromModule(record));
    EXPECT_EQ(BytesOf(record), c.bytes);
    EXPECT_EQ(record.Name(), L"held name");
    EXPECT_EQ(record.ResourceId(), c.id);
  }
  StoredResource byPath = HeldRecord(LINKPROBE_RAW_ONLY, ProgramFolder() + kProbe);
  EXPECT_TRUE(LoadFromModule(byPath));
  EXPECT_EQ(BytesOf(byPath), "RAW-TWO");
}

TEST(LoadFromModuleTest, WhatCannotBeFoundLeavesTheRecordAsItWas) {
  ScratchFolder elsewhere(L"sp_links_");
  ASSERT_TRUE(
      CopyFileW((ProgramFolder() + kProbe).c_str(), (elsewhere.path() + L"cwdonly.dll").c_str(), FALSE));
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.path().c_str()));

  struct Case {
    const char* what;
    uint32_t id;
    std::wstring module;
  };
  const Case cases[] = {
      {"missing resource", LINKPROBE_MISSING, kProbe},
      {"resource id 0", 0, kProbe},
      // The program itself holds this number: it must not stand in for a missing module.
      {"missing module", LINKPROBE_IN_BOTH, L"nowhere.dll"},
      {"no module", LINKPROBE_IN_BOTH, L""},
      // A bare name is looked for beside the program, not in the current folder.
      {"module in the current folder only", LINKPROBE_IN_BOTH, L"cwdonly.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredResource record = HeldRecord(c.id, c.module);
    EXPECT_FALSE(LoadFromModule(record));
    EXPECT_EQ(BytesOf(record), "held");
    EXPECT_EQ(record.Name(), L"held name");
    EXPECT_EQ(record.ModuleName(), c.module);
  }
  SetCurrentDirectoryW(previous);
}

TEST(LoadFromModuleTest, NoCodeOfTheModuleRuns) {
  // Found and not found: a lookup that fails under both types must not fall back to running
  // the module as a library either. The mark would also show a run by the other tests.
  for (uint32_t id : {LINKPROBE_IN_BOTH, LINKPROBE_RAW_ONLY, LINKPROBE_MISSING}) {
    StoredResource record(id, kProbe);
    LoadFromModule(record);
  }
  EXPECT_FALSE(ProbeHasRun());
  EXPECT_EQ(GetModuleHandleW(kProbe), nullptr);

  // The mark does show when the same module is run as a library.
  ScratchFolder folder(L"sp_links_");
  const std::wstring copy = folder.path() + L"linkprobe_run.dll";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + kProbe).c_str(), copy.c_str(), FALSE));
  HMODULE library = LoadLibraryW(copy.c_str());
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(ProbeHasRun());
  FreeLibrary(library);
  SetEnvironmentVariableW(LINKPROBE_MARK, nullptr);
}

}  // namespace
