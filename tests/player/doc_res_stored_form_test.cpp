#include <d3dx9.h>
#include <gtest/gtest.h>

#include "core/links/file_link.h"
#include "core/text/guid_text.h"
#include "doc_res_test_support.h"
#include "player/document/doc_res_manager.h"
#include "support/writing_stream.h"

namespace {

const GUID kStoredGuid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

DS_FileLink3 Link(const std::wstring& name, int64_t id) { return DS_FileLink3(FileLinkKey{name, id}); }

D3DSURFACE_DESC Level0(IDirect3DTexture9* texture) {
  D3DSURFACE_DESC desc{};
  if (texture) texture->GetLevelDesc(0, &desc);
  return desc;
}

class DocResStoredFormTest : public DeviceBothModesTest {
 protected:
  // Every map of the stored form filled; `version` gives how many of them are written:
  // maps 1 and 2 always, then one more per version.
  static ArchiveWriter Document(int version) {
    ArchiveWriter w;
    // Map 1: an image of three frames of different sizes, and one of a single frame.
    w.Int(2);
    RecordListEntry(w, L"anim.dds", 1,
                    {{0, L"", L"f1.dds", SolidDds(1, 1, 0xFF0000FF)},
                     {0, L"", L"f2.dds", SolidDds(2, 2, 0xFF00FF00)},
                     {0, L"", L"f3.dds", SolidDds(4, 2, 0xFFFF0000)}});
    RecordListEntry(w, L"single.dds", 2, {{0, L"", L"s.dds", SolidDds(2, 1, 0xFF102030)}});
    // Map 2: delays for both; the single-frame image does not take its delay.
    w.Int(2);
    DelayEntry(w, L"anim.dds", 1, {0.1f, 0.2f, 0.3f});
    DelayEntry(w, L"single.dds", 2, {0.5f});
    if (version == 1) return w;
    // Map 3: a list for a key map 1 already filed (map 1 wins) and an effect's bytes.
    w.Int(2);
    RecordListEntry(w, L"anim.dds", 1, {{0, L"", L"other.dds", {1, 2, 3}}});
    RecordListEntry(w, L"glow.fx", 3, {{0, L"", L"glow.fx", {'F', 'X'}}});
    if (version == 2) return w;
    // Map 4: an image named by GUID.
    w.Int(1).Guid(kStoredGuid).WString(L"text").Bool(true).NamedBuffer(L"g.dds", SolidDds(2, 2, 0xFF445566));
    if (version == 3) return w;
    // Map 5: two frames stored for a link.
    w.Int(1).WString(L"frames.dds").Int64(4);
    FrameList(w, {{SolidDds(1, 1, 0xFFAAAAAA), 0.25f}, {SolidDds(1, 1, 0xFFBBBBBB), 0.75f}});
    return w;
  }
};

TEST_P(DocResStoredFormTest, EachVersionReadsAndFilesItsOwnMaps) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    DS_DocResManager document;
    TestArchive& in = Open(Document(version));
    document.Load(in.archive(), version);
    EXPECT_FALSE(in.stream().Ended());

    // Map 1 with map 2: three textures, the third frame's size, the stored delays.
    const LoadedImage& anim = document.GetImageTextures(Link(L"anim.dds", 1));
    ASSERT_EQ(anim.textures.size(), 3u);
    EXPECT_EQ(Level0(anim.textures[2].Get()).Width, 4u);
    EXPECT_EQ(anim.width, 4u);
    EXPECT_EQ(anim.height, 2u);
    EXPECT_FLOAT_EQ(anim.aspect, 0.5f);
    EXPECT_EQ(anim.delays, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    ASSERT_EQ(document.GetStoredResources(ResourceKey(L"anim.dds", 1)).size(), 3u);
    EXPECT_EQ(document.GetStoredResources(ResourceKey(L"anim.dds", 1))[0].Name(), L"f1.dds");

    const LoadedImage& single = document.GetImageTextures(Link(L"single.dds", 2));
    ASSERT_EQ(single.textures.size(), 1u);
    EXPECT_TRUE(single.textures[0]);
    EXPECT_TRUE(single.delays.empty());

    // Map 3.
    EXPECT_EQ(document.GetStoredResources(ResourceKey(L"glow.fx", 3)).size(), version >= 2 ? 1u : 0u);

    // Map 4: the GUID's texture, and its one frame under the GUID's text.
    EXPECT_EQ(static_cast<bool>(document.GetStoredTexture(kStoredGuid)), version >= 3);
    const TextureSet guidSet = document.GetTextureSet(Link(GuidToString(kStoredGuid), 0), D3DX_FILTER_NONE);
    EXPECT_EQ(guidSet.textures.size(), version >= 3 ? 1u : 0u);

    // Map 5: the frames become a set with their delays.
    const TextureSet frames = document.GetTextureSet(Link(L"frames.dds", 4), D3DX_FILTER_NONE);
    if (version >= 4) {
      ASSERT_EQ(frames.textures.size(), 2u);
      EXPECT_EQ(frames.delays, (std::vector<float>{0.25f, 0.75f}));
      EXPECT_EQ(ReadTexture(device(), frames.textures[1].Get()).At(0, 0), 0xFFBBBBBBu);
    } else {
      EXPECT_TRUE(frames.textures.empty());
    }
  }
}

TEST_P(DocResStoredFormTest, HugeCountsLoadTheWholeEntriesThatFollowAndStop) {
  // Map 1 claims 0xFFFFFFF0 entries; one whole entry follows, then the data ends.
  ArchiveWriter w;
  w.UInt(0xFFFFFFF0u);
  RecordListEntry(w, L"one.dds", 1, {{0, L"", L"one.dds", SolidDds(1, 1, 0xFF000000)}});
  DS_DocResManager document;
  TestArchive& in = Open(w);
  document.Load(in.archive(), 4);
  EXPECT_TRUE(in.stream().Ended());
  EXPECT_EQ(document.GetImageTextures(Link(L"one.dds", 1)).textures.size(), 1u);
}

TEST_P(DocResStoredFormTest, AFrameLongerThanTheDataEndsTheTablesWithTheWholeFrames) {
  // Map 5's second entry: its second frame claims more bytes than remain.
  ArchiveWriter w;
  w.Int(0).Int(0).Int(0).Int(0).Int(2);
  w.WString(L"whole.dds").Int64(1);
  FrameList(w, {{SolidDds(1, 1, 0xFF000000), 0.5f}});
  w.WString(L"cut.dds").Int64(2).Int(2);
  const std::vector<uint8_t> frame = SolidDds(1, 1, 0xFF000000);
  w.Long(1).Int(static_cast<int32_t>(frame.size())).Bytes(frame).Float(0.5f);
  w.Long(1).Int(0x7FFFFFF0).Raw("abc", 3);
  DS_DocResManager document;
  TestArchive& in = Open(w);
  document.Load(in.archive(), 4);
  EXPECT_TRUE(in.stream().Ended());
  EXPECT_EQ(document.GetTextureSet(Link(L"whole.dds", 1), D3DX_FILTER_NONE).textures.size(), 1u);
  EXPECT_EQ(document.GetTextureSet(Link(L"cut.dds", 2), D3DX_FILTER_NONE).textures.size(), 1u);
}

TEST_P(DocResStoredFormTest, StoredLinksAreSavedAsTheyAreReadBack) {
  // Read a version-4 document, record what its links need, save, and read the save again.
  DS_DocResManager document;
  TestArchive& in = Open(Document(4));
  document.Load(in.archive(), 4);
  document.StoreImageLink(Link(L"anim.dds", 1));  // no set made: records and delays
  document.GetTextureSet(Link(L"frames.dds", 4), D3DX_FILTER_NONE);
  document.StoreImageLink(Link(L"frames.dds", 4));  // a set: its delays and frames
  document.StoreFileLink(Link(L"glow.fx", 3));
  document.StoreFileLink(Link(L"", 9));  // no name: nothing
  const std::vector<uint8_t> saved = SavedBytes(document);
  EXPECT_EQ(SavedBytes(document),
            ArchiveWriter().Block(L"DS_DocResManager", 4).Int(0).Int(0).Int(0).Int(0).Int(0).bytes());

  ArchiveWriter body;
  body.Raw(saved.data() + ArchiveWriter().Block(L"DS_DocResManager", 4).size(),
           saved.size() - ArchiveWriter().Block(L"DS_DocResManager", 4).size());
  DS_DocResManager again;
  TestArchive& back = Open(body);
  again.Load(back.archive(), 4);
  EXPECT_EQ(back.buffer().Remaining(), 0u);
  const LoadedImage& anim = again.GetImageTextures(Link(L"anim.dds", 1));
  EXPECT_EQ(anim.textures.size(), 3u);
  EXPECT_EQ(anim.delays, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(again.GetStoredResources(ResourceKey(L"glow.fx", 3)).size(), 1u);
  const TextureSet frames = again.GetTextureSet(Link(L"frames.dds", 4), D3DX_FILTER_NONE);
  EXPECT_EQ(frames.textures.size(), 2u);
  EXPECT_EQ(frames.delays, (std::vector<float>{0.25f, 0.75f}));
}

TEST_P(DocResStoredFormTest, AnImageFiledUnderAGuidIsSavedInTheGuidTable) {
  const std::vector<uint8_t> image = SolidDds(2, 2, 0xFF102030);
  const GUID missing = {0xD00D, 1, 1, {0, 0, 0, 0, 0, 0, 0, 1}};
  DS_DocResManager document;
  document.FileGuidImage(kStoredGuid, image.data(), static_cast<uint32_t>(image.size()));
  EXPECT_TRUE(document.GetStoredTexture(kStoredGuid));
  document.StoreGuidImage(kStoredGuid, L"bump", true);
  document.StoreGuidImage(missing, L"none", true);  // nothing filed: nothing recorded
  EXPECT_EQ(SavedBytes(document), ArchiveWriter()
                                      .Block(L"DS_DocResManager", 4)
                                      .Int(0)
                                      .Int(0)
                                      .Int(0)
                                      .Int(1)
                                      .Guid(kStoredGuid)
                                      .WString(L"bump")
                                      .Bool(true)
                                      .NamedBuffer(L"", image)
                                      .Int(0)
                                      .bytes());
}

TEST(ResourceKeyTest, NamesOrderFirstThenIdsAsSignedNumbers) {
  EXPECT_TRUE(ResourceKey(L"a", -1) < ResourceKey(L"a", 0));
  EXPECT_TRUE(ResourceKey(L"a", 0x7FFFFFFFFFFFFFFF) < ResourceKey(L"ab", -5));
  EXPECT_TRUE(ResourceKey(L"Z", 0) < ResourceKey(L"a", 0));
  EXPECT_FALSE(ResourceKey(L"a", 1) < ResourceKey(L"a", 1));
}

INSTANTIATE_BOTH_MODES(DocResStoredFormTest);

}  // namespace
