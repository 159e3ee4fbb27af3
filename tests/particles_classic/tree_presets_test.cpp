/*
 * Reads presets of versions 1 to 3 from file and memory sources. Version 2 adds float values and
 * version 3 adds parameters, on top of the root the preset carries. The tests also check that
 * saving reads back byte for byte and that Clone copies the numbers but shares the seed. A party
 * balloon must read and save its two light maps ahead of its leaf fields.
 */
#include "particles_classic/tree/tree_presets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/all_classes.h"
#include "tree_fixtures.h"

namespace {

using namespace tree_fixtures;

class TreePresetReadTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// A preset of `version`: number 7, values 1.5 and 2.5 from 2, parameters 11 and 12 from 3,
// over a version 4 root with one stem.
ArchiveWriter PresetBlock(int version) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSysPreset", version).UInt(7);
  // Each list is a count followed by its entries.
  if (version >= 2) w.Int(2).Float(1.5f).Float(2.5f);
  if (version >= 3) w.Int(2).UInt(11).UInt(12);
  // The preset fields come first, then a whole version 4 root block with one stem.
  return w.Bytes(RootBlock(4, {StemBlock(L"a")}).bytes());
}

// Unwraps the parameter pointers so lists compare by value.
std::vector<unsigned int> Values(const UIntParamVector& params) {
  std::vector<unsigned int> values;
  for (const auto& param : params) values.push_back(param->Value());
  return values;
}

TEST_P(TreePresetReadTest, PresetVersionsAddValuesThenParameters) {
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE(version);
    std::unique_ptr<DS_IOF_Item> item = ReadObject(PresetBlock(version), GetParam());
    auto* preset = dynamic_cast<QXI_PtclSysPreset*>(item.get());
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->presetNumber, 7u);
    EXPECT_EQ(preset->presetValues, version >= 2 ? std::vector<float>({1.5f, 2.5f}) : std::vector<float>());
    EXPECT_EQ(Values(preset->presetParameters),
              version >= 3 ? std::vector<unsigned int>({11, 12}) : std::vector<unsigned int>());
    EXPECT_EQ(preset->GetKind(), 3);
    // 150 comes from the version 4 root every preset block carries.
    EXPECT_EQ(preset->speed.Value(), 150u);
    ASSERT_EQ(preset->children.Value().size(), 1u);
    // Reading sets the child's parent link to the preset itself.
    EXPECT_EQ(preset->children.Value()[0]->parentLink, preset);
  }
}

TEST_P(TreePresetReadTest, APresetSavesAndClonesItsNumbers) {
  std::unique_ptr<DS_IOF_Item> item = ReadObject(PresetBlock(3), GetParam());
  auto* preset = dynamic_cast<QXI_PtclSysPreset*>(item.get());
  ASSERT_TRUE(preset);
  ArchiveWriter saved;
  saved.Bytes(SavedBytes(*preset));
  std::unique_ptr<DS_IOF_Item> again = ReadObject(saved, GetParam());
  ASSERT_TRUE(again);
  EXPECT_EQ(SavedBytes(*again), SavedBytes(*preset));

  std::unique_ptr<QXI_PSTree_Root> clone(preset->Clone());
  auto* copy = dynamic_cast<QXI_PtclSysPreset*>(clone.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->presetValues, preset->presetValues);
  EXPECT_EQ(Values(copy->presetParameters), Values(preset->presetParameters));
  // The clone gets its own parameter objects, not the source's.
  EXPECT_NE(copy->presetParameters[0].get(), preset->presetParameters[0].get());
  EXPECT_EQ(copy->seed.Get(), preset->seed.Get());
}

TEST_P(TreePresetReadTest, ABalloonReadsItsLightMapsAndNeverWantsTheBackground) {
  ArchiveWriter w;
  // Light maps 40 and 60, read as 0.4 and 0.6, followed by a version 5 leaf block.
  w.Block(L"QXI_PartyBalloon", 1).UInt(40).UInt(60).Bytes(LeafBlock(5).bytes());
  std::unique_ptr<QXI_PartyBalloon> balloon = ReadItem<QXI_PartyBalloon>(w, GetParam());
  ASSERT_TRUE(balloon);
  EXPECT_FLOAT_EQ(balloon->lightMap1.ScaledValue(), 0.4f);
  EXPECT_FLOAT_EQ(balloon->lightMap2.ScaledValue(), 0.6f);
  EXPECT_EQ(balloon->size.Value(), 24u);
  // Glow mode 2 is stored, but the balloon draws no glow.
  EXPECT_EQ(balloon->glowMode.Value(), 2);
  EXPECT_EQ(balloon->CountBackgroundUsers(), 0);
  ArchiveWriter saved;
  saved.Bytes(SavedBytes(*balloon));
  std::unique_ptr<QXI_PartyBalloon> again = ReadItem<QXI_PartyBalloon>(saved, GetParam());
  ASSERT_TRUE(again);
  EXPECT_EQ(SavedBytes(*again), SavedBytes(*balloon));
}

INSTANTIATE_TEST_SUITE_P(BothModes, TreePresetReadTest,
                         ::testing::Values(SourceMode::File, SourceMode::Memory), SourceModeName);

}  // namespace
