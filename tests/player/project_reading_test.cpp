#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "core/registry/thread_slots.h"
#include "player/document/project_loader.h"
#include "player/shell/player_window.h"
#include "project_fixture.h"
#include "slide_probe.h"
#include "support/allocation_counter.h"
#include "support/scratch_folder.h"

// What reading a project costs in heap blocks and bytes: the figures that decide how close
// reading comes to the cost of copying the project's bytes.

namespace {

class ProjectReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSlideTestClasses();
    RegisterAllClasses();
  }
  void TearDown() override { CurrentDocResourcesSlot().Set(nullptr); }
};

// An object read makes the blocks it keeps (the object, its two timelines, its key
// intervals and its name) and no passing ones: tags, parent tags and GUID text go through
// storage the archive reuses, parameters keep their first controls inside themselves, a
// stored set of key intervals is taken as one array, and the slide's object list is one
// array made at its stored count.
TEST_F(ProjectReadingTest, AnObjectReadMakesOnlyTheBlocksItKeeps) {
  const std::vector<uint8_t> one = ObjectHeavyProject(1);
  const std::vector<uint8_t> hundred = ObjectHeavyProject(100);
  ReadProjectFromMemory(hundred, true);  // statics made on first use are not the objects'
  int64_t oneBlocks = 0, hundredBlocks = 0;
  {
    AllocationCounter counter;
    auto show = ReadProjectFromMemory(one, true);
    oneBlocks = counter.Count();
  }
  {
    AllocationCounter counter;
    auto show = ReadProjectFromMemory(hundred, true);
    hundredBlocks = counter.Count();
    ASSERT_EQ(show->slides.size(), 1u);
    EXPECT_EQ(show->slides[0]->loadedConstructors.size(), 100u);
  }
  EXPECT_LE(static_cast<double>(hundredBlocks - oneBlocks) / 99, 5.0);
}

// One document after another, as a device reset reads the embedded project again: after
// the sixteenth read the process holds what it held after the second (when the pools of
// shared-pointer holders have grown to two documents, the one read and the one it
// replaces), and little more than after the first. Nothing grows with the documents read.
TEST_F(ProjectReadingTest, RepeatedReadsHoldNoMoreThanOne) {
  const std::vector<uint8_t> objects = ObjectHeavyProject(300);
  struct Case {
    const char* what;
    std::function<std::unique_ptr<DS_SlideShow_Light>()> read;
  };
  const Case cases[] = {
      {"objects", [&] { return ReadProjectFromMemory(objects, true); }},
      {"the embedded demo", [] { return LoadProjectResource(kEmbeddedProjectId); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllocationCounter counter;
    std::unique_ptr<DS_SlideShow_Light> show = c.read();
    const int64_t afterFirst = counter.Held();
    int64_t afterSecond = 0;
    for (int read = 2; read <= 16; ++read) {
      std::unique_ptr<DS_SlideShow_Light> next = c.read();
      show = std::move(next);
      if (read == 2) afterSecond = counter.Held();
    }
    EXPECT_GT(afterFirst, 100 * 1000);
    EXPECT_LE(counter.Held(), afterSecond);
    EXPECT_LE(counter.Held(), afterFirst + afterFirst / 20);
  }
}

// Stored files, in the image table and the file table. Their bytes are read where they lie
// when the project is the program's own memory, and copied once otherwise: never copied a
// second time when the document files them.
TEST_F(ProjectReadingTest, StoredRecordsAreReadInPlaceOrCopiedOnce) {
  constexpr uint32_t kBytes = 256 * 1024;
  const std::vector<uint8_t> payload(kBytes, 0x5A);
  const auto table = [&](ArchiveWriter& w, const wchar_t* name, int64_t id) {
    w.Int(1).WString(name).Int64(id).Int(1).StoredResource(0, L"", name, payload);
  };
  const std::vector<uint8_t> project = ProjectBytes({}, {}, L"KTR v 5.0.0", [&](ArchiveWriter& w) {
    w.Block(L"DS_DocResManager", 4);
    table(w, L"picture.png", 7);
    w.Int(0);
    table(w, L"clip.wav", 8);
    w.Int(0).Int(0);
  });
  ScratchFolder folder{L"reading"};
  const std::wstring path = folder.path() + L"records.qxp";
  {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(project.data()), static_cast<std::streamsize>(project.size()));
  }

  struct Case {
    const char* what;
    std::function<std::unique_ptr<DS_SlideShow_Light>()> read;
    bool inPlace;
  };
  const Case cases[] = {
      {"own memory", [&] { return ReadProjectFromMemory(project, true); }, true},
      {"memory that may go", [&] { return ReadProjectFromMemory(project, false); }, false},
      {"file", [&] { return LoadProjectFile(path); }, false},
  };
  constexpr int64_t kOverhead = 64 * 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllocationCounter counter;
    std::unique_ptr<DS_SlideShow_Light> show = c.read();
    EXPECT_LE(counter.Bytes(), (c.inPlace ? 0 : 2 * int64_t{kBytes}) + kOverhead);
    for (const ResourceKey& key : {ResourceKey(L"picture.png", 7), ResourceKey(L"clip.wav", 8)}) {
      const std::vector<StoredResource>& records = show->resources->GetStoredResources(key);
      ASSERT_EQ(records.size(), 1u);
      ASSERT_EQ(records[0].Size(), kBytes);
      const uint8_t* bytes = records[0].Bytes();
      EXPECT_TRUE(bytes[0] == 0x5A && bytes[kBytes - 1] == 0x5A);
      const bool inBlock = bytes >= project.data() && bytes < project.data() + project.size();
      EXPECT_EQ(inBlock, c.inPlace);
    }
  }
}

}  // namespace
