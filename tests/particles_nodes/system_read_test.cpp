/*
 * Reads hand-built archive bytes for the particle-system classes and checks that every field lands
 * in its member, across each format version a class has, with defaults filling what older versions
 * lack. The fixture's Read and ReadObject append a sentinel int after the item's bytes and read it
 * back once the item is parsed, so a reader that takes too few or too many bytes fails the test
 * even when its fields look right. PictureBlock and the system_writer helpers lay out the blocks
 * version by version; the last tests save live objects and read them back. Every test runs under
 * both modes of BothModesTest.
 */
#include <gtest/gtest.h>

#include "core/params/colour_records.h"
#include "core/registration.h"
#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/laws/kinematic_laws.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/exploding_physics.h"
#include "particles_nodes/physics/shape_nests.h"
#include "particles_nodes/registration.h"
#include "particles_nodes/system/constructor.h"
#include "player/registration.h"
#include "player/textures/texture_source.h"
#include "support/test_archive.h"
#include "system_writer.h"

using namespace system_writer;

namespace {

// Written after each item and read back once the item is parsed: any other value means the reader
// stopped before or past the item's end.
constexpr int kSentinel = 0x5EED;

class SystemReadTest : public BothModesTest {
 protected:
  // Blocks nest classes from all four libraries, and the tests read them by class name, so all
  // four registrations run before any read.
  void SetUp() override {
    RegisterCoreClasses();
    RegisterGeometryClasses();
    RegisterPlayerClasses();
    RegisterNodeParticleClasses();
  }
  // Reads one item of class T and checks that the stream stands right after it.
  template <class T>
  std::unique_ptr<T> Read(ArchiveWriter w) {
    // w is a copy, so appending the sentinel leaves the caller's writer as it was.
    w.Int(kSentinel);
    auto& a = Open(w);
    // The typed reader parses the item; the sentinel must then be the next int in the same stream.
    auto item = QXI_IOF_Item::ReadByClassName<T>(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    return item;
  }
  // Reads one scene object by its tag, likewise.
  template <class T>
  std::unique_ptr<T> ReadObject(ArchiveWriter w, int line = __builtin_LINE()) {
    // The caller's line, taken through the __builtin_LINE default argument, tags failures raised
    // inside this helper.
    SCOPED_TRACE(line);
    w.Int(kSentinel);
    auto& a = Open(w);
    // The untyped reader returns the base item, whatever class the block names.
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    // On a class mismatch typed is null: item keeps ownership and frees the object, and the empty
    // result fails the caller's ASSERT_TRUE. On a match, ownership passes to the typed pointer, so
    // the object is not freed twice.
    T* typed = dynamic_cast<T*>(item.get());
    if (typed) item.release();
    return std::unique_ptr<T>(typed);
  }
};
// Instantiates every TEST_P of this fixture once for each mode of BothModesTest.
INSTANTIATE_BOTH_MODES(SystemReadTest);

// A texture source with 4 grid columns; tests read AtlasColumns() back as 4 to show the nested
// texture block was parsed in place.
std::vector<uint8_t> TextureBlock() {
  QXI_ImgFileTex source;
  source.gridColumns = 4;
  return SavedBytes(source);
}

// A picture block of `version` whose fields each have a value of their own; the physics
// is a point group of 3.
ArchiveWriter PictureBlock(int version) {
  ArchiveWriter w;
  // Effect file "effects.dll" with id 77, as PictureVersions expects.
  w.Block(L"QXI_PtclSysNode_Picture", version).WString(L"effects.dll").Int64(77);
  // Texture block, frame speed 150, reverse 1; then size 48, flipV 1, flipU 0.
  w.Bytes(TextureBlock()).UInt(150).Int(1);
  w.UInt(48).Int(1).Int(0);
  // Up to version 5 the colour is a colour-list block; the test then finds 0xFFFFFF and alpha 255.
  // From 6 it is 0x0000FF with transparency 50, which reads as alpha 127.
  if (version <= 5) {
    w.Bytes(SavedBlock(ColorListParams()));
  } else {
    w.Int(0x0000FF).UInt(50);
  }
  // Glow fields sit here only in versions 4 to 9, and the additive flag follows from 5 on.
  // Versions without glow keep blend mode 3 and read back disabled.
  if (version >= 4 && version <= 9) w.Bytes(GlowFields().bytes());
  if (version >= 5) w.Int(1);
  // Radial glow fields in versions 7 to 9 and shadow only in 9; earlier versions keep the default
  // radial size 0.5.
  if (version >= 7 && version <= 9) w.Bytes(RadialFields(TextureBlock()).bytes());
  if (version == 9) w.Bytes(ShadowFields(ConstGraphBlock()).bytes());
  // From version 10 the three option blocks follow two ints, both 1.
  if (version >= 10) {
    w.Int(1).Int(1).Bytes(GlowFields().bytes());
    w.Bytes(RadialFields(TextureBlock()).bytes()).Bytes(ShadowFields(ConstGraphBlock()).bytes());
  }
  // Version 1 puts the point group and node blocks straight after the picture fields; later
  // versions wrap them in an emitter block with a version 2 node.
  if (version == 1) return w.Bytes(GroupBlock(3).bytes()).Bytes(NodeBlock(1, L"pic").bytes());
  return w.Bytes(EmitterBlock(GroupBlock(3).bytes(), NodeBlock(2, L"pic").bytes()).bytes());
}

// Gives 0 when the physics is not a constant point group (or is null), so a wrong physics class
// fails the count check instead of crashing.
uint32_t GroupCount(const QXI_PtclSysNode_Emitter& node) {
  auto* group = dynamic_cast<QXI_PtclSysPhys_ConstPntGroup*>(node.physics.Get());
  return group ? group->count.Value() : 0;
}

// ---- constructor, builder, nodes

TEST_P(SystemReadTest, ConstructorVersionsAndBuilder) {
  // Root point at (100, 50); the node block carries the name "root".
  const std::vector<uint8_t> root =
      RootBlock(RootPointBlock(100, 50).bytes(), NodeBlock(1, L"root").bytes()).bytes();
  // Version 1 reads speed 100 (scaled 1.0) and the name "system" even though 0 is passed for the
  // speed.
  auto v1 = ReadObject<QXI_PtclSys_Constructor>(ConstructorBlock(1, root, 0));
  ASSERT_TRUE(v1);
  ASSERT_TRUE(v1->root);
  EXPECT_EQ(v1->root->physics->position.Value(), D3DXVECTOR3(100, 50, 0));
  EXPECT_EQ(v1->speed.Value(), 100u);
  EXPECT_FLOAT_EQ(v1->speed.ScaledValue(), 1.0f);
  EXPECT_EQ(v1->name, L"system");

  // Version 2 stores the speed: 50 scales by 1/100 to 0.5.
  auto v2 = ReadObject<QXI_PtclSys_Constructor>(ConstructorBlock(2, root, 50));
  ASSERT_TRUE(v2);
  EXPECT_FLOAT_EQ(v2->speed.ScaledValue(), 0.5f);
  EXPECT_FALSE(dynamic_cast<QXI_PtclSys_Builder*>(v2.get()));

  // A builder block wraps a constructor block, so its speed 70 comes from the inner block.
  ArchiveWriter builderBytes;
  builderBytes.Block(L"QXI_PtclSys_Builder", 1).Bytes(ConstructorBlock(2, root, 70).bytes());
  auto builder = ReadObject<QXI_PtclSys_Builder>(builderBytes);
  ASSERT_TRUE(builder);
  EXPECT_EQ(builder->speed.Value(), 70u);
  // Clone keeps the builder class and shares the root pointer rather than copying the tree.
  std::unique_ptr<QXI_PtclSys_Constructor> copy(builder->Clone());
  EXPECT_TRUE(dynamic_cast<QXI_PtclSys_Builder*>(copy.get()));
  EXPECT_EQ(copy->root, builder->root);  // the tree is shared

  // A root block of another node class leaves the system without a tree.
  const std::vector<uint8_t> notRoot =
      EmitterBlock(GroupBlock(1).bytes(), NodeBlock(1, L"e").bytes()).bytes();
  // An emitter block where the root block is expected: the read still succeeds, but root stays
  // empty.
  auto rootless = ReadObject<QXI_PtclSys_Constructor>(ConstructorBlock(2, notRoot, 100));
  ASSERT_TRUE(rootless);
  EXPECT_FALSE(rootless->root);
}

TEST_P(SystemReadTest, NodeTreeVersions) {
  // A track node around an emitter with a point group of 2.
  const std::vector<uint8_t> track =
      ArchiveWriter()
          .Block(L"QXI_PtclSysNode_Track", 1)
          .Bytes(EmitterBlock(GroupBlock(2).bytes(), NodeBlock(1, L"track").bytes()).bytes())
          .bytes();
  // A class name no registration provides.
  const std::vector<uint8_t> unknown = ArchiveWriter().Block(L"QXI_PtclSysNode_Nothing", 1).bytes();
  // Version 1: two children, no effects.
  auto v1 = Read<QXI_PtclSysNode_Emitter>(EmitterBlock(
      GroupBlock(5).bytes(),
      NodeBlock(1, L"top",
                {track, EmitterBlock(GroupBlock(6).bytes(), NodeBlock(2, L"leaf").bytes()).bytes()})
          .bytes()));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->name, L"top");
  EXPECT_EQ(GroupCount(*v1), 5u);
  EXPECT_TRUE(v1->effects.Value().empty());
  ASSERT_EQ(v1->children.Value().size(), 2u);
  auto* first = dynamic_cast<QXI_PtclSysNode_Track*>(v1->children.Value()[0].Get());
  auto* second = dynamic_cast<QXI_PtclSysNode_Emitter*>(v1->children.Value()[1].Get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(GroupCount(*first), 2u);
  EXPECT_EQ(GroupCount(*second), 6u);
  // Reading a child sets its parent to the node that owns it.
  EXPECT_EQ(first->parent, v1.get());
  EXPECT_EQ(second->parent, v1.get());

  // Version 2: an effect; an unknown physics gives an empty point set.
  QXI_PtclSysEffect<QXI_PtclSysEffect_Spin> spin;
  ArchiveWriter node;
  // A version 2 node block: the name, an int, an empty string, an effect count of 1, then the
  // saved spin effect.
  node.Block(L"QXI_PtclSys_Node", 2).WString(L"fx").Int(0).WString(L"").Int(1).Bytes(SavedBytes(spin));
  auto v2 = Read<QXI_PtclSysNode_Emitter>(EmitterBlock(GroupBlock(1).bytes(), node.bytes()));
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->effects.Value().size(), 1u);

  // Even this hand-laid version 1 emitter block yields a non-null physics.
  auto physicsless = Read<QXI_PtclSysNode_Emitter>(ArchiveWriter()
                                                       .Block(L"QXI_PtclSysNode_Emitter", 1)
                                                       .Bytes(GroupBlock(1).bytes())
                                                       .Bytes(NodeBlock(1, L"x").bytes()));
  ASSERT_TRUE(physicsless && physicsless->physics);
  {
    // An unknown child ends the stream; what was read stays.
    auto& a = Open(EmitterBlock(GroupBlock(1).bytes(), NodeBlock(1, L"u", {track, unknown}).bytes()));
    auto partial = QXI_IOF_Item::ReadByClassName<QXI_PtclSysNode_Emitter>(a.archive());
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->children.Value().size(), 1u);
    EXPECT_TRUE(a.stream().Ended());
  }
}

// ---- picture nodes

TEST_P(SystemReadTest, PictureVersions) {
  // Each pass builds a picture block of one version; fields a version lacks must show their
  // defaults.
  for (int version = 1; version <= 10; ++version) {
    SCOPED_TRACE(version);
    auto pic = Read<QXI_PtclSysNode_Picture>(PictureBlock(version));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->effectFile.Value().name, L"effects.dll");
    EXPECT_EQ(pic->effectFile.Value().id, 77);
    ASSERT_TRUE(pic->textureSource.Value());
    EXPECT_EQ(pic->textureSource.Value()->AtlasColumns(), 4u);
    EXPECT_EQ(pic->textureSource.frameSpeed.Value(), 150u);
    EXPECT_EQ(pic->textureSource.reverse.Value(), 1);
    EXPECT_EQ(pic->size.Value(), 48u);
    EXPECT_EQ(pic->flipV.Value(), 1);
    EXPECT_EQ(pic->flipU.Value(), 0);
    EXPECT_EQ(pic->colour.Value(), version >= 6 ? 0x0000FFul : 0xFFFFFFul);
    EXPECT_EQ(pic->colour.Alpha(), version >= 6 ? 127 : 255);
    EXPECT_EQ(pic->additive.Value(), version >= 5 ? 1 : 0);
    EXPECT_EQ(pic->glow.IsEnabled(), version >= 4);
    EXPECT_EQ(pic->glow.blendMode.Value(), version >= 4 ? 2 : 3);
    EXPECT_EQ(pic->radialGlow.IsEnabled(), version >= 7);
    EXPECT_FLOAT_EQ(pic->radialGlow.size.ScaledValue(), version >= 7 ? 0.7f : 0.5f);
    EXPECT_EQ(pic->shadow.IsEnabled(), version >= 9);
    EXPECT_EQ(GroupCount(*pic), 3u);
    EXPECT_EQ(pic->name, L"pic");
  }
}

// Version 10 carries all three option blocks, so every value GlowFields, RadialFields and
// ShadowFields write can be checked in place.
TEST_P(SystemReadTest, OptionFieldsLandInTheirPlaces) {
  auto pic = Read<QXI_PtclSysNode_Picture>(PictureBlock(10));
  ASSERT_TRUE(pic);
  const QXI_PtclSysOption_Glow& g = pic->glow;
  EXPECT_EQ(g.blurRounds.Value(), 3);
  EXPECT_EQ(g.colour.Value(), 0x112233ul);
  EXPECT_FLOAT_EQ(g.brightness.ScaledValue(), 0.8f);
  EXPECT_EQ(g.blur.reduction.Value(), 60);
  const QXI_PtclSysOption_RadialGlow& r = pic->radialGlow;
  EXPECT_FLOAT_EQ(r.size.ScaledValue(), 0.7f);
  EXPECT_EQ(r.blendMode.Value(), 1);
  EXPECT_EQ(r.colour.Value(), 0x445566ul);
  EXPECT_EQ(r.colour.transparency.Value(), 20u);
  ASSERT_TRUE(r.texture.Value());
  EXPECT_EQ(r.texture.Value()->AtlasColumns(), 4u);
  const QXI_PtclSysOption_Shadow& s = pic->shadow;
  EXPECT_EQ(s.blur.reduction.Value(), 30);
  EXPECT_EQ(s.colour.Value(), 0x778899ul);
  EXPECT_EQ(s.blurRounds.Value(), 5);
  EXPECT_FLOAT_EQ(s.brightness.ScaledValue(), 0.25f);
  EXPECT_EQ(s.distance.base.Value(), 12u);
  EXPECT_EQ(s.angle.Value(), 45u);
  // The offset: along 45 degrees, distance 12, no random draw.
  const D3DXVECTOR3 offset = s.Offset();
  EXPECT_NEAR(D3DXVec3Length(&offset), 12.0f, 1e-4f);
}

TEST_P(SystemReadTest, BlankAndExplodingNodes) {
  // A Blank block holds only emitter data, so the picture fields keep defaults: size 0, colour
  // white, effect id 306.
  auto blank = Read<QXI_PtclSysNode_Picture>(
      ArchiveWriter()
          .Block(L"QXI_PtclSysNode_Blank", 1)
          .Bytes(EmitterBlock(GroupBlock(4).bytes(), NodeBlock(2, L"b").bytes()).bytes()));
  ASSERT_TRUE(dynamic_cast<QXI_PtclSysNode_Blank*>(blank.get()));
  EXPECT_EQ(blank->size.Value(), 0u);
  EXPECT_EQ(blank->colour.Value(), 0xFFFFFFul);
  EXPECT_EQ(blank->effectFile.Value().id, 306);
  EXPECT_EQ(GroupCount(*blank), 4u);

  QXI_PtclSysPhys_ExplodingPic pieces;
  pieces.piecesPerParent.Set(9);
  // The explode block wraps a whole version 10 picture, whose size 48 must come through.
  auto explode = Read<QXI_PtclSysNodePic_Explode>(
      ArchiveWriter().Block(L"QXI_PtclSysNodePic_Explode", 1).Bytes(PictureBlock(10).bytes()));
  ASSERT_TRUE(explode);
  EXPECT_EQ(explode->size.Value(), 48u);
}

// ---- emitting physics

TEST_P(SystemReadTest, SourcesAtBothVersions) {
  // Version 2 sources add an off duration of 0.25 and an option of 7. The life limit's lifetime 25
  // reads back as 2.5 with spread 10.
  auto sourceBlock = [](int version) {
    ArchiveWriter w;
    w.Block(L"QXI_PtclSysPhys_Source", version).Bytes(ConstGraphBlock()).UInt(30).UInt(20).Float(1.5f);
    if (version >= 2) w.Float(0.25f).Int(7);
    return w.Block(L"QXI_PtclSysPhys_LifeLimit", 1)
        .Bytes(ConstGraphBlock())
        .UInt(25)
        .UInt(10)
        .Bytes(PointsBlock().bytes());
  };
  QXI_PtclSysMLaw_Kinematic law;
  law.speed.base.Set(321);
  QXI_VGeom2D_Rect rect;
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    w.Block(L"QXI_PtclSysPhys_SourceFig", version);
    // Version 1 figure sources store a rect shape first; version 2 stores none, so the shape reads
    // back null.
    if (version < 2) w.Bytes(SavedBytes(rect));
    w.Bytes(SavedBytes(law)).Bytes(sourceBlock(version).bytes());
    auto fig = Read<QXI_PtclSysPhys_SourceFig>(w);
    ASSERT_TRUE(fig);
    EXPECT_EQ(static_cast<bool>(fig->shape.Value()), version < 2);
    auto* readLaw = dynamic_cast<QXI_PtclSysMLaw_Kinematic*>(fig->motionLaw.Get());
    ASSERT_TRUE(readLaw);
    EXPECT_EQ(readLaw->speed.base.Value(), 321u);
    EXPECT_EQ(fig->emitCount.base.Value(), 30u);
    EXPECT_EQ(fig->emitCount.spread.Value(), 20u);
    EXPECT_FLOAT_EQ(fig->onDuration.Value(), 1.5f);
    EXPECT_FLOAT_EQ(fig->offDuration.Value(), version >= 2 ? 0.25f : 0.0f);
    EXPECT_EQ(fig->sourceOption.Value(), version >= 2 ? 7 : 0);
    EXPECT_FLOAT_EQ(fig->lifetime.base.ScaledValue(), 2.5f);
    EXPECT_EQ(fig->lifetime.spread.Value(), 10u);

    ArchiveWriter l;
    l.Block(L"QXI_PtclSysPhys_Lattice", version);
    if (version < 2) l.Bytes(SavedBytes(rect));
    // Columns 3, rows 4, mirror flags 1 and 0, delays 10 and 15 (0.1 and 0.15). The duration is (3
    // - 1) * 0.1 + (4 - 1) * 0.15 = 0.65.
    l.UInt(3).UInt(4).Int(1).Int(0).UInt(10).UInt(15).Bytes(sourceBlock(version).bytes());
    auto lattice = Read<QXI_PtclSysPhys_Lattice>(l);
    ASSERT_TRUE(lattice);
    EXPECT_EQ(static_cast<bool>(lattice->shape.Value()), version < 2);
    EXPECT_EQ(lattice->columns.Value(), 3u);
    EXPECT_EQ(lattice->rows.Value(), 4u);
    EXPECT_EQ(lattice->mirrorV.Value(), 1);
    EXPECT_EQ(lattice->mirrorU.Value(), 0);
    EXPECT_FLOAT_EQ(lattice->columnDelay.ScaledValue(), 0.1f);
    EXPECT_FLOAT_EQ(lattice->rowDelay.ScaledValue(), 0.15f);
    EXPECT_FLOAT_EQ(lattice->Duration(), 2 * 0.1f + 3 * 0.15f);
    EXPECT_EQ(lattice->emitCount.base.Value(), 30u);
  }
}

TEST_P(SystemReadTest, NestsAtBothVersions) {
  QXI_VGeom2D_Rect rect;
  // An int 1 and four uints; the test finds the first as the speed and the last as turn time, or
  // as the flow's sway.
  const ArchiveWriter swarmBlock = ArchiveWriter().Int(1).UInt(110).UInt(120).UInt(130).UInt(140);
  const ArchiveWriter flowBlock = ArchiveWriter().Int(1).UInt(210).UInt(20).UInt(30).UInt(40);
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter nest;
    nest.Block(L"QXI_PtclSysPhys_PntNest", version);
    if (version < 2) nest.Bytes(SavedBytes(rect));
    nest.Bytes(GroupBlock(6).bytes());
    auto n = Read<QXI_PtclSysPhys_PntNest>(nest);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->count.Value(), 6u);
    EXPECT_EQ(static_cast<bool>(n->shape.Value()), version < 2);

    // Version 1 stands on the point group, version 2 on the nest block.
    auto base = [&](uint32_t count) {
      if (version < 2) return GroupBlock(count);
      return ArchiveWriter().Block(L"QXI_PtclSysPhys_PntNest", 2).Bytes(GroupBlock(count).bytes());
    };
    ArchiveWriter sw;
    sw.Block(L"QXI_PtclSysPhys_Swarm", version);
    if (version < 2) sw.Bytes(SavedBytes(rect));
    sw.Bytes(swarmBlock.bytes()).Bytes(base(7).bytes());
    auto swarm = Read<QXI_PtclSysPhys_Swarm>(sw);
    ASSERT_TRUE(swarm);
    EXPECT_EQ(swarm->count.Value(), 7u);
    EXPECT_EQ(swarm->swarm.speed.Value(), 110u);
    EXPECT_EQ(swarm->swarm.turnTime.Value(), 140u);
    EXPECT_EQ(static_cast<bool>(swarm->shape.Value()), version < 2);

    ArchiveWriter fl;
    fl.Block(L"QXI_PtclSysPhys_Flow", version);
    if (version < 2) fl.Bytes(SavedBytes(rect));
    fl.Bytes(flowBlock.bytes()).Bytes(base(8).bytes());
    auto flow = Read<QXI_PtclSysPhys_Flow>(fl);
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->count.Value(), 8u);
    EXPECT_EQ(flow->flow.speed.base.Value(), 210u);
    EXPECT_EQ(flow->flow.sway.Value(), 40u);
  }
}

TEST_P(SystemReadTest, ExplodingPicture) {
  QXI_PtclSysEffect<QXI_PtclSysEffect_Spin> spin;
  spin.direction.mode->Set(1);
  ArchiveWriter w;
  // Integer fields scale on read: 110 to 1.1, piece size 9 to 0.09, piece life 51 to 0.51, piece
  // speed 61 to 610.
  w.Block(L"QXI_PtclSysPhys_ExplodingPic", 1).UInt(110).UInt(120).UInt(130).UInt(140).UInt(77);
  // The saved spin keeps direction mode 1, and the closing group gives count 2.
  w.UInt(9).UInt(10).UInt(51).UInt(20).UInt(61).UInt(30).Bytes(SavedBytes(spin)).Bytes(GroupBlock(2).bytes());
  auto pic = Read<QXI_PtclSysPhys_ExplodingPic>(w);
  ASSERT_TRUE(pic);
  EXPECT_FLOAT_EQ(pic->wholeMin.ScaledValue(), 1.1f);
  EXPECT_FLOAT_EQ(pic->wholeMax.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(pic->explosionMin.ScaledValue(), 1.3f);
  EXPECT_FLOAT_EQ(pic->explosionMax.ScaledValue(), 1.4f);
  EXPECT_EQ(pic->piecesPerParent.Value(), 77u);
  EXPECT_FLOAT_EQ(pic->pieceSize.base.ScaledValue(), 0.09f);
  EXPECT_EQ(pic->pieceSize.spread.Value(), 10u);
  EXPECT_FLOAT_EQ(pic->pieceLife.base.ScaledValue(), 0.51f);
  EXPECT_EQ(pic->pieceLife.spread.Value(), 20u);
  EXPECT_FLOAT_EQ(pic->pieceSpeed.base.ScaledValue(), 610.0f);
  EXPECT_EQ(pic->pieceSpeed.spread.Value(), 30u);
  EXPECT_EQ(pic->spinner.direction.mode->Value(), 1);
  EXPECT_EQ(pic->count.Value(), 2u);
}

// ---- hostile input

TEST_P(SystemReadTest, HostileCountsAndTruncationsFinishAtOnce) {
  // Child and effect counts past what follows end the stream.
  for (uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
    // A child count far past the bytes that follow, with nothing after it: reading must stop at
    // once. An item, if any comes back, has no children.
    ArchiveWriter node;
    node.Block(L"QXI_PtclSys_Node", 2).WString(L"n").UInt(count);
    auto& a = Open(EmitterBlock(GroupBlock(1).bytes(), node.bytes()));
    auto read = QXI_IOF_Item::ReadByClassName<QXI_PtclSysNode_Emitter>(a.archive());
    if (read) {
      EXPECT_TRUE(read->children.Value().empty());
    }
  }
  // Every prefix of a whole system reads without a crash or a hang.
  const std::vector<uint8_t> child = PictureBlock(10).bytes();
  const std::vector<uint8_t> root =
      RootBlock(RootPointBlock(1, 2).bytes(), NodeBlock(2, L"r", {child}).bytes()).bytes();
  const std::vector<uint8_t> whole = ConstructorBlock(2, root, 100).bytes();
  // Cuts every 7 bytes, from the empty stream up to one byte short of the whole. The result is
  // dropped: the test only needs each read to return.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    auto& a = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    IOF_Virtual_Reader::ReadByClassName(a.archive());
  }
}

}  // namespace

namespace {

// What a system saves reads back: the tree, the physics kinds and the options.
TEST_P(SystemReadTest, SavedSystemsReadBack) {
  // The tree: root with an emitter whose figure source uses a vector law and has an exploding
  // picture child, plus a track whose emitter child runs a lattice.
  QXI_PtclSys_Builder system;
  system.speed.Set(40);
  system.root->physics->position.Set(D3DXVECTOR3(5, 6, 0));
  auto* emitter = new QXI_PtclSysNode_Emitter();
  auto* source = new QXI_PtclSysPhys_SourceFig();
  source->emitCount.base.Set(33);
  source->offDuration.Set(0.75f);
  source->motionLaw = DS_SafePtr<QXI_PtclSys_MotionLaw>(new QXI_PtclSysMLaw_Vector());
  emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(source);
  system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
  auto* picture = new QXI_PtclSysNodePic_Explode();
  picture->size.Set(24);
  picture->colour.Set(0x123456);
  picture->glow.enabled.Set(1);
  picture->glow.blendMode.Set(2);
  picture->radialGlow.enabled.Set(1);
  picture->radialGlow.size.Set(150);
  picture->shadow.angle.Set(90);
  emitter->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(picture));
  auto* lattice = new QXI_PtclSysPhys_Lattice();
  lattice->columns.Set(7);
  auto* track = new QXI_PtclSysNode_Track();
  auto* nest = new QXI_PtclSysNode_Emitter();
  nest->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(lattice);
  track->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(nest));
  system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(track));

  // SavedBytes writes the whole builder; reading it back must rebuild the same tree and values.
  auto read = ReadObject<QXI_PtclSys_Builder>(ArchiveWriter().Bytes(SavedBytes(system)));
  ASSERT_TRUE(read && read->root);
  EXPECT_EQ(read->speed.Value(), 40u);
  EXPECT_EQ(read->root->physics->position.Value(), D3DXVECTOR3(5, 6, 0));
  ASSERT_EQ(read->root->children.Value().size(), 2u);
  auto* readEmitter = dynamic_cast<QXI_PtclSysNode_Emitter*>(read->root->children.Value()[0].Get());
  ASSERT_TRUE(readEmitter);
  auto* readSource = dynamic_cast<QXI_PtclSysPhys_SourceFig*>(readEmitter->physics.Get());
  ASSERT_TRUE(readSource);
  EXPECT_EQ(readSource->emitCount.base.Value(), 33u);
  EXPECT_FLOAT_EQ(readSource->offDuration.Value(), 0.75f);
  EXPECT_TRUE(dynamic_cast<QXI_PtclSysMLaw_Vector*>(readSource->motionLaw.Get()));
  ASSERT_EQ(readEmitter->children.Value().size(), 1u);
  auto* readPicture = dynamic_cast<QXI_PtclSysNodePic_Explode*>(readEmitter->children.Value()[0].Get());
  ASSERT_TRUE(readPicture);
  // The exploding picture's physics comes back as an exploding-picture physics, although the test
  // never set it.
  EXPECT_TRUE(dynamic_cast<QXI_PtclSysPhys_ExplodingPic*>(readPicture->physics.Get()));
  EXPECT_EQ(readPicture->size.Value(), 24u);
  EXPECT_EQ(readPicture->colour.Value(), 0x123456ul);
  EXPECT_EQ(readPicture->glow.blendMode.Value(), 2);
  EXPECT_TRUE(readPicture->radialGlow.IsEnabled());
  EXPECT_EQ(readPicture->radialGlow.size.Value(), 150u);
  EXPECT_EQ(readPicture->shadow.angle.Value(), 90u);
  // Parent links are rebuilt on read, not saved.
  EXPECT_EQ(readPicture->parent, readEmitter);
  auto* readTrack = dynamic_cast<QXI_PtclSysNode_Track*>(read->root->children.Value()[1].Get());
  ASSERT_TRUE(readTrack);
  ASSERT_EQ(readTrack->children.Value().size(), 1u);
  auto* readNest = dynamic_cast<QXI_PtclSysNode_Emitter*>(readTrack->children.Value()[0].Get());
  ASSERT_TRUE(readNest);
  auto* readLattice = dynamic_cast<QXI_PtclSysPhys_Lattice*>(readNest->physics.Get());
  ASSERT_TRUE(readLattice);
  EXPECT_EQ(readLattice->columns.Value(), 7u);
}

// A system that lost its tree, or a figure source its law, still saves a block that reads
// back whole: an empty root or a default law stands in, and what follows is not lost.
TEST_P(SystemReadTest, MissingRootOrLawSavesABlankDefault) {
  QXI_PtclSys_Constructor rootless;
  // A null root: the save still writes a root block, which reads back as a root with no children,
  // and the speed and name after it still read.
  rootless.root = DS_SafePtr<QXI_PtclSysNode_Root>();
  rootless.speed.Set(60);
  rootless.name = L"rootless";
  auto read = ReadObject<QXI_PtclSys_Constructor>(ArchiveWriter().Bytes(SavedBytes(rootless)));
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->root);
  EXPECT_TRUE(read->root->children.Value().empty());
  EXPECT_EQ(read->speed.Value(), 60u);
  EXPECT_EQ(read->name, L"rootless");

  QXI_PtclSysPhys_SourceFig lawless;
  lawless.emitCount.base.Set(44);
  lawless.onDuration.Set(2.5f);
  // With no law saved, the read gives a kinematic law, and the emit count and on duration after it
  // still read.
  ASSERT_FALSE(lawless.motionLaw);
  auto fig = Read<QXI_PtclSysPhys_SourceFig>(ArchiveWriter().Bytes(SavedBytes(lawless)));
  ASSERT_TRUE(fig);
  EXPECT_TRUE(dynamic_cast<QXI_PtclSysMLaw_Kinematic*>(fig->motionLaw.Get()));
  EXPECT_EQ(fig->emitCount.base.Value(), 44u);
  EXPECT_FLOAT_EQ(fig->onDuration.Value(), 2.5f);
}

}  // namespace
