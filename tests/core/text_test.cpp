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

TEST(FileNamePartTest, NetworkAndDevicePathsAreTold) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"\\\\server\\share\\assetpak.dll", true},
      {L"\\\\?\\UNC\\server\\share\\a.dll", true},
      {L"\\\\.\\pipe\\x", true},
      {L"//server/share/a.dds", true},
      {L"\\/server/a.dds", true},
      {L"C:\\images\\a.dds", false},
      {L"\\images\\a.dds", false},
      {L"assetpak.dll", false},
      {L"", false},
  };
  for (const auto& [path, remote] : cases)
    EXPECT_EQ(IsNetworkOrDevicePath(path), remote) << testing::PrintToString(std::wstring(path));
}

}  // namespace
