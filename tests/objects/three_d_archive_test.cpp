/*
 * Checks how the 3D object constructors read their archive blocks: butterfly, clock and falling
 * leaves. Each block is written by hand in read order. Butterflies and clocks share a trailing
 * mesh-object block, which ends in a view block; MeshObjectValues and SpriteValues give the values
 * both to write and to expect. Further cases check the module links and sizes of new objects, and
 * that huge counts are capped while the next object in the stream still reads.
 */
#include <gtest/gtest.h>

#include <memory>

#include "objects/three_d/butterfly.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/falling_leaves.h"
#include "sprite_fixtures.h"
#include "support/gfx/x_mesh.h"
#include "support/test_archive.h"

namespace {

using namespace sprite_fixtures;

using ThreeDArchiveTest = SceneTest;

// Defaults shared by the writer and the checker, so a test that writes them can expect them
// unchanged.
struct MeshObjectValues {
  uint32_t count = 3;
  uint32_t size = 70;
  FileLinkKey texture{L"wing.dds", 31};
  FileLinkKey model{L"wing.x", 32};
};

// A link is its wide name followed by a 64-bit id.
void WriteLink(ArchiveWriter& w, const FileLinkKey& key) { w.WString(key.name).Int64(key.id); }

void WriteMeshObjectBlock(ArchiveWriter& w, const MeshObjectValues& v = {}) {
  w.Block(L"DS_3D_Obj_Ctrl", 1).UInt(v.count).UInt(v.size);
  WriteLink(w, v.texture);
  WriteLink(w, v.model);
  // The mesh-object block ends in a view block of version 2, whose fields are checked against
  // SpriteValues.
  WriteViewBlock(w, 2);
}

void ExpectMeshObjectFields(const DS_3D_Obj_Ctrl& o, const MeshObjectValues& v = {}) {
  const SpriteValues s;
  EXPECT_EQ(o.count.Value(), v.count);
  EXPECT_EQ(o.size.Value(), v.size);
  EXPECT_EQ(o.texture.Value(), v.texture);
  EXPECT_EQ(o.model.Value(), v.model);
  EXPECT_EQ(o.viewLeft, s.fractions[0]);
  EXPECT_EQ(o.viewBottom, s.fractions[3]);
  EXPECT_EQ(o.viewFlag, s.viewFlag);
  EXPECT_EQ(o.frameSpeed.Value(), s.viewFrameSpeed);
  EXPECT_EQ(o.name, s.name);
}

// `count` lets the capping test write an oversized count into an otherwise valid block.
std::vector<uint8_t> ButterflyBytes(int version, uint32_t count = 3) {
  ArchiveWriter w;
  w.Block(L"DS_ButterflyConstructor", version);
  WriteLink(w, {L"body.dds", 41});
  WriteLink(w, {L"body.x", 42});
  w.UInt(37).UInt(63);
  // The wing scale exists only from version 2; version 1 reads back 1.0.
  if (version > 1) w.Float(2.5f);
  MeshObjectValues v;
  v.count = count;
  WriteMeshObjectBlock(w, v);
  return w.bytes();
}

TEST_F(ThreeDArchiveTest, ButterfliesReadTheirBodyAndFromVersion2TheWingScale) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    const auto b = ReadWhole<DS_ButterflyConstructor>(ButterflyBytes(version));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bodyTexture.Value(), (FileLinkKey{L"body.dds", 41}));
    EXPECT_EQ(b->bodyModel.Value(), (FileLinkKey{L"body.x", 42}));
    EXPECT_EQ(b->firstPercentage.Value(), 37u);
    EXPECT_EQ(b->secondPercentage.Value(), 63u);
    EXPECT_EQ(b->wingScale, version > 1 ? 2.5f : 1.0f);
    ExpectMeshObjectFields(*b);
  }
}

TEST_F(ThreeDArchiveTest, ClocksReadTheirHandRectangleAndHandsTexture) {
  ArchiveWriter w;
  w.Block(L"DS_ClockConstructor", 1);
  // In read order: left, right, top, bottom, centre x, centre y.
  for (int32_t value : {11, 171, 7, 29, 91, 18}) w.Long(value);
  WriteLink(w, {L"hands.dds", 51});
  WriteMeshObjectBlock(w);
  const auto c = ReadWhole<DS_ClockConstructor>(w.bytes());
  ASSERT_TRUE(c);
  const MediaRectangle& r = c->handRect;
  EXPECT_EQ(r.left.Value(), 11);
  EXPECT_EQ(r.right.Value(), 171);
  EXPECT_EQ(r.top.Value(), 7);
  EXPECT_EQ(r.bottom.Value(), 29);
  EXPECT_EQ(r.centreX.Value(), 91);
  EXPECT_EQ(r.centreY.Value(), 18);
  EXPECT_EQ(c->handsTexture.Value(), (FileLinkKey{L"hands.dds", 51}));
  ExpectMeshObjectFields(*c);
}

std::vector<uint8_t> LeavesBytes(uint32_t count, uint32_t wind) {
  ArchiveWriter w;
  w.Block(L"DS_3D_in_2D_array_Constructor", 1).WString(L"maple").UInt(count);
  // Both resources are embedded; the test checks only their names and byte counts.
  w.StoredResource(0, L"", L"leaf.x", MeshBytes(FlatSquareX(1, "xy")));
  w.StoredResource(0, L"", L"leaf.dds", {1, 2, 3});
  // The wind angle is last; 270 gives a downward `along` and a rightward `across`.
  w.UInt(12).UInt(40).UInt(6).UInt(8).UInt(90).UInt(wind);
  WriteSceneObjectBlock(w);
  return w.bytes();
}

TEST_F(ThreeDArchiveTest, LeavesReadTheirStoredMeshTextureAndLeafValues) {
  const auto l = ReadWhole<DS_3D_in_2D_array_Constructor>(LeavesBytes(9, 270));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->modelName, L"maple");
  EXPECT_EQ(l->leafCount.Value(), 9u);
  EXPECT_EQ(l->meshData.Name(), L"leaf.x");
  EXPECT_EQ(l->meshData.Size(), MeshBytes(FlatSquareX(1, "xy")).size());
  EXPECT_EQ(l->textureData.Name(), L"leaf.dds");
  EXPECT_EQ(l->textureData.Size(), 3u);
  const LeafParams& p = l->leafParams;
  EXPECT_EQ(p.leafSize, 12u);
  EXPECT_EQ(p.fallSpeed, 40u);
  EXPECT_EQ(p.gust, 6u);
  EXPECT_EQ(p.gustRate, 8u);
  EXPECT_EQ(p.spin, 90u);
  EXPECT_EQ(p.windAngle, 270);
  // The wind blows down the scene; the sideways direction is right.
  EXPECT_NEAR(p.along.x, 0, 1e-6f);
  EXPECT_NEAR(p.along.y, 1, 1e-6f);
  EXPECT_NEAR(p.across.x, 1, 1e-6f);
  EXPECT_NEAR(p.across.y, 0, 1e-6f);
  EXPECT_EQ(l->name, SpriteValues().name);
}

TEST_F(ThreeDArchiveTest, NewObjectsLinkTheModuleResourcesOfTheirParts) {
  const DS_ButterflyConstructor b;
  const DS_ClockConstructor c;
  struct Case {
    const char* what;
    const DS_FileLink3& link;
    int64_t id;
  };
  // A new object's links name the module resource file with these ids.
  const Case cases[] = {{"butterfly body", b.bodyModel, 68}, {"butterfly wing", b.model, 69},
                        {"body texture", b.bodyTexture, 6},  {"clock", c.model, 70},
                        {"dial texture", c.texture, 71},     {"hands texture", c.handsTexture, 72}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(k.link.Value().id, k.id);
    EXPECT_EQ(k.link.Value().name, L"assetpak.dll");
  }
  EXPECT_EQ(b.size.Value(), 100u);
  EXPECT_TRUE(b.viewFlag);
  EXPECT_EQ(b.frameSpeed.Value(), 50u);
  EXPECT_EQ(c.size.Value(), 400u);
  // A new clock's hands turn about the scene's centre.
  EXPECT_EQ(c.handRect.centreX.Value(), kSceneWidth / 2);
  EXPECT_EQ(c.handRect.centreY.Value(), kSceneHeight / 2);
}

TEST_F(ThreeDArchiveTest, HugeCountsAreCappedAndTheNextObjectStillLoads) {
  ArchiveWriter w;
  // Three objects in one stream, so each read must consume exactly its own block for the third to
  // load with count 1.
  w.Bytes(LeavesBytes(0xFFFFFFFF, 0)).Bytes(ButterflyBytes(2, 0xFFFFFFFF)).Bytes(ButterflyBytes(2, 1));
  TestArchive in(w.bytes(), SourceMode::Memory);
  std::unique_ptr<DS_IOF_Item> leaves = IOF_Virtual_Reader::ReadByClassName(in.archive());
  std::unique_ptr<DS_IOF_Item> swarm = IOF_Virtual_Reader::ReadByClassName(in.archive());
  std::unique_ptr<DS_IOF_Item> next = IOF_Virtual_Reader::ReadByClassName(in.archive());
  ASSERT_TRUE(dynamic_cast<DS_ButterflyConstructor*>(next.get()));
  EXPECT_EQ(static_cast<DS_ButterflyConstructor&>(*next).count.Value(), 1u);

  std::unique_ptr<DS_3D_in_2D_array> run(static_cast<DS_3D_in_2D_array*>(
      static_cast<DS_3D_in_2D_array_Constructor&>(*leaves).CreateRenderObject()));
  // A count of 0xFFFFFFFF yields kMaxObjectSprites leaves.
  EXPECT_EQ(run->Leaves().children.size(), static_cast<size_t>(kMaxObjectSprites));
  // Updating the capped set must run without failing.
  run->Update(0.1f);
  ASSERT_TRUE(swarm);
}

}  // namespace
