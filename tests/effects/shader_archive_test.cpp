#include <gtest/gtest.h>

#include "effects/shaders/background_copy.h"
#include "effects/shaders/pattern_brush.h"
#include "player/all_classes.h"
#include "shader_fixtures.h"
#include "support/writing_stream.h"

namespace {

using namespace fx_fixtures;

class ShaderArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

template <class T>
std::unique_ptr<T> Read(const std::vector<uint8_t>& bytes) {
  return ReadWhole<T>(bytes, [](DS_IOF_Archive& a) { return IOF_Virtual_Reader::ReadByClassName(a); });
}

void ExpectFxTail(const DS_FX_Constructor& fx) {
  EXPECT_EQ(fx.speed.Value(), 70u);
  EXPECT_EQ(fx.maskMode.Value(), 2);
  EXPECT_EQ(fx.effectLink.Value(), (FileLinkKey{L"effect.fxo", 31}));
  EXPECT_EQ(fx.phase.Value(), 25u);
  EXPECT_EQ(fx.name, L"fx");
  EXPECT_EQ(fx.depth.Value(), 120);
}

TEST_F(ShaderArchiveTest, BothPatternTagsReadTheSameFields) {
  for (bool secondTag : {false, true}) {
    SCOPED_TRACE(secondTag);
    ArchiveWriter w;
    WritePatternBlock(w, secondTag);
    const auto brush = Read<DS_PatternBrush>(w.bytes());
    ASSERT_TRUE(brush);
    EXPECT_EQ(dynamic_cast<DS_PatternBrushC*>(brush.get()) != nullptr, secondTag);
    EXPECT_EQ(brush->patternLink.Value(), (FileLinkKey{L"tiles.dds", 44}));
    EXPECT_EQ(brush->flipY.Value(), 1);
    EXPECT_EQ(brush->flipX.Value(), 2);
    EXPECT_EQ(brush->angle.Value(), 30u);
    EXPECT_FLOAT_EQ(brush->patternScale.ScaledValue(), 2.0f);
    EXPECT_FLOAT_EQ(brush->offsetX.ScaledValue(), -0.25f);
    EXPECT_FLOAT_EQ(brush->offsetY.ScaledValue(), 0.4f);
    EXPECT_FLOAT_EQ(brush->speed.ScaledValue(), 70 * 0.02f) << "the brush's speed factor stays";
    ExpectFxTail(*brush);
    EXPECT_EQ(SavedBytes(*brush), w.bytes());
  }
}

TEST_F(ShaderArchiveTest, ANewPatternBrushPlaysByItsTimeline) {
  const DS_PatternBrush brush;
  EXPECT_EQ(brush.effectLink.Value(), (FileLinkKey{L"assetpak.dll", 78}));
  EXPECT_FLOAT_EQ(brush.speed.ScaledValue(), 1.0f);
  EXPECT_EQ(brush.timing.applyMode.Value(), 1);
  EXPECT_EQ(brush.timing.flags & 1, 1u);
  EXPECT_EQ(brush.category, 6u);
  EXPECT_EQ(DS_BackgroundCopy().effectLink.Value(), (FileLinkKey{L"assetpak.dll", 75}));
}

TEST_F(ShaderArchiveTest, TheCopyReadsBothVersions) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteCopyBlock(w, version);
    const auto copy = Read<DS_BackgroundCopy>(w.bytes());
    ASSERT_TRUE(copy);
    const MediaRectangle& a = copy->area;
    EXPECT_EQ(a.left.Value(), 1);
    EXPECT_EQ(a.right.Value(), 2);
    EXPECT_EQ(a.top.Value(), 3);
    EXPECT_EQ(a.bottom.Value(), 4);
    EXPECT_EQ(a.centreX.Value(), 16);
    EXPECT_EQ(a.centreY.Value(), -8);
    EXPECT_EQ(copy->wrapY.Value(), 0);
    EXPECT_EQ(copy->wrapX.Value(), 1);
    EXPECT_TRUE(IsEqualGUID(copy->sourceId.Value(), version >= 2 ? kSourceGuid : GUID{}));
    ExpectFxTail(*copy);
    if (version == 2) EXPECT_EQ(SavedBytes(*copy), w.bytes());
  }
}

TEST_F(ShaderArchiveTest, CutBlocksEndTheStreamQuietly) {
  ArchiveWriter pattern, patternC, copy;
  WritePatternBlock(pattern);
  WritePatternBlock(patternC, true);
  WriteCopyBlock(copy, 2);
  for (const ArchiveWriter* w : {&pattern, &patternC, &copy})
    ExpectCutsEndQuietly(w->bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
}

}  // namespace
