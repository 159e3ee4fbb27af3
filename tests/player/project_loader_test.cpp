/*
 * Checks that loading a project from a file or from a module resource yields the expected show. It
 * also checks that bad extensions and signatures are refused with the loader's messages, that the
 * current document slot stays consistent, and that truncated and mutated bytes load or are
 * refused. Tests write fixture bytes into a scratch folder and call the loader through Outcome,
 * which turns results and the two thrown types into comparable strings. SetUp registers the probe
 * classes before any load, and TearDown clears the current document slot so no manager carries
 * into the next test.
 */
#include "player/document/project_loader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/registry/thread_slots.h"
#include "damaged_show.h"
#include "project_fixture.h"
#include "slide_probe.h"
#include "support/allocation_counter.h"
#include "support/scratch_folder.h"

namespace {

// Truncation replaces any earlier file of the same name, so a case that reuses a path gets only
// the new bytes.
void WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two slides with objects and two embedded tracks.
std::vector<uint8_t> TwoSlideProject() {
  // Spec fields run in, out, hold, hold flag, name and probe ids, and the second track's volume of
  // 50 reads back as a scale of 0.5. The track paths lie in a folder that does not exist, so
  // nothing on disk stands in for the embedded bytes.
  return ProjectBytes({{1, 1, 10, 0, L"first", {1, 2}}, {0.5f, 2, 0.5f, 1, L"second", {3}}},
                      {{L"one", L"C:\\no such folder\\one.wav", WavTone(0.01f, 440), 100},
                       {L"two", L"C:\\no such folder\\two.wav", WavTone(0.01f, 660), 50}});
}

// The loader's outcome: "show", "DS_Error: message" or "code 0x...".
template <class Load>
std::string Outcome(Load&& load) {
  try {
    // A null show gives a fourth outcome, "null".
    return load() ? "show" : "null";
  } catch (const DS_Error& error) {
    return "DS_Error: " + std::string(error.message.begin(), error.message.end());
  } catch (unsigned int code) {
    char text[32];
    snprintf(text, sizeof text, "code 0x%08X", code);
    return text;
  }
}

const char kOutdated[] =
    "DS_Error: Cannot open file: Outdated file format.\nPlease resave the project file with Lumaquill 3.4.21";
const char kNotSupported[] = "DS_Error: Cannot open file: Format is not supported.";

class ProjectLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSlideTestClasses(); }
  // Clearing the slot keeps one test's manager from being current in the next test.
  void TearDown() override { CurrentDocResourcesSlot().Set(nullptr); }

  std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = folder.path() + name;
    WriteFile(path, bytes);
    return path;
  }

  ScratchFolder folder{L"loader"};
};

void ExpectTwoSlideShow(const DS_SlideShow_Light& show) {
  ASSERT_EQ(show.slides.size(), 2u);
  EXPECT_EQ(show.slides[0]->name.Value(), L"first");
  // The two probes of the first slide become two loaded constructors.
  EXPECT_EQ(show.slides[0]->loadedConstructors.size(), 2u);
  EXPECT_EQ(show.slides[1]->holdFlag.Value(), 1);
  ASSERT_EQ(show.soundTracks.size(), 2u);
  EXPECT_FLOAT_EQ(show.soundTracks[1]->volumeScale.ScaledValue(), 0.5f);
  EXPECT_TRUE(show.resources);
  // After a load, its manager is current; later checks in this file show that a null argument
  // returns the current manager without replacing it.
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), show.resources.get());
}

TEST_F(ProjectLoaderTest, LoadsAFileAndTheSameBytesFromAModuleResource) {
  const std::vector<uint8_t> bytes = TwoSlideProject();
  ExpectTwoSlideShow(*LoadProjectFile(Write(L"two.qxp", bytes)));

  // A resource-only module holding the project as "DDS" 107; its signature is not checked.
  std::vector<uint8_t> embedded = bytes;
  // Changing one early byte leaves the slides intact, and the resource path still reads the show.
  embedded[4] = 'X';
  const std::wstring module = folder.path() + L"project.dll";
  // A copy of a module from the program folder serves as the resource container; FALSE on the
  // begin-update call keeps its existing resources.
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"assetpak.dll").c_str(), module.c_str(), FALSE));
  HANDLE update = BeginUpdateResourceW(module.c_str(), FALSE);
  ASSERT_TRUE(update);
  ASSERT_TRUE(UpdateResourceW(update, L"DDS", MAKEINTRESOURCEW(107),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), embedded.data(),
                              static_cast<DWORD>(embedded.size())));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
  // Loading it as a data file maps only its resources and runs none of its code.
  HMODULE data = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(data);
  ExpectTwoSlideShow(*LoadProjectResource(107, data));
  // An absent id throws the same code as a missing file.
  EXPECT_EQ(Outcome([&] { return LoadProjectResource(108, data); }), "code 0x8200000B");
  FreeLibrary(data);
  // Without a module the program's own is read: this test program holds the demo project
  // under 107, as the player does, and nothing under 108.
  EXPECT_EQ(Outcome([&] { return LoadProjectResource(107); }), "show");
  EXPECT_EQ(Outcome([&] { return LoadProjectResource(108); }), "code 0x8200000B");
}

TEST_F(ProjectLoaderTest, RefusesExtensionsSignaturesAndMissingFiles) {
  const std::vector<uint8_t> good = TwoSlideProject();
  auto withSignature = [&](const std::wstring& signature) { return ProjectBytes({{}}, {}, signature); };
  struct Case {
    std::wstring name;
    std::vector<uint8_t> bytes;
    bool write;
    std::string outcome;
  };
  // Extensions are compared without regard to case, and a name with no extension is accepted. The
  // signature must match exactly, so a change of case, a trailing space, a shorter text, an empty
  // signature and an empty file all count as outdated.
  const Case cases[] = {
      {L"a.qxp", good, true, "show"},
      {L"noextension", good, true, "show"},
      {L"a.zvt", good, true, kNotSupported},
      {L"a.ZVT", good, true, kNotSupported},
      {L"a.Zvt", good, true, kNotSupported},
      {L"missing.zvt", good, false, "code 0x8200000B"},  // opened before the extension counts
      {L"missing.qxp", good, false, "code 0x8200000B"},
      {L"b1.qxp", withSignature(L"KTR v 5.0.1"), true, kOutdated},
      {L"b2.qxp", withSignature(L"ktr v 5.0.0"), true, kOutdated},
      {L"b3.qxp", withSignature(L"KTR v 5.0.0 "), true, kOutdated},
      {L"b4.qxp", withSignature(L"KTR v 5.0."), true, kOutdated},
      {L"b5.qxp", withSignature(L""), true, kOutdated},
      {L"empty.qxp", {}, true, kOutdated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // Unwritten cases only name a path in the scratch folder that is never created.
    const std::wstring path = c.write ? Write(c.name, c.bytes) : folder.path() + c.name;
    EXPECT_EQ(Outcome([&] { return LoadProjectFile(path); }), c.outcome);
  }
}

TEST_F(ProjectLoaderTest, CurrentDocumentIsNoneWhileReadingAndTheNewOneAfter) {
  const std::wstring path = Write(L"p.qxp", TwoSlideProject());
  std::unique_ptr<DS_SlideShow_Light> first = LoadProjectFile(path);
  DS_DocResManager* firstManager = first->resources.get();
  // The probe records the current document while it is being read, and null shows that no manager
  // is current during reading.
  EXPECT_EQ(SlideProbe::documentAtLoad, nullptr);
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), firstManager);

  std::unique_ptr<DS_SlideShow_Light> second = LoadProjectFile(path);
  EXPECT_EQ(SlideProbe::documentAtLoad, nullptr);
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), second->resources.get());
  // The first show still owns a live manager: using it is safe.
  EXPECT_EQ(first->resources.get(), firstManager);
  // A lookup on the first manager still works after the second has replaced it as current.
  EXPECT_TRUE(firstManager->GetStoredResources(ResourceKey(L"x", 1)).empty());

  // A refused project leaves the current document alone.
  EXPECT_EQ(Outcome([&] { return LoadProjectFile(Write(L"p.zvt", TwoSlideProject())); }), kNotSupported);
  EXPECT_EQ(Outcome([&] { return LoadProjectFile(Write(L"bad.qxp", ProjectBytes({}, {}, L"old"))); }),
            kOutdated);
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), second->resources.get());

  // The slot never points at a manager that is gone.
  first.reset();
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), second->resources.get());
  // Dropping the show whose manager is current empties the slot rather than leaving it pointing at
  // freed memory.
  second.reset();
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), nullptr);
}

TEST_F(ProjectLoaderTest, TruncatedProjectLoadsWithDefaults) {
  std::vector<uint8_t> bytes = TwoSlideProject();
  // Cutting the bytes in half ends the stream partway; the slide count is read before the cut, so
  // both slides appear, with defaults for the fields that are missing.
  bytes.resize(bytes.size() / 2);
  std::unique_ptr<DS_SlideShow_Light> show;
  ASSERT_NO_THROW(show = LoadProjectFile(Write(L"half.qxp", bytes)));
  ASSERT_TRUE(show);
  EXPECT_EQ(show->slides.size(), 2u);
  EXPECT_TRUE(show->resources);
}

// ---- robustness ---------------------------------------------------------------------------

// Loads `bytes` as a file, checking that it loads or is refused, without any other
// exception, within `maxBytes` of allocation; a show that loads is played. Returns false on a
// failure.
bool LoadsOrRefuses(const std::wstring& path, const std::vector<uint8_t>& bytes, int64_t maxBytes,
                    const std::string& what, DamagedShowPlayer* player = nullptr) {
  std::unique_ptr<DS_SlideShow_Light> show;
  {
    // Only the load is counted, because playing happens after the counter's scope ends.
    AllocationCounter counter;
    show = LoadOrRefuse(path, bytes);
    if (counter.Bytes() > maxBytes) {
      ADD_FAILURE() << what << ": allocated " << counter.Bytes() << " bytes for a file of " << bytes.size();
      return false;
    }
  }
  // A refused load, or a load with no player, passes; otherwise the playback result decides.
  return !show || !player || player->Play(std::move(show), what);
}

// Each mutation is loaded; what loads of every fifth is also played (prepared, ten frames,
// let go), which costs far more than the reading.
int MutationCount() {
  const char* text = std::getenv("SP_LOADER_MUTATIONS");
  // An unset variable gives 10000, and text that is not a number gives 0 through atoi.
  return text ? std::atoi(text) : 10000;
}
constexpr int kPlayEvery = 5;

TEST_F(ProjectLoaderTest, EveryPrefixAndSeededMutationsLoadOrAreRefused) {
  const std::vector<uint8_t> project = TwoSlideProject();
  const std::wstring path = folder.path() + L"fuzz.qxp";
  DamagedShowPlayer player;
  ASSERT_TRUE(player.ready());
  // What the whole project takes when read, as the yardstick of "a few times the file".
  AllocationCounter whole;
  { LoadsOrRefuses(path, project, INT64_MAX, "whole"); }
  // For example, 200000 bytes allocated while reading a 10000-byte file give a ceiling of 840000.
  const int64_t maxBytes = 4 * (whole.Bytes() + static_cast<int64_t>(project.size()));
  ASSERT_TRUE(LoadsOrRefuses(path, project, maxBytes, "whole", &player));

  // Every length from empty up to one byte short is tried, and the first failure ends the test so
  // that one fault does not report many times.
  for (size_t length = 0; length < project.size(); ++length) {
    const std::vector<uint8_t> prefix(project.begin(), project.begin() + length);
    if (!LoadsOrRefuses(path, prefix, maxBytes, "prefix " + std::to_string(length), &player)) return;
  }

  // A fixed seed makes each mutation reproducible from its index.
  std::mt19937 random(15);
  const int count = MutationCount();
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> mutated = project;
    MutateProject(mutated, random);
    // Indexes 0, 5, 10 and so on are also played.
    DamagedShowPlayer* playing = i % kPlayEvery == 0 ? &player : nullptr;
    if (!LoadsOrRefuses(path, mutated, maxBytes, "mutation " + std::to_string(i), playing)) return;
  }
}

}  // namespace
