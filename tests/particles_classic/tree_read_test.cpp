/*
 * Reads stored particle trees from file and memory sources. RootBlock and StemBlock build archives
 * of a root, of versions 1 to 4, over stem a (holding b) and stem c. The tests check each
 * version's fields and defaults, the parent links and geometry depths rebuilt on read, and that
 * saving reads back byte for byte. They also check how reading copes with unknown classes, an
 * oversized child count, and nodes built in code rather than read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "particles_classic/tree/tree_trace.h"
#include "particles_nodes/geometry/follower_geometry.h"
#include "support/writing_stream.h"
#include "tree_fixtures.h"

namespace {

using namespace tree_fixtures;

class TreeReadTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// The stored tree: stem "a" over stem "b", and stem "c".
std::vector<ArchiveWriter> StoredChildren() { return {StemBlock(L"a", {StemBlock(L"b")}), StemBlock(L"c")}; }

// Checks the tree from StoredChildren: child order and names, a current child index of 1, a point
// geometry on a, parent links set on read, and depths of 0 for a and 1 for b.
void ExpectTree(const QXI_PSTree_Root& root) {
  const auto& children = root.children.Value();
  ASSERT_EQ(children.size(), 2u);
  const QXI_PSTree_Node& a = *children[0];
  EXPECT_EQ(a.name, L"a");
  EXPECT_EQ(children[1]->name, L"c");
  EXPECT_EQ(root.children.currentIndex.Value(), 1);
  ASSERT_TRUE(dynamic_cast<const QXI_PSGeometry_Point*>(a.geometry.Get()));
  EXPECT_EQ(a.geometry->Name, L"a geo");
  EXPECT_EQ(a.parentLink, &root);
  ASSERT_EQ(a.children.Value().size(), 1u);
  const QXI_PSTree_Node& b = *a.children.Value()[0];
  EXPECT_EQ(b.name, L"b");
  EXPECT_EQ(b.parentLink, &a);
  EXPECT_EQ(a.geometry->Depth, 0);
  EXPECT_EQ(b.geometry->Depth, 1);
}

TEST_P(TreeReadTest, RootVersionsKeepTheDefaultsOfWhatTheyDoNotStore) {
  struct Case {
    int version;
    int restart;
    float scale, opacity, speed;
  };
  // Version 1 keeps restartClears at 0, version 2 stores it as 1, version 3 adds scale and
  // transparency, and version 4 adds speed. Values a version does not store stay at 1.0.
  const Case cases[] = {
      {1, 0, 1.0f, 1.0f, 1.0f},
      {2, 1, 1.0f, 1.0f, 1.0f},
      {3, 1, 0.6f, 0.75f, 1.0f},
      {4, 1, 0.6f, 0.75f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::unique_ptr<DS_IOF_Item> item = ReadObject(RootBlock(c.version, StoredChildren()), GetParam());
    auto* root = dynamic_cast<QXI_PSTree_Root*>(item.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->effectFile.Value().name, L"tree.fxo");
    EXPECT_EQ(root->effectFile.Value().id, 77);
    EXPECT_EQ(root->position.Value(), D3DXVECTOR3(11, 12, 13));
    EXPECT_EQ(root->storedInteger, 14);
    EXPECT_EQ(root->restartClears.Value(), c.restart);
    EXPECT_FLOAT_EQ(root->scale.ScaledValue(), c.scale);
    EXPECT_FLOAT_EQ(root->transparency.ScaledValue(), c.opacity);
    EXPECT_FLOAT_EQ(root->speed.ScaledValue(), c.speed);
    EXPECT_EQ(root->name, L"tree");
    ExpectTree(*root);
  }
}

TEST_P(TreeReadTest, ARootReadsBackWhatItSaves) {
  std::unique_ptr<DS_IOF_Item> item = ReadObject(RootBlock(4, StoredChildren()), GetParam());
  ArchiveWriter saved;
  saved.Bytes(SavedBytes(*item));
  std::unique_ptr<DS_IOF_Item> again = ReadObject(saved, GetParam());
  auto* root = dynamic_cast<QXI_PSTree_Root*>(again.get());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->effectFile.Value().name, L"tree.fxo");
  EXPECT_EQ(root->position.Value(), D3DXVECTOR3(11, 12, 13));
  EXPECT_EQ(root->storedInteger, 14);
  EXPECT_EQ(root->restartClears.Value(), 1);
  // These are the raw values behind the scaled 0.6, 0.75 and 1.5 above.
  EXPECT_EQ(root->scale.Value(), 60u);
  EXPECT_EQ(root->transparency.Value(), 25u);
  EXPECT_EQ(root->speed.Value(), 150u);
  ExpectTree(*root);
  // Saving the re-read root must give the same bytes as saving the first.
  EXPECT_EQ(SavedBytes(*root), SavedBytes(*item));
}

TEST_P(TreeReadTest, UnreadableChildrenAndGeometriesAreSkipped) {
  // A child of an unknown class: the stream ends after the children read so far.
  {
    // Stem a is read, then the unknown child ends the reading. The stream is left at its end, so
    // even the sentinel written after the root has been passed.
    ArchiveWriter w = RootBlock(4, {StemBlock(L"a"), ArchiveWriter().Block(L"QXI_PSTree_Mystery", 1).Int(5)});
    w.Int(kSentinel);
    TestArchive a(w.bytes(), GetParam());
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    auto* root = dynamic_cast<QXI_PSTree_Root*>(item.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children.Value().size(), 1u);
    EXPECT_TRUE(a.archive()->Ended());
  }
  // A count far beyond what follows ends with the stream, at once.
  {
    ArchiveWriter w;
    w.Block(L"QXI_PSTree_Stem", 1).Block(L"QXI_PSTree_Node", 1).WString(L"x");
    w.Block(L"QXI_PSGeometry_Point", 1).Bytes(geometry_writer::GeometryBlock().bytes());
    // A child count of 0xFFFFFFFF with only one stem after it: reading keeps that stem, links it
    // to its parent and stops at the end of the stream.
    w.UInt(0xFFFFFFFF).Bytes(StemBlock(L"only").bytes());
    TestArchive a(w.bytes(), GetParam());
    std::unique_ptr<QXI_PSTree_Node> stem = QXI_IOF_Item::ReadByClassName<QXI_PSTree_Node>(a.archive());
    ASSERT_TRUE(stem);
    ASSERT_EQ(stem->children.Value().size(), 1u);
    EXPECT_EQ(stem->children.Value()[0]->parentLink, stem.get());
  }
  // A geometry of an unknown class leaves the plain one, which emits nothing.
  {
    ArchiveWriter w;
    w.Block(L"QXI_PSTree_Stem", 1).Block(L"QXI_PSTree_Node", 1).WString(L"x");
    // An unknown geometry class inside the stem.
    w.Block(L"QXI_PSGeometry_Mystery", 1).Int(0);
    TestArchive a(w.bytes(), GetParam());
    std::unique_ptr<QXI_PSTree_Node> stem = QXI_IOF_Item::ReadByClassName<QXI_PSTree_Node>(a.archive());
    ASSERT_TRUE(stem && stem->geometry);
    ParticleList out;
    // Even with a parent particle taken and a frame run, the fallback geometry adds no particles.
    stem->TakeParticle(DS_SafePtr<PtclSysParticle>(new PtclSysParticle()));
    stem->Update(0.1f, out);
    EXPECT_TRUE(stem->geometry->Particles.empty());
  }
}

TEST_P(TreeReadTest, NodesMadeWithoutAGeometryReadBackWhatTheySave) {
  // Built in code rather than read: a stem over a leaf and a trace, saved through the root.
  QXI_PSTree_Root root;
  auto* stem = new QXI_PSTree_Stem();
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(stem));
  stem->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(new QXI_PSTree_Leaf()));
  stem->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(new QXI_PSTree_Trace()));
  ArchiveWriter saved;
  saved.Bytes(SavedBytes(root));
  std::unique_ptr<DS_IOF_Item> item = ReadObject(saved, GetParam());
  auto* again = dynamic_cast<QXI_PSTree_Root*>(item.get());
  ASSERT_TRUE(again);
  ASSERT_EQ(again->children.Value().size(), 1u);
  EXPECT_EQ(again->children.Value()[0]->children.Value().size(), 2u);
  // The re-read tree must save the same bytes as the tree built in code.
  EXPECT_EQ(SavedBytes(*again), SavedBytes(root));
}

// Each TEST_P in the suite runs against both a file source and a memory source.
INSTANTIATE_TEST_SUITE_P(BothModes, TreeReadTest, ::testing::Values(SourceMode::File, SourceMode::Memory),
                         SourceModeName);

}  // namespace
