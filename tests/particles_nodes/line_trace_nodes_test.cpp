/*
 * Reads line and trace nodes from writer bytes in both source modes, with the player classes
 * registered as well, checks their fields, and reads what they save back again. Then a small
 * constructor tree of root, emitter and trace node checks how switching the trace on and off
 * creates and drops stripes, particles and prepasses. The order within each tree test matters: the
 * root hands the emitter's particles down before the stripes are counted.
 */
#include <gtest/gtest.h>

#include "item_read_test.h"
#include "node_fixtures.h"
#include "particles_nodes/nodes/line_node.h"
#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/system/constructor.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "player/registration.h"
#include "system_writer.h"

using namespace system_writer;

namespace {

// Adds the player classes to the geometry and node classes the base registers.
class LineTraceReadTest : public NodeItemReadTest {
 protected:
  void SetUp() override {
    NodeItemReadTest::SetUp();
    RegisterPlayerClasses();
  }
};
INSTANTIATE_BOTH_MODES(LineTraceReadTest);

// A picture node's whole block, its size 33 and its physics a group of 2.
std::vector<uint8_t> PictureBytes() {
  // Each node block written here ends with this picture block; the tests find size 33 and count 2
  // again on the read node to show that the picture was read.
  QXI_PtclSysNode_Picture picture;
  picture.size.Set(33);
  static_cast<QXI_PtclSysPhys_ConstPntGroup&>(*picture.physics).count.Set(2);
  return SavedBytes(picture);
}

// A ribbon record whose fields each hold a value of their own.
ArchiveWriter RibbonRecord(uint32_t length, uint32_t widthBase) {
  // Version, length, then a transparency graph whose key 1 is (0.5, 0.25), transparency base 40
  // and spread 10, a constant width graph, the width base, and a width spread of 20. These read
  // back scaled as 0.6, 0.9 and 0.8, each being 1 - value/100.
  return ArchiveWriter()
      .Int(1)
      .UInt(length)
      .Bytes(SavedBytes(*LineGraph({{0, 1}, {0.5f, 0.25f}})))
      .UInt(40)
      .UInt(10)
      .Bytes(ConstGraphBlock())
      .UInt(widthBase)
      .UInt(20);
}

ArchiveWriter LineBlock(uint32_t anchor, const std::vector<ArchiveWriter>& ribbons) {
  ArchiveWriter w;
  // The ribbon count is a signed int, followed by the ribbon records and then the texture block
  // with the picture.
  w.Block(L"QXI_PtclSysNode_Line", 1).UInt(anchor).Int(static_cast<int32_t>(ribbons.size()));
  for (const ArchiveWriter& r : ribbons) w.Bytes(r.bytes());
  return w.Block(L"QXI_PtclSysNodePic_TexDynamic", 1).Bytes(PictureBytes());
}

TEST_P(LineTraceReadTest, LineKeepsItsRibbonsInOrder) {
  auto line = Read<QXI_PtclSysNode_Line>(LineBlock(100, {RibbonRecord(150, 8), RibbonRecord(60, 9)}));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->anchor.Value(), 100u);
  EXPECT_FLOAT_EQ(line->anchor.ScaledValue(), -1.0f);
  ASSERT_EQ(line->ribbons.size(), 2u);
  const LineRibbonParams& first = line->ribbons[0];
  EXPECT_EQ(first.length.Value(), 150u);
  EXPECT_FLOAT_EQ(first.transparency.base.ScaledValue(), 0.6f);
  EXPECT_FLOAT_EQ(first.transparency.spread.ScaledValue(), 0.9f);
  EXPECT_EQ(first.width.base.Value(), 8u);
  EXPECT_FLOAT_EQ(first.width.spread.ScaledValue(), 0.8f);
  ASSERT_TRUE(first.transparency.graph.Value());
  float x = 0, y = 0;
  EXPECT_TRUE(first.transparency.graph.Value()->GetKey(1, x, y));
  EXPECT_FLOAT_EQ(y, 0.25f);
  EXPECT_EQ(line->ribbons[1].length.Value(), 60u);
  EXPECT_EQ(line->ribbons[1].width.base.Value(), 9u);
  EXPECT_EQ(line->size.Value(), 33u);
  EXPECT_EQ(static_cast<QXI_PtclSysPhys_ConstPntGroup&>(*line->physics).count.Value(), 2u);

  // What the line saves reads back the same.
  auto again = Read<QXI_PtclSysNode_Line>(ArchiveWriter().Bytes(SavedBytes(*line)));
  ASSERT_TRUE(again);
  ASSERT_EQ(again->ribbons.size(), 2u);
  EXPECT_EQ(again->ribbons[0].length.Value(), 150u);
  EXPECT_EQ(again->ribbons[1].width.base.Value(), 9u);
  EXPECT_EQ(again->anchor.Value(), 100u);
}

// The counts claim far more ribbons than the bytes hold. Reading must run into the end of the
// stream, and any line returned keeps only the one real record.
TEST_P(LineTraceReadTest, HostileRibbonCountsEndTheStream) {
  for (uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u}) {
    SCOPED_TRACE(count);
    ArchiveWriter w;
    w.Block(L"QXI_PtclSysNode_Line", 1).UInt(5).UInt(count).Bytes(RibbonRecord(150, 8).bytes());
    auto& a = Open(w);
    auto line = QXI_IOF_Item::ReadByClassName<QXI_PtclSysNode_Line>(a.archive());
    if (line) {
      EXPECT_EQ(line->ribbons.size(), 1u);
    }
    EXPECT_TRUE(a.stream().Ended());
  }
  const std::vector<uint8_t> whole = LineBlock(50, {RibbonRecord(150, 8)}).bytes();
  // Each prefix of a whole line block, cut in steps of 5 bytes, is read with nothing checked but
  // that the read returns.
  for (size_t cut = 0; cut < whole.size(); cut += 5) {
    auto& a = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    QXI_IOF_Item::ReadByClassName<QXI_PtclSysNode_Line>(a.archive());
  }
}

// Physics bytes, colour, the option version, the enabled switch, the name, and the picture.
ArchiveWriter TraceBlock(const std::vector<uint8_t>& physics, int32_t enabled) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSysNode_Trace", 1)
      .Bytes(physics)
      .Int(0x0000FF)
      .Int(7)
      .Int(enabled)
      .WString(L"Spur")
      .Bytes(PictureBytes());
}

TEST_P(LineTraceReadTest, TraceKeepsItsSwitchColourAndName) {
  QXI_PtclSysPhys_TraceLine stored;
  stored.pointSize.base.Set(44);
  auto trace = Read<QXI_PtclSysNode_Trace>(TraceBlock(SavedBytes(stored), 1));
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->traceLine->pointSize.base.Value(), 44u);
  EXPECT_EQ(trace->traceColour.Value(), 0x0000FFul);
  EXPECT_TRUE(trace->IsEnabled());
  EXPECT_EQ(trace->QXI_PtclSys_Option::name, L"Spur");
  EXPECT_EQ(trace->size.Value(), 33u);

  // Another physics kind is dropped and the default trail kept; the stream goes on.
  auto other = Read<QXI_PtclSysNode_Trace>(TraceBlock(GroupBlock(3).bytes(), 0));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->traceLine->pointSize.base.Value(), 20u);
  EXPECT_FALSE(other->IsEnabled());

  // Saved: the option version always 1; read back the same.
  const std::vector<uint8_t> saved = SavedBytes(*trace);
  auto again = Read<QXI_PtclSysNode_Trace>(ArchiveWriter().Bytes(saved));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsEnabled());
  EXPECT_EQ(again->traceColour.Value(), 0x0000FFul);
  EXPECT_EQ(again->QXI_PtclSys_Option::name, L"Spur");
  EXPECT_EQ(again->traceLine->pointSize.base.Value(), 44u);
  const std::vector<uint8_t> head = ArchiveWriter().Block(L"QXI_PtclSysNode_Trace", 1).bytes();
  const std::vector<uint8_t> line = SavedBytes(*trace->traceLine);
  // The option version sits after the tag header, the saved trace line and the 4-byte colour. A 1
  // followed by three zero bytes is the 32-bit 1 in little-endian order, where the input held 7.
  const size_t at = head.size() + line.size() + 4;
  ASSERT_GT(saved.size(), at + 4);
  EXPECT_EQ(saved[at], 1);
  EXPECT_EQ(saved[at + 1] | saved[at + 2] | saved[at + 3], 0);
}

// ---- the trace node's behaviour

// A root with an emitter of `count` particles and a trace node under the emitter, whose
// own physics makes one particle per parent.
struct TraceTree {
  // The raw emitter and trace pointers are kept only to reach the nodes after they are handed to
  // the children lists; each node's parent is set to match its place in the tree.
  explicit TraceTree(unsigned count) {
    emitter = new QXI_PtclSysNode_Emitter();
    auto* group = new QXI_PtclSysPhys_ConstPntGroup();
    group->count.Set(count);
    emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(group);
    emitter->parent = system.root.Get();
    system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
    trace = new QXI_PtclSysNode_Trace();
    trace->parent = emitter;
    emitter->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(trace));
  }
  // Runs one frame from the root; the tests expect 0 with the trace off and 1 with it on.
  int Frame(float dt = 0.05f) { return system.root->RunFrame(0, dt, 1); }

  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Emitter* emitter;
  QXI_PtclSysNode_Trace* trace;
};

// With the trace off, handing down still gives the trace one particle per emitter particle. Each
// of those particles carries only an age-inheriting transform, and there are no stripes and no
// prepasses.
TEST(TraceNodeTest, OffItTakesNoRecordAndParticlesGetOnlyTheParentsAge) {
  TraceTree tree(3);
  tree.system.root->TakeParentParticles(ParticleList());
  EXPECT_EQ(tree.trace->Update(0.05f, ParticleList()), 0);
  EXPECT_EQ(tree.Frame(), 0);
  ASSERT_EQ(tree.trace->physics->particles.size(), 3u);
  for (const auto& p : tree.trace->physics->particles) {
    ASSERT_EQ(p->transforms.size(), 1u);
    EXPECT_TRUE(dynamic_cast<PtclTr_InheritAge*>(p->transforms[0].Get()));
  }
  EXPECT_TRUE(tree.trace->traceLine->stripes.empty());
  EXPECT_EQ(tree.trace->CountPrepasses(), 0);
}

// Switching on gives one stripe per emitter particle, in the emitter's order. Enabling the glow
// with blend mode 1 adds one prepass, and switching off clears stripes, particles and prepasses.
TEST(TraceNodeTest, SwitchingOnGivesTheParentsParticlesStripesAndOffDropsThem) {
  TraceTree tree(3);
  tree.system.root->TakeParentParticles(ParticleList());
  tree.trace->enabled.Set(1);
  const auto& stripes = tree.trace->traceLine->stripes;
  ASSERT_EQ(stripes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(stripes[i].leader, tree.emitter->physics->particles[i]);
  EXPECT_EQ(tree.Frame(), 1);
  tree.trace->glow.enabled.Set(1);
  tree.trace->glow.blendMode.Set(1);
  EXPECT_EQ(tree.trace->CountPrepasses(), 1);
  tree.trace->enabled.Set(0);
  EXPECT_TRUE(stripes.empty());
  EXPECT_TRUE(tree.trace->physics->particles.empty());
  EXPECT_EQ(tree.trace->CountPrepasses(), 0);

  // While on, particles it takes start their own stripes; a reset drops them.
  tree.trace->enabled.Set(1);
  tree.trace->Reset();
  EXPECT_TRUE(stripes.empty());
  tree.system.root->TakeParentParticles(ParticleList());
  ASSERT_EQ(stripes.size(), 3u);
  EXPECT_EQ(stripes[0].leader, tree.trace->physics->particles[0]);
}

// Guards the hand-over of the newborn: each new particle's stripe used to look for the
// particle's holder among all the frame's newborn, so a burst of 65,536 took a minute.
TEST(TraceNodeTest, EachOfABurstOfSixtyFiveThousandLeadsItsOwnStripeInOrder) {
  // After one hand-down of 65,536 particles, stripe i must be led by particle i for every i.
  TraceTree tree(65536);
  tree.trace->enabled.Set(1);
  tree.system.root->TakeParentParticles(ParticleList());
  const auto& stripes = tree.trace->traceLine->stripes;
  const ParticleList& particles = tree.trace->physics->particles;
  ASSERT_EQ(particles.size(), 65536u);
  ASSERT_EQ(stripes.size(), particles.size());
  size_t led = 0;
  while (led < stripes.size() && stripes[led].leader == particles[led]) ++led;
  EXPECT_EQ(led, stripes.size());
}

// A default trace has a texture source with one image link, a white colour, is off, and is named
// "Trace".
TEST(TraceNodeTest, ItsDefaultPictureIsTheModulesTrace) {
  QXI_PtclSysNode_Trace trace;
  ASSERT_TRUE(trace.textureSource.Value());
  const auto& link = trace.textureSource.Value()->imageLinks.at(0).Value();
  EXPECT_EQ(link.id, 228);
  EXPECT_EQ(link.name, L"assetpak.dll");
  EXPECT_EQ(trace.traceColour.Value(), 0xFFFFFFul);
  EXPECT_FALSE(trace.IsEnabled());
  EXPECT_EQ(trace.QXI_PtclSys_Option::name, L"Trace");
}

}  // namespace
