/*
 * Tests the texture source classes and the parameter that holds one. ArchiveWriter builds the
 * bytes each class reads: first the subclass block with its own fields, then the shared
 * QXI_TextureSRC block with the linked-file record. Reading by class name, saving and cloning can
 * then be checked against the exact input. A second fixture loads a document whose three links
 * carry stored DDS frames and makes it current. It then checks that a parameter turns those links
 * into texture sets and animates them by its speed and direction.
 */
#include "player/textures/texture_source.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "core/registry/registry.h"
#include "doc_res_test_support.h"
#include "player/document/doc_res_manager.h"
#include "player/registration.h"
#include "player/textures/alerter_texture_src.h"
#include "support/writing_stream.h"

namespace {

struct LinkBytes {
  std::wstring name;
  int64_t id;
};

// The linked-file record as the current version stores it.
ArchiveWriter& LinkRecord(ArchiveWriter& w, const std::vector<LinkBytes>& links, int32_t integer) {
  w.WString(L"record").Int(static_cast<int32_t>(links.size()));
  for (const LinkBytes& link : links) w.WString(link.name).Int64(link.id);
  // The fields after the links are fixed except the last, which is the caller's integer; the
  // speed-cap test passes 0 there so the speed value is used unscaled.
  return w.UInt(5)
      .UInt(4)
      .UInt(2)
      .WString(L"first.dds")
      .Int64(1)
      .Bool(false)
      .Float(1.5f)
      .Float(-2.0f)
      .Float(3.0f)
      .Long(integer);
}

// A whole source block: the class block with `own` fields, then the base block.
ArchiveWriter SourceBlock(const std::wstring& tag, const std::function<void(ArchiveWriter&)>& own,
                          const std::vector<LinkBytes>& links, int32_t integer = 1) {
  ArchiveWriter w;
  // The derived class's fields come first and the base block follows, so a reader must take them
  // in that order.
  w.Block(tag, 1);
  own(w);
  w.Block(L"QXI_TextureSRC", 1);
  LinkRecord(w, links, integer);
  return w;
}

const std::vector<LinkBytes> kThreeLinks = {{L"a.dds", 1}, {L"b.dds", 2}, {L"c.dds", 3}};

class TextureSourceReadTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterPlayerClasses(); }
};

TEST_P(TextureSourceReadTest, EveryClassReadsSavesAndClonesItself) {
  struct Case {
    std::wstring tag;
    std::function<void(ArchiveWriter&)> own;
    const std::type_info& type;
  };
  const Case cases[] = {
      {L"QXI_ResIDTex", [](ArchiveWriter&) {}, typeid(QXI_ResIDTex)},
      {L"QXI_ImgFileTex", [](ArchiveWriter&) {}, typeid(QXI_ImgFileTex)},
      {L"QXI_SoftCircleTex", [](ArchiveWriter& w) { w.UInt(10).UInt(20).Int(-3); },
       typeid(QXI_SoftCircleTex)},
      {L"QXI_TextTexure",
       [](ArchiveWriter& w) {
         w.WString(L"Hello").WString(L"Verdana").Int(24).UInt(400).Int(1);
         w.Int(7).Int(0x00112233).UInt(5).UInt(6);
       },
       typeid(QXI_TextTexure)},
      {L"QXI_PolygonTex", [](ArchiveWriter& w) { w.UInt(1).UInt(2).UInt(3).Int(-4).Int(5); },
       typeid(QXI_PolygonTex)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tag));
    const ArchiveWriter bytes = SourceBlock(c.tag, c.own, kThreeLinks);
    // Open gives the archive in the mode chosen by the test parameter, so each case runs over both
    // modes.
    TestArchive& in = Open(bytes);
    const std::unique_ptr<QXI_TextureSRC> source = QXI_TextureSRC::ReadByClassName(in.archive());
    ASSERT_TRUE(source);
    // The stream must not have ended and no bytes may remain, meaning the reader consumed exactly
    // the block, neither short of it nor past it.
    EXPECT_FALSE(in.stream().Ended());
    EXPECT_EQ(in.buffer().Remaining(), 0u);
    EXPECT_EQ(typeid(*source), c.type);
    ASSERT_EQ(source->imageLinks.size(), 3u);
    EXPECT_EQ(source->imageLinks[2].Value().name, L"c.dds");
    // Columns 4, rows 2 and the y of -2.0 all come from the fixed fields LinkRecord writes after
    // the links.
    EXPECT_EQ(source->AtlasColumns(), 4u);
    EXPECT_EQ(source->AtlasRows(), 2u);
    EXPECT_EQ(source->AtlasMode(), 1);
    EXPECT_EQ(source->Position().Value().y, -2.0f);
    // Saving must reproduce the input byte for byte, and so must the clone's save, which shows the
    // clone copied every field and kept its dynamic type.
    EXPECT_EQ(SavedBytes(*source), bytes.bytes());

    const std::unique_ptr<QXI_TextureSRC> clone = source->Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), source.get());
    EXPECT_EQ(typeid(*clone), c.type);
    EXPECT_EQ(SavedBytes(*clone), bytes.bytes());
  }
}

TEST_P(TextureSourceReadTest, AnUnknownTagGivesNoSourceAndEndsTheStream) {
  TestArchive& in = Open(SourceBlock(
      L"QXI_NoSuchTex", [](ArchiveWriter&) {}, kThreeLinks));
  EXPECT_FALSE(QXI_TextureSRC::ReadByClassName(in.archive()));
  // An unknown tag yields null and leaves the stream marked as ended rather than skipping the
  // block.
  EXPECT_TRUE(in.stream().Ended());
}

TEST_P(TextureSourceReadTest, TheParameterReadsItsSourceSpeedAndDirection) {
  ArchiveWriter w = SourceBlock(
      L"QXI_ResIDTex", [](ArchiveWriter&) {}, kThreeLinks);
  // The parameter reads a whole source block, then its speed value and its reverse flag.
  w.UInt(50).Int(1);
  QXI_AlerterTextureSRC param;
  param.Load(Open(w).archive());
  ASSERT_TRUE(param.Value());
  EXPECT_EQ(param.Value()->imageLinks.size(), 3u);
  EXPECT_EQ(param.frameSpeed.Value(), 50u);
  // With the trailing integer at 1, the speed value 50 reads as 0.5, a hundredth of the value.
  EXPECT_FLOAT_EQ(param.frameSpeed.ScaledValue(), 0.5f);
  EXPECT_EQ(param.reverse.Value(), 1);
}

INSTANTIATE_BOTH_MODES(TextureSourceReadTest);

// ---- Loaded sets and their animation ----------------------------------------------------

class TextureSourceSetsTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    RegisterPlayerClasses();
    document_ = std::make_unique<DS_DocResManager>();
    // Parameters look up their links in the current document; once it is reset, LoadTextures
    // yields no sets.
    DS_DocResManager::MakeCurrent(document_.get());
    // Stored frames: "a.dds" three (red, green, blue), "b.dds" and "c.dds" one each.
    ArchiveWriter w;
    // The document header is four zero ints followed by the link count 3; each link is then
    // written as name, id and its frame list with 0.1 s delays.
    w.Int(0).Int(0).Int(0).Int(0).Int(3);
    w.WString(L"a.dds").Int64(1);
    FrameList(w,
              {{SolidDds(1, 1, kRed), 0.1f}, {SolidDds(1, 1, kGreen), 0.1f}, {SolidDds(1, 1, kBlue), 0.1f}});
    w.WString(L"b.dds").Int64(2);
    FrameList(w, {{SolidDds(1, 1, kWhite), 0.1f}});
    w.WString(L"c.dds").Int64(3);
    FrameList(w, {{SolidDds(1, 1, kGrey), 0.1f}});
    TestArchive in(w.bytes(), SourceMode::Memory);
    document_->Load(in.archive(), 4);
  }
  void TearDown() override {
    document_.reset();
    DeviceFixture::TearDown();
  }

  // A parameter holding a source of the three links, speed value `speed`, `reverse`.
  static std::unique_ptr<QXI_AlerterTextureSRC> Param(uint32_t speed, int32_t reverse, int32_t integer = 1) {
    ArchiveWriter w = SourceBlock(
        L"QXI_ImgFileTex", [](ArchiveWriter&) {}, kThreeLinks, integer);
    w.UInt(speed).Int(reverse);
    TestArchive in(w.bytes(), SourceMode::Memory);
    auto param = std::make_unique<QXI_AlerterTextureSRC>();
    param->Load(in.archive());
    return param;
  }

  uint32_t Colour(const TextureSet& set) {
    const Pixels pixels = ReadTexture(device(), set.CurrentTexture());
    // Reads the first pixel of the current frame, or 0 when the set has no texture.
    return pixels.values.empty() ? 0 : pixels.At(0, 0);
  }

  static constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                            kGrey = 0xFF808080;
  std::unique_ptr<DS_DocResManager> document_;
};

TEST_F(TextureSourceSetsTest, ThreeLinksGiveThreeSetsInLinkOrder) {
  const auto param = Param(100, 0);
  ASSERT_TRUE(param->LoadTextures(D3DX_FILTER_NONE));
  ASSERT_EQ(param->textureSets.size(), 3u);
  EXPECT_EQ(param->textureSets[0].textures.size(), 3u);
  EXPECT_EQ(Colour(param->GetTextureSet(0)), kRed);
  EXPECT_EQ(Colour(param->GetTextureSet(1)), kWhite);
  EXPECT_EQ(Colour(param->GetTextureSet(2)), kGrey);

  // Past the sets: an empty set.
  const TextureSet none = param->GetTextureSet(3);
  EXPECT_EQ(none.CurrentTexture(), nullptr);
  EXPECT_EQ(none.uScale, 1.0f);
  EXPECT_EQ(none.vScale, 1.0f);
  EXPECT_EQ(none.aspect, 1.0f);
}

TEST_F(TextureSourceSetsTest, AStepIsCappedAtAFifthOfASecondTimesTheSpeed) {
  struct Case {
    uint32_t speed;
    int32_t integer;  // 0: the speed value is the speed itself
    float step;
    float advanced;
  };
  // A step advances by min(step, 0.2) times the speed. Speed 100 scaled to 1 gives 0.2 from a
  // one-second step, and 50 gives 0.1. A 0.1 s step at 50 gives 0.05, and 2 unscaled gives 0.2 x 2
  // = 0.4.
  const Case cases[] = {{100, 1, 1.0f, 0.2f}, {50, 1, 1.0f, 0.1f}, {50, 1, 0.1f, 0.05f}, {2, 0, 1.0f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.integer << " " << c.step);
    const auto param = Param(c.speed, 0, c.integer);
    param->LoadTextures(D3DX_FILTER_NONE);
    param->Advance(c.step);
    EXPECT_FLOAT_EQ(param->frameSpeed.clockTime, c.advanced);
  }
}

TEST_F(TextureSourceSetsTest, ReverseRunsTheFramesBackwards) {
  struct Case {
    int32_t reverse;
    std::vector<uint32_t> colours;  // after each step of 0.15 s
  };
  // Each 0.15 s step passes a frame's 0.1 s delay once, so the first set moves one frame per step:
  // red, green, blue, red forwards, and red, blue, green, red in reverse.
  const Case cases[] = {{0, {kGreen, kBlue, kRed}}, {1, {kBlue, kGreen, kRed}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverse);
    const auto param = Param(100, c.reverse);
    param->LoadTextures(D3DX_FILTER_NONE);
    EXPECT_EQ(Colour(param->textureSets[0]), kRed);
    for (uint32_t expected : c.colours) {
      param->Advance(0.15f);
      EXPECT_EQ(Colour(param->textureSets[0]), expected);
    }
  }
}

TEST_F(TextureSourceSetsTest, WithoutADocumentOrASourceNothingIsLoaded) {
  QXI_AlerterTextureSRC empty;
  EXPECT_TRUE(empty.LoadTextures(D3DX_FILTER_NONE));
  EXPECT_TRUE(empty.textureSets.empty());

  const auto param = Param(100, 0);
  param->LoadTextures(D3DX_FILTER_NONE);
  document_.reset();
  // With the document gone, LoadTextures still returns true but drops the sets it had loaded.
  EXPECT_TRUE(param->LoadTextures(D3DX_FILTER_NONE));
  EXPECT_TRUE(param->textureSets.empty());
}

TEST_F(TextureSourceSetsTest, AModuleSourceReplacesTheValue) {
  QXI_AlerterTextureSRC param;
  DS_NamedFileLinkData record({DS_ImageFileLink(7, L"assetpak.dll")});
  // SetResIDTex replaces any source with a QXI_ResIDTex built from the record's links, here
  // carrying id 7.
  param.SetResIDTex(record);
  ASSERT_TRUE(param.Value());
  EXPECT_EQ(typeid(*param.Value()), typeid(QXI_ResIDTex));
  EXPECT_EQ(param.Value()->imageLinks[0].Value().id, 7);
}

}  // namespace
