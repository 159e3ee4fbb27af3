// Tests of streamshim.dll, run on its 64-bit build. Each scenario lays out a fresh folder with
// a copy of the shim and, as "BASS.dll" beside it, a copy of one of the audio-library
// stand-ins, and loads the shim from there: the shim loads its audio library only once, when
// it is attached, so no two scenarios may share a loaded copy.
#include "streamshim/streamshim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio_standin.h"
#include "import_patch.h"

namespace {

// Built beside the test program.
constexpr wchar_t kShim[] = L"streamshim.dll";
constexpr wchar_t kStandIn[] = L"audio_standin.dll";
constexpr wchar_t kStandInWithoutExport[] = L"audio_standin_without_export.dll";
// The name under which the shim looks for its audio library.
constexpr wchar_t kAudioLibrary[] = L"BASS.dll";

std::wstring ModulePath(HMODULE module) {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring ProgramFolder() { return FolderOf(ModulePath(nullptr)); }

void CreateFolders(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

// Copies the shim, and `audioLibrary` as "BASS.dll" unless it is null, into `folder`.
bool LayOutFolder(const std::wstring& folder, const wchar_t* audioLibrary) {
  CreateFolders(folder);
  const std::wstring program = ProgramFolder() + L"\\";
  const std::wstring to = folder + L"\\";
  bool copied = CopyFileW((program + kShim).c_str(), (to + kShim).c_str(), FALSE) != 0;
  if (audioLibrary != nullptr) {
    copied &= CopyFileW((program + audioLibrary).c_str(), (to + kAudioLibrary).c_str(), FALSE) != 0;
  }
  return copied;
}

// The whole text of a file, or nothing when it cannot be read.
std::string FileText(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) text.append(chunk, got);
  CloseHandle(file);
  return text;
}

// Runs a program to its end and gives its exit code, or nothing when it cannot be started.
std::optional<DWORD> RunToEnd(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return std::nullopt;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

// The shim and the stand-in it loaded, in one scenario folder.
class Scenario {
 public:
  // Lays out `folder` (see LayOutFolder) and loads the shim from there.
  Scenario(const std::wstring& folder, const wchar_t* audioLibrary) : folder_(folder) {
    if (!LayOutFolder(folder_, audioLibrary)) return;
    shim_ = LoadLibraryW(File(kShim).c_str());
    if (shim_ != nullptr) {
      create_ = reinterpret_cast<StreamShimCreateFileFn>(
          reinterpret_cast<void*>(GetProcAddress(shim_, "BASS_StreamCreateFile")));
    }
  }
  ~Scenario() { UnloadShim(); }
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  bool loaded() const { return create_ != nullptr; }
  HMODULE shim() const { return shim_; }
  std::wstring File(const wchar_t* name) const { return folder_ + L"\\" + name; }

  DWORD Create(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags) const {
    return create_(mem, file, offset, length, flags);
  }

  void UnloadShim() {
    if (shim_ != nullptr) FreeLibrary(shim_);
    shim_ = nullptr;
    create_ = nullptr;
  }

  // The "BASS.dll" of this folder as loaded in the process (no reference of the test's own).
  HMODULE AudioLibrary() const { return GetModuleHandleW(File(kAudioLibrary).c_str()); }

  // The stand-in's records; it must be loaded.
  void SetResult(DWORD result) const { StandIn<StandInSetResultFn>("StandIn_SetResult")(result); }
  DWORD CallCount() const { return StandIn<StandInCallCountFn>("StandIn_CallCount")(); }
  StandInCall Call(DWORD index) const {
    StandInCall call{};
    EXPECT_TRUE(StandIn<StandInGetCallFn>("StandIn_GetCall")(index, &call)) << "call " << index;
    return call;
  }

 private:
  template <typename Fn>
  Fn StandIn(const char* name) const {
    const HMODULE library = AudioLibrary();
    if (library == nullptr) throw std::runtime_error("the stand-in is not loaded");
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  }

  std::wstring folder_;
  HMODULE shim_ = nullptr;
  StreamShimCreateFileFn create_ = nullptr;
};

// Counts the shim's global-memory allocations, through its import table, and can make them
// fail. It must end while the shim is still loaded, since ending mends the shim's import table.
class GlobalMemoryWatch {
 public:
  explicit GlobalMemoryWatch(HMODULE shim)
      : alloc_(shim, "kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(&Alloc)) {
    counts = {};
    failAlloc = false;
  }

  bool watching() const { return alloc_.found(); }

  struct Counts {
    int allocs;
    SIZE_T lastBytes;
  };
  static inline Counts counts{};
  static inline bool failAlloc = false;

 private:
  static HGLOBAL WINAPI Alloc(UINT flags, SIZE_T bytes) {
    ++counts.allocs;
    counts.lastBytes = bytes;
    return failAlloc ? nullptr : GlobalAlloc(flags, bytes);
  }

  ImportPatch alloc_;
};

// Whether `address` is the start of a global block that stays where it is for as long as it
// lives: a fixed block (its own handle), or a movable one that is kept locked.
bool PinnedGlobalBlock(const void* address) {
  const HGLOBAL block = GlobalHandle(address);
  if (block == nullptr) return false;
  return block == address || (GlobalFlags(block) & GMEM_LOCKCOUNT) != 0;
}

// A readable page followed by an inaccessible one: reading past bytes placed at the end of
// the first, or touching the second at all, faults.
class GuardedPages {
 public:
  GuardedPages() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedPages() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  unsigned char* LastBytes(size_t count) { return base_ + page_ - count; }
  const void* Inaccessible() const { return base_ + page_; }
  DWORD page() const { return page_; }

 private:
  DWORD page_ = 0;
  unsigned char* base_ = nullptr;
};

std::vector<unsigned char> Pattern(size_t count, unsigned seed) {
  std::vector<unsigned char> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7 + (i >> 8));
  return bytes;
}

std::vector<unsigned char> Kept(const StandInCall& call) {
  return std::vector<unsigned char>(call.bytes, call.bytes + call.keptBytes);
}

std::vector<unsigned char> BytesAt(const void* address, size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(address);
  return std::vector<unsigned char>(bytes, bytes + count);
}

// Every test gets a folder of its own below the test program's, emptied before and after.
class StreamShimTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (!isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    top_ = ProgramFolder() + L"\\scenarios\\" + std::wstring(name.begin(), name.end());
    RemoveTree(top_);
    CreateFolders(top_);
  }
  void TearDown() override { RemoveTree(top_); }

  std::wstring Folder(const wchar_t* name = L"shim") const { return top_ + L"\\" + name; }

  std::wstring top_;
};

TEST_F(StreamShimTest, ExportsItsFunctionByNameAsOrdinalOne) {
  Scenario s(Folder(), nullptr);
  ASSERT_TRUE(s.loaded());
  const FARPROC byName = GetProcAddress(s.shim(), "BASS_StreamCreateFile");
  EXPECT_EQ(GetProcAddress(s.shim(), MAKEINTRESOURCEA(1)), byName);
  EXPECT_EQ(GetProcAddress(s.shim(), MAKEINTRESOURCEA(2)), nullptr);
}

TEST_F(StreamShimTest, LoadsTheAudioLibraryBesideItWhenAttachedAndReleasesItWhenDetached) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  EXPECT_NE(s.AudioLibrary(), nullptr);
  EXPECT_EQ(s.CallCount(), 0u);
  s.UnloadShim();
  EXPECT_EQ(s.AudioLibrary(), nullptr);
}

// At process exit the audio library may already be torn down, so the shim must leave it alone
// then. A probe process records the shim's releases of it and either unloads the shim or exits
// with the shim loaded.
TEST_F(StreamShimTest, ReleasesTheAudioLibraryWhenUnloadedButNotAtProcessExit) {
  const struct {
    const wchar_t* mode;
    const char* record;
  } cases[] = {{L"unload", "released\n"}, {L"exit", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode, c.mode + wcslen(c.mode)));
    const std::wstring folder = Folder(c.mode);
    ASSERT_TRUE(LayOutFolder(folder, kStandIn));
    EXPECT_EQ(RunToEnd(L"\"" + ProgramFolder() + L"\\streamshim_exit_probe.exe\" " + c.mode + L" \"" +
                       folder + L"\""),
              std::optional<DWORD>(0));
    EXPECT_EQ(FileText(folder + L"\\released.txt"), c.record);
  }
}

TEST_F(StreamShimTest, ForwardsAFileSourceUnchanged) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(0x1234ABCD);
  static const wchar_t kName[] = L"C:\\music\\theme.mp3";
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());

  EXPECT_EQ(s.Create(FALSE, kName, 17, 4096, 0x80000004), 0x1234ABCDu);

  ASSERT_EQ(s.CallCount(), 1u);
  const StandInCall call = s.Call(0);
  EXPECT_EQ(call.mem, FALSE);
  EXPECT_EQ(call.file, kName);
  EXPECT_EQ(call.offset, 17u);
  EXPECT_EQ(call.length, 4096u);
  EXPECT_EQ(call.flags, 0x80000004u);
  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 0);
}

TEST_F(StreamShimTest, WidensTheLargestOffsetAndLengthWithoutSign) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  static const wchar_t kName[] = L"long.ogg";
  const std::vector<unsigned char> bytes = Pattern(16, 1);

  s.Create(FALSE, kName, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
  s.Create(TRUE, bytes.data(), 0xFFFFFFFFu, 16, 0);
  s.Create(FALSE, kName, 0x80000000u, 0x80000000u, 0);

  ASSERT_EQ(s.CallCount(), 3u);
  EXPECT_EQ(s.Call(0).offset, 0x00000000FFFFFFFFull);
  EXPECT_EQ(s.Call(0).length, 0x00000000FFFFFFFFull);
  EXPECT_EQ(s.Call(1).offset, 0x00000000FFFFFFFFull);
  EXPECT_EQ(s.Call(1).length, 16u);
  EXPECT_EQ(s.Call(2).offset, 0x0000000080000000ull);
  EXPECT_EQ(s.Call(2).length, 0x0000000080000000ull);
}

class StreamShimResultTest : public StreamShimTest, public testing::WithParamInterface<DWORD> {};

TEST_P(StreamShimResultTest, PassesTheAudioLibrarysResultThrough) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(GetParam());
  const std::vector<unsigned char> bytes = Pattern(8, 2);
  EXPECT_EQ(s.Create(FALSE, L"a.wav", 0, 0, 0), GetParam());
  EXPECT_EQ(s.Create(TRUE, bytes.data(), 0, 8, 0), GetParam());
  EXPECT_EQ(s.CallCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Results, StreamShimResultTest, testing::Values(0u, 1u, 0x80000001u, 0xFFFFFFFFu));

TEST_F(StreamShimTest, HandsAMemorySourceOverAsAPrivateCopy) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(99);
  const std::vector<unsigned char> expected = Pattern(200, 3);
  auto* caller = new std::vector<unsigned char>(expected);

  // The offset is the audio library's business: the copy starts at the caller's pointer.
  EXPECT_EQ(s.Create(TRUE, caller->data(), 5, 200, 0x20000), 99u);

  ASSERT_EQ(s.CallCount(), 1u);
  const StandInCall call = s.Call(0);
  EXPECT_EQ(call.mem, TRUE);
  EXPECT_NE(call.file, caller->data());
  EXPECT_EQ(call.offset, 5u);
  EXPECT_EQ(call.length, 200u);
  EXPECT_EQ(call.flags, 0x20000u);
  EXPECT_EQ(Kept(call), expected);

  // The copy is a global memory block of its own that stays put and outlives the caller's
  // buffer.
  ASSERT_TRUE(PinnedGlobalBlock(call.file));
  EXPECT_GE(GlobalSize(GlobalHandle(call.file)), 200u);
  std::memset(caller->data(), 0xEE, caller->size());
  delete caller;
  EXPECT_EQ(BytesAt(call.file, 200), expected);
}

TEST_F(StreamShimTest, CopiesExactlyTheLengthIntoABlockThatStaysPut) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());
  GuardedPages pages;
  const std::vector<unsigned char> expected = Pattern(100, 4);
  std::memcpy(pages.LastBytes(100), expected.data(), 100);

  s.Create(TRUE, pages.LastBytes(100), 0, 100, 0);

  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 1);
  EXPECT_EQ(GlobalMemoryWatch::counts.lastBytes, 100u);
  ASSERT_EQ(s.CallCount(), 1u);
  EXPECT_EQ(Kept(s.Call(0)), expected);
  EXPECT_TRUE(PinnedGlobalBlock(s.Call(0).file));
}

TEST_F(StreamShimTest, EveryMemoryCallMakesABlockThatStaysAfterUnloading) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  const std::vector<unsigned char> first = Pattern(64, 5);
  const std::vector<unsigned char> second = Pattern(64, 6);
  s.Create(TRUE, first.data(), 0, 64, 0);
  s.Create(TRUE, first.data(), 0, 64, 0);
  s.Create(TRUE, second.data(), 0, 64, 0);
  ASSERT_EQ(s.CallCount(), 3u);
  const void* blocks[3] = {s.Call(0).file, s.Call(1).file, s.Call(2).file};
  EXPECT_NE(blocks[0], blocks[1]);
  EXPECT_NE(blocks[1], blocks[2]);
  EXPECT_NE(blocks[0], blocks[2]);

  s.UnloadShim();
  for (const void* block : blocks) EXPECT_TRUE(PinnedGlobalBlock(block));
  EXPECT_EQ(BytesAt(blocks[0], 64), first);
  EXPECT_EQ(BytesAt(blocks[1], 64), first);
  EXPECT_EQ(BytesAt(blocks[2], 64), second);
}

TEST_F(StreamShimTest, PassesAMemFlagOfTwoOnAndCopies) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  const std::vector<unsigned char> bytes = Pattern(32, 7);
  s.Create(2, bytes.data(), 0, 32, 0);
  ASSERT_EQ(s.CallCount(), 1u);
  const StandInCall call = s.Call(0);
  EXPECT_EQ(call.mem, 2);
  EXPECT_NE(call.file, bytes.data());
  EXPECT_EQ(Kept(call), bytes);
}

TEST_F(StreamShimTest, AnEmptyMemorySourceStillGetsABlockOfItsOwn) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());
  GuardedPages pages;

  s.Create(TRUE, pages.Inaccessible(), 0, 0, 0);

  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 1);
  ASSERT_EQ(s.CallCount(), 1u);
  const StandInCall call = s.Call(0);
  EXPECT_EQ(call.length, 0u);
  EXPECT_NE(call.file, nullptr);
  EXPECT_NE(call.file, pages.Inaccessible());
  EXPECT_TRUE(PinnedGlobalBlock(call.file));
}

// There is nothing to copy from a null pointer; the audio library gets it as it is and reports
// the error itself.
TEST_F(StreamShimTest, PassesANullMemorySourceOnUncopied) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(6);
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());
  const struct {
    BOOL mem;
    DWORD length;
  } cases[] = {{TRUE, 0}, {TRUE, 4096}, {2, 16}};

  for (const auto& c : cases) EXPECT_EQ(s.Create(c.mem, nullptr, 3, c.length, 0x4), 6u);

  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 0);
  ASSERT_EQ(s.CallCount(), std::size(cases));
  for (DWORD i = 0; i < std::size(cases); ++i) {
    const StandInCall call = s.Call(i);
    EXPECT_EQ(call.mem, cases[i].mem) << i;
    EXPECT_EQ(call.file, nullptr) << i;
    EXPECT_EQ(call.offset, 3u) << i;
    EXPECT_EQ(call.length, cases[i].length) << i;
    EXPECT_EQ(call.flags, 0x4u) << i;
  }
}

TEST_F(StreamShimTest, GivesZeroWithoutCallingWhenNoBlockCanBeHad) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(5);
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());
  const std::vector<unsigned char> bytes = Pattern(16, 8);

  GlobalMemoryWatch::failAlloc = true;
  EXPECT_EQ(s.Create(TRUE, bytes.data(), 0, 16, 0), 0u);
  EXPECT_EQ(s.Create(2, bytes.data(), 0, 0, 0), 0u);

  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 2);
  EXPECT_EQ(s.CallCount(), 0u);
}

TEST_F(StreamShimTest, WithoutAnAudioLibraryEveryCallGivesZeroAndTouchesNothing) {
  Scenario s(Folder(), nullptr);
  ASSERT_TRUE(s.loaded());
  GlobalMemoryWatch watch(s.shim());
  ASSERT_TRUE(watch.watching());
  GuardedPages pages;

  EXPECT_EQ(s.Create(FALSE, L"theme.mp3", 0, 0, 0), 0u);
  EXPECT_EQ(s.Create(TRUE, pages.Inaccessible(), 0, pages.page(), 0), 0u);
  EXPECT_EQ(s.Create(TRUE, pages.Inaccessible(), 0, 0, 0), 0u);
  EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 0);
}

TEST_F(StreamShimTest, AnAudioLibraryWithoutTheFunctionGivesZero) {
  Scenario s(Folder(), kStandInWithoutExport);
  ASSERT_TRUE(s.loaded());
  EXPECT_NE(s.AudioLibrary(), nullptr);
  {
    GlobalMemoryWatch watch(s.shim());
    ASSERT_TRUE(watch.watching());
    GuardedPages pages;

    EXPECT_EQ(s.Create(FALSE, L"theme.mp3", 0, 0, 0), 0u);
    EXPECT_EQ(s.Create(TRUE, pages.Inaccessible(), 0, pages.page(), 0), 0u);
    EXPECT_EQ(GlobalMemoryWatch::counts.allocs, 0);
  }

  s.UnloadShim();
  EXPECT_EQ(s.AudioLibrary(), nullptr);
}

TEST_F(StreamShimTest, LooksForTheAudioLibraryOnlyInItsOwnFolder) {
  // An audio library in the current folder, none beside the shim.
  const std::wstring current = Folder(L"current");
  CreateFolders(current);
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + kStandIn).c_str(),
                        (current + L"\\" + kAudioLibrary).c_str(), FALSE));
  std::wstring previous(32768, L'\0');
  previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
  ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
  {
    Scenario s(Folder(), nullptr);
    EXPECT_TRUE(s.loaded());
    EXPECT_EQ(GetModuleHandleW(kAudioLibrary), nullptr);
    if (s.loaded()) {
      EXPECT_EQ(s.Create(FALSE, L"theme.mp3", 0, 0, 0), 0u);
    }
  }
  // A search by name would have found it there.
  const HMODULE byName = LoadLibraryW(kAudioLibrary);
  EXPECT_NE(byName, nullptr);
  if (byName != nullptr) FreeLibrary(byName);
  SetCurrentDirectoryW(previous.c_str());
}

// A folder below `top` whose path is exactly `units` long, its last part long.
std::wstring FolderOfLength(const std::wstring& top, size_t units) {
  std::wstring path = top;
  while (path.size() + 1 + 60 < units) path += L"\\" + std::wstring(40, L'd');
  path += L"\\" + std::wstring(units - path.size() - 1, L'e');
  return path;
}

// The shim reads its own path into a buffer that the platform may fill to the brim. However
// long the folder, it must come back whole: folders that end on either side of the buffer
// sizes a reader would try (MAX_PATH units, doubled from there), up to what this Wine can load
// from. Its Linux paths end short of 4096 bytes, so longer folders cannot be tried here.
TEST_F(StreamShimTest, FindsTheAudioLibraryBesideItInFoldersOfAnyLength) {
  constexpr size_t kFolderUnits[] = {256, 259, 260, 519, 520, 1039, 1040, 2079, 2080, 3980};
  if (top_.size() + 40 > kFolderUnits[0]) GTEST_SKIP() << "the build folder is too deep for this check";
  for (size_t units : kFolderUnits) {
    SCOPED_TRACE(units);
    Scenario s(FolderOfLength(top_, units), kStandIn);
    ASSERT_TRUE(s.loaded());
    ASSERT_EQ(FolderOf(ModulePath(s.shim())).size(), units);
    EXPECT_NE(s.AudioLibrary(), nullptr);
    if (s.AudioLibrary() == nullptr) continue;
    s.SetResult(41);
    EXPECT_EQ(s.Create(FALSE, L"theme.mp3", 0, 0, 0), 41u);
  }
}

TEST_F(StreamShimTest, ConcurrentCallsAreIndependent) {
  Scenario s(Folder(), kStandIn);
  ASSERT_TRUE(s.loaded());
  s.SetResult(77);
  constexpr unsigned kThreads = 8;
  constexpr unsigned kCalls = 100;
  constexpr size_t kBytes = 48;
  std::atomic<int> wrongResults{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned i = 0; i < kCalls; ++i) {
        const DWORD flags = t << 16 | i;
        std::vector<unsigned char> bytes = Pattern(kBytes, flags * 13);
        if (s.Create(TRUE, bytes.data(), 0, kBytes, flags) != 77) ++wrongResults;
        std::memset(bytes.data(), 0, kBytes);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(wrongResults, 0);
  ASSERT_EQ(s.CallCount(), kThreads * kCalls);
  std::set<const void*> blocks;
  std::set<DWORD> flags;
  for (DWORD i = 0; i < kThreads * kCalls; ++i) {
    const StandInCall call = s.Call(i);
    EXPECT_EQ(Kept(call), Pattern(kBytes, call.flags * 13)) << "flags " << call.flags;
    EXPECT_EQ(BytesAt(call.file, kBytes), Pattern(kBytes, call.flags * 13));
    blocks.insert(call.file);
    flags.insert(call.flags);
  }
  EXPECT_EQ(blocks.size(), kThreads * kCalls);
  EXPECT_EQ(flags.size(), kThreads * kCalls);
}

}  // namespace
