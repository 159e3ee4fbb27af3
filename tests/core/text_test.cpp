#include <gtest/gtest.h>
#include <objbase.h>

#include <stdexcept>

#include "core/text/file_names.h"
#include "core/text/guid_text.h"
#include "core/text/utf8.h"

namespace {

const GUID kSample = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};

TEST(GuidTextTest, WritesTheBracedUpperCaseForm) {
  EXPECT_EQ(GuidToString(kSample), L"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(GuidToString(GUID{}), L"{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTextTest, MatchesThePlatformConversion) {
  GUID fresh;
  ASSERT_EQ(CoCreateGuid(&fresh), S_OK);
  wchar_t platform[39];
  ASSERT_EQ(StringFromGUID2(fresh, platform, 39), 39);
  EXPECT_EQ(GuidToString(fresh), platform);
  EXPECT_TRUE(IsEqualGUID(GuidFromString(platform), fresh));
}

TEST(GuidTextTest, ParsesOnlyTheBracedForm) {
  EXPECT_TRUE(IsEqualGUID(GuidFromString(L"{0123abcd-4567-89ef-fedc-ba9876543210}"), kSample));
  const wchar_t* refused[] = {
      L"",
      L"0123ABCD-4567-89EF-FEDC-BA9876543210",     // no braces
      L"{0123ABCD-4567-89EF-FEDC-BA9876543210",    // one brace
      L"{0123ABCD-4567-89EF-FEDC-BA9876543210} ",  // trailing text
      L"{0123ABCD-4567-89EF-FEDCBA9876543210X}",   // dash moved
      L"{0123ABCG-4567-89EF-FEDC-BA9876543210}",   // not hex
      L"{0123ABCD-45x7-89EF-FEDC-BA9876543210}",   // not hex in the second group
      L"{0123ABCD-4567-89EF-FEDC-BA987654321g}",   // not hex in the last digit
      L"{+123ABCD-4567-89EF-FEDC-BA9876543210}",   // sign
      L"Scripting.FileSystemObject",               // a ProgID is never looked up
  };
  for (const wchar_t* text : refused) {
    EXPECT_TRUE(IsEqualGUID(GuidFromString(text), GUID{})) << testing::PrintToString(std::wstring(text));
  }
}

TEST(GuidTextTest, OrderComparesBytesInMemoryOrder) {
  GUID a{}, b{};
  // Data1 is little-endian: its lowest byte comes first in memory and decides.
  a.Data1 = 0x01000000;
  b.Data1 = 0x00000002;
  EXPECT_TRUE(GuidLess()(a, b));
  EXPECT_FALSE(GuidLess()(b, a));
  // Bytes compare unsigned.
  GUID c{}, d{};
  c.Data4[7] = 0x7F;
  d.Data4[7] = 0x80;
  EXPECT_TRUE(GuidLess()(c, d));
  EXPECT_FALSE(GuidLess()(c, c));
}

TEST(Utf8ToWideTest, ConvertsToUtf16) {
  EXPECT_EQ(Utf8ToWide("QXI_VGraph_Const"), L"QXI_VGraph_Const");
  EXPECT_EQ(Utf8ToWide("\xC3\xA9\xE2\x82\xAC"), L"\u00E9\u20AC");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(L"\xD83D\xDE00"));  // a surrogate pair
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_THROW(Utf8ToWide("a\x80"), std::range_error);
  EXPECT_THROW(Utf8ToWide("\xFF"), std::range_error);
}

TEST(FileNamePartTest, TakesTheTextAfterTheLastSeparator) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\sounds\\clip.mp3", L"clip.mp3"},
      {L"sounds/clip.mp3", L"clip.mp3"},
      {L"a\\b/c.wav", L"c.wav"},
      {L"clip.mp3", L"clip.mp3"},
      {L"folder\\", L""},
      {L"", L""},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(FileNamePart(path), name) << testing::PrintToString(std::wstring(path));
}

TEST(SafeProjectPathTest, OnlyRelativeNamesAndDriveLetterPathsPass) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"assetpak.dll", true},
      {L"images\\a.dds", true},
      {L"..\\images/a.dds", true},
      {L"C:\\images\\a.dds", true},
      {L"z:/images/a.dds", true},
      {L"C:\\com10.wav", true},
      {L"C:\\console\\nullify.wav", true},
      {L"C:\\music\\COM.wav", true},
      {L"C:\\music\\LPT", true},
      {L"my con.mp3", true},
      // Network shares, with either slash, and the namespaces that reach them or devices.
      {L"\\\\server\\share\\assetpak.dll", false},
      {L"//server/share/a.dds", false},
      {L"\\/server/a.dds", false},
      {L"/\\server\\a.dds", false},
      {L"\\\\?\\UNC\\server\\share\\a.dll", false},
      {L"\\\\?\\C:\\images\\a.dds", false},
      {L"\\\\.\\pipe\\x", false},
      {L"\\\\.\\C:\\images\\a.dds", false},
      {L"\\??\\UNC\\host\\share\\x", false},
      {L"\\??\\C:\\images\\a.dds", false},
      {L"/??/C:/images/a.dds", false},
      {L"\\??\\GLOBALROOT\\Device\\Null", false},
      {L"images\\GlobalRoot\\Device\\Null", false},
      {L"\\images\\a.dds", false},  // the root of whatever drive is current
      // Colons other than the drive's: alternate data streams and drive-relative paths.
      {L"C:\\images\\a.dds:hidden", false},
      {L"a.dds::$DATA", false},
      {L"C:a.dds", false},
      {L"C:", false},
      {L"1:\\a.dds", false},
      // Device names in any component, any case, with any extension or trailing spaces.
      {L"NUL", false},
      {L"C:\\music\\nul.mp3", false},
      {L"C:\\music\\NUL\\song.mp3", false},
      {L"con", false},
      {L"Prn.txt", false},
      {L"aux.tar.gz", false},
      {L"CONIN$", false},
      {L"conout$.wav", false},
      {L"CLOCK$", false},
      {L"COM0", false},
      {L"com9.mp3", false},
      {L"LPT0.wav", false},
      {L"lpt5", false},
      {L"COM\u00B9.mp3", false},
      {L"lpt\u00B2", false},
      {L"COM\u00B3\\x.wav", false},
      {L"NUL .mp3", false},
      {L"", false},
  };
  for (const auto& [path, safe] : cases)
    EXPECT_EQ(IsSafeProjectPath(path), safe) << testing::PrintToString(std::wstring(path));
}

}  // namespace
