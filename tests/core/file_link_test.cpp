/*
 * Tests the name helpers and link types built on FileLinkKey, a name plus a 64-bit id: extension
 * and file-name extraction, SafeFileName's reduction of a stored name to a plain file name inside
 * one folder, the id each way of building a link assigns (a file's modification time, a module
 * resource number, or a running number for named stored resources), and reading and writing keys.
 * TempFile gives the path tests a real file whose write time they can set. FileLinkReadTest runs
 * under both source modes.
 */
#include "core/links/file_link.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "core/archive/records.h"
#include "core/links/image_file_link.h"
#include "core/text/file_names.h"
#include "core/text/guid_text.h"
#include "file_link_printing.h"
#include "param_spies.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using Log = std::vector<std::string>;
using Pair = std::pair<const wchar_t*, const wchar_t*>;

// The extension runs from the last point to the end, lower-cased and including the point; no point
// gives an empty extension.
TEST(FileLinkNamesTest, ExtensionIsTheLowerCasedTextFromTheLastPoint) {
  const Pair cases[] = {
      {L"C:\\Program Files\\ASSETPAK.DLL", L".dll"},
      {L"picture.Gif", L".gif"},
      {L"archive.tar.GZ", L".gz"},
      {L"assetpak", L""},
      {L"", L""},
      {L"C:\\my.folder\\file", L".folder\\file"},  // a point in a folder counts too
  };
  // The free function and the link's method must agree on every case.
  for (const auto& [name, extension] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    EXPECT_EQ(GetPathExtension(name), extension);
    EXPECT_EQ(DS_FileLink3(FileLinkKey{name, 0}).GetExtension(), extension);
  }
}

TEST(FileLinkNamesTest, FileNameOfABareNameIsTheNameItself) {
  const Pair cases[] = {
      {L"C:\\images\\fish.png", L"fish.png"},
      {L"images/fish.png", L"fish.png"},
      {L"fish.png", L"fish.png"},
      {L"C:\\images\\", L""},
  };
  // The file name follows the last backslash or slash, a trailing separator leaves it empty, and
  // GetPath returns the whole stored name.
  for (const auto& [name, file] : cases) {
    DS_FileLink3 link(FileLinkKey{name, 3});
    EXPECT_EQ(link.GetFileName(), file) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(link.GetPath(), name);
  }
  // An object file name is the given name with the object extension appended.
  EXPECT_EQ(MakeObjectFileName(L"Goldfish"), L"Goldfish.qxa_obj");
}

TEST(FileLinkNamesTest, SafeFileNameKeepsOnlyAPlainNameInsideTheFolder) {
  const Pair cases[] = {
      {L"C:\\music\\song.mp3", L"song.mp3"},
      {L"song.mp3", L"song.mp3"},
      {L"..\\..\\Windows\\evil.dll", L"evil.dll"},
      {L"a..b.wav", L"a..b.wav"},
      {L".hidden", L".hidden"},
      {L"song.mp3. . ", L"song.mp3"},  // Windows would drop the trailing points and spaces
      // Refused: nothing, or a name that leads out of the folder or off the file.
      {L"", L""},
      {L".", L""},
      {L"..", L""},
      {L"... ", L""},
      {L"C:\\music\\..", L""},
      {L"C:\\music\\", L""},
      {L"C:song.mp3", L""},
      {L"song.mp3:hidden", L""},
      // Device names, which open the device wherever they stand.
      {L"CON", L""},
      {L"prn.mp3", L""},
      {L"C:\\music\\Aux.wav", L""},
      {L"nul.tar.gz", L""},
      {L"NUL .mp3", L""},
      {L"com1", L""},
      {L"COM9.wav", L""},
      {L"lpt1.mp3", L""},
      {L"Lpt9", L""},
      {L"con. ", L""},
      {L"COM0.wav", L""},
      {L"LPT0", L""},
      {L"com\u00B2.mp3", L""},
      {L"CONOUT$.wav", L""},
      {L"clock$", L""},
      // A network or device path writes its plain name only.
      {L"\\\\server\\share\\song.mp3", L"song.mp3"},
      {L"\\\\?\\C:\\music\\song.mp3", L"song.mp3"},
      {L"\\\\.\\COM1", L""},
      // Names that only look like one.
      {L"COM10.wav", L"COM10.wav"},
      {L"LPT", L"LPT"},
      {L"console.mp3", L"console.mp3"},
      {L"nullify.wav", L"nullify.wav"},
      {L"my con.mp3", L"my con.mp3"},
  };
  // Each stored name must reduce to its plain name or, where refused, to an empty one.
  for (const auto& [stored, safe] : cases) {
    EXPECT_EQ(SafeFileName(stored), safe) << testing::PrintToString(std::wstring(stored));
  }
}

// A temporary file removed afterwards.
class TempFile {
 public:
  TempFile() {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // A unique number of 0 makes GetTempFileNameW create the file, so it exists when its time is
    // set.
    GetTempFileNameW(folder, L"lnk", 0, path);
    path_ = path;
  }
  ~TempFile() { DeleteFileW(path_.c_str()); }
  const std::wstring& path() const { return path_; }

  // Sets the last-write time to `seconds` since 1970 (UTC).
  bool SetModificationTime(int64_t seconds) {
    // Write-attribute access is all SetFileTime needs.
    HANDLE file = CreateFileW(path_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // FILETIME counts 100-nanosecond ticks from 1601; adding 11644473600 seconds moves 1970 onto
    // that base, so 1234567890 becomes 12879041490 seconds, or 128790414900000000 ticks.
    const uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    // The low and high 32 bits of the tick count.
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const BOOL set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set != FALSE;
  }

 private:
  std::wstring path_;
};

TEST(FileLinkTest, APathLinkCarriesTheFilesModificationTime) {
  TempFile file;
  ASSERT_TRUE(file.SetModificationTime(1234567890));
  const DS_FileLink3 link(file.path());
  EXPECT_EQ(link.Value().name, file.path());
  EXPECT_EQ(link.Value().id, 1234567890);
  EXPECT_EQ(DS_ImageFileLink(file.path()).Value().id, 1234567890);

  const std::wstring missing = file.path() + L".missing";
  EXPECT_EQ(DS_FileLink3(missing).Value(), (FileLinkKey{missing, 0}));
  // The same file through a namespace path is not looked at.
  const std::wstring refused = L"\\\\?\\" + file.path();
  EXPECT_EQ(DS_FileLink3(refused).Value(), (FileLinkKey{refused, 0}));
}

// A negative int resource number keeps its sign in the 64-bit id, so -1 stays -1.
TEST(FileLinkTest, AModuleLinkSignExtendsItsResourceNumber) {
  EXPECT_EQ(DS_FileLink3(5, L"assetpak.dll").Value(), (FileLinkKey{L"assetpak.dll", 5}));
  EXPECT_EQ(DS_FileLink3(-1, L"assetpak.dll").Value().id, -1);
  EXPECT_EQ(DS_HLSLEffectFile(306, L"assetpak.dll").Value().id, 306);
  EXPECT_EQ(DS_ImageFileLink(-2, L"assetpak.dll").Value().id, -2);
}

TEST(FileLinkTest, AStoredResourceLinksByModuleOrByNameAndARunningNumber) {
  // A module record: its module and its number, read as unsigned.
  const DS_MeshFile module(StoredResource(0xFFFFFFF0u, L"assetpak.dll"));
  // The module number is taken as unsigned, so 0xFFFFFFF0 becomes the positive id 4294967280.
  EXPECT_EQ(module.Value(), (FileLinkKey{L"assetpak.dll", 0xFFFFFFF0ll}));

  // Named records take successive running numbers; module records take none.
  const StoredResource named(L"C:\\images\\fish.png");
  const int64_t first = DS_FileLink3(named).Value().id;
  // Building a module link between named ones must not use up a running number, so second and
  // third follow first by 1 and 2.
  DS_FileLink3 moduleAgain(StoredResource(7, L"assetpak.dll"));
  const DS_FileLink3 second(named);
  const DS_FileLink3 third(named);
  EXPECT_EQ(second.Value(), (FileLinkKey{L"C:\\images\\fish.png", first + 1}));
  EXPECT_EQ(third.Value().id, first + 2);
  EXPECT_GE(first, 0);
}

class FileLinkReadTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(FileLinkReadTest);

// Two keys read in order straight into the links, with no notification to the spy.
TEST_P(FileLinkReadTest, ReadsTheKeyStraightIntoTheLink) {
  auto& a = Open(ArchiveWriter().WString(L"assetpak.dll").Int64(-0x123456789LL).WString(L"{GUID}").Int64(4));
  Log log;
  SpyControl spy("S", log);
  DS_HLSLEffectFile effect;
  effect.AddControl(&spy);
  ReadFileLink(a.archive(), effect);
  EXPECT_EQ(effect.Value(), (FileLinkKey{L"assetpak.dll", -0x123456789LL}));

  DS_ImageFileLink image;
  image.AddControl(&spy);
  ReadImageFileLink(a.archive(), image);
  EXPECT_EQ(image.Value(), (FileLinkKey{L"{GUID}", 4}));
  EXPECT_TRUE(log.empty());
  image.RemoveControl(&spy);
  effect.RemoveControl(&spy);

  // At the end, the key keeps what it held.
  ReadImageFileLink(a.archive(), image);
  // A read past the end of the data keeps the key the link already held.
  EXPECT_EQ(image.Value(), (FileLinkKey{L"{GUID}", 4}));
}

TEST(FileLinkWriteTest, WritesTheKeyInTheFormItIsRead) {
  ArchiveWriter out;
  DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
  WriteFileLinkKey(archive, FileLinkKey{L"assetpak.dll", -3});
  // A wide string followed by the id as a 64-bit int, the same form the reader takes.
  EXPECT_EQ(out.bytes(), ArchiveWriter().WString(L"assetpak.dll").Int64(-3).bytes());
}

// Each call gives a new name that parses as a GUID and prints back to the same text, with id 0 and
// a mirror equal to its value.
TEST(FileLinkTest, GuidNamedImageLinksAreFreshAndNameNoFile) {
  const DS_ImageFileLink first = MakeGuidNamedImageLink();
  const DS_ImageFileLink second = MakeGuidNamedImageLink();
  EXPECT_EQ(first.Value().id, 0);
  EXPECT_EQ(GuidToString(GuidFromString(first.Value().name)), first.Value().name);
  EXPECT_FALSE(IsEqualGUID(GuidFromString(first.Value().name), GUID{}));
  EXPECT_NE(first.Value().name, second.Value().name);
  EXPECT_EQ(first.UndoControl().Cached(), first.Value());
}

}  // namespace
