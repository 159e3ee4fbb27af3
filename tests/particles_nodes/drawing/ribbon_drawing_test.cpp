/*
 * Draws line ribbons and particle trails through the shared drawing fixture, then checks the
 * pixels, the draw records and the effect calls they make. Each test builds a particle system
 * under a root node and adds picture nodes with the fixture's Add helper. It then plays the
 * system, steps it with Update and draws a frame, so records exist only after an update. Records
 * hold indexed primitives. When a node's ribbons or trails pass one buffer, the rest go on in a
 * further record. A steady-state test checks that repeated updates make no heap allocations once
 * the buffers have grown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"
#include "node_draw_fixture.h"
#include "particles_nodes/nodes/line_node.h"
#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "support/allocation_counter.h"

namespace {

class RibbonDrawTest : public NodeDrawTest {
 protected:
  // Makes a node of type Node with a texture built with 8 as its second argument, which a line
  // later takes as its size. It links the node to parent and hands ownership to the parent's
  // children list, so the caller keeps only a borrowed pointer.
  template <class Node>
  Node* Add(QXI_PtclSys_Node& parent) {
    auto* node = new Node();
    node->textureSource.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
    node->parent = &parent;
    parent.children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(node));
    return node;
  }
  // A trace under the root whose stripe points keep their alpha and a width of 8.
  QXI_PtclSysNode_Trace* AddTrace(QXI_PtclSys_Node& parent) {
    auto* trace = Add<QXI_PtclSysNode_Trace>(parent);
    // A constant alpha graph stops the stripe fading along its length, so the trail's pixels can
    // be compared with the full colour.
    trace->traceLine->pointAlpha.graph.SetGraph(DS_SafePtr<QXI_VGraph>(new QXI_VGraph_Const()));
    // Sets the 8-pixel stripe height that the trail test samples between y 13 and 18.
    trace->traceLine->pointSize.base.Set(8);
    // The trail test expects this stored 0x0000FF to come out as 0xFF0000 in the back buffer's
    // RGB.
    trace->traceColour.Set(0x0000FF);
    // Switches the trace on; the glow test overrides this per case.
    trace->enabled.Set(1);
    return trace;
  }
};

TEST_F(RibbonDrawTest, ALineRibbonAnchoredAtItsMiddle) {
  StoreEffects();
  ShowBackground(0xFF000080);
  QXI_PtclSys_Constructor system;
  system.root->physics->position.Set(D3DXVECTOR3(32, 16, 0));
  auto* line = Add<QXI_PtclSysNode_Line>(*system.root);
  LineRibbonParams& ribbon = line->ribbons[0];
  ribbon.length.Set(40);
  ribbon.width.base.Set(10);
  // An anchor of 50 puts the root at the ribbon's middle: with length 40 and the root at x 32 the
  // ribbon reaches 20 each way.
  line->anchor.Set(50);
  QXI_PtclSys_Obj* obj = Play(system);
  obj->Update(0.05f);
  ASSERT_EQ(obj->records.size(), 1u);
  // One straight ribbon draws as 4 indexed primitives.
  EXPECT_EQ(obj->records[0].IndexedPrimitiveCount(), 4u);
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  // From x 12 to 52, 10 high about y 16.
  for (const auto& [x, y] : {std::pair{14, 16}, {32, 16}, {50, 16}, {32, 12}, {32, 19}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0xFFFFFF);
  // Samples just past the ends at 12 and 52 and the edges at 11 and 21, where the background must
  // still show.
  for (const auto& [x, y] : {std::pair{9, 16}, {55, 16}, {32, 8}, {32, 24}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);
}

TEST_F(RibbonDrawTest, ATrailBehindAMovingParticle) {
  StoreEffects();
  ShowBackground(0xFF000080);
  QXI_PtclSys_Constructor system;
  system.root->physics->position.Set(D3DXVECTOR3(8, 16, 0));
  AddTrace(*system.root);
  QXI_PtclSys_Obj* obj = Play(system);
  // The stripe began where the root particle stood before its first frame; that point
  // lives out its second first.
  float time = 0;
  // Twelve steps of 0.1 s, 1.2 s in all, carry time past that first point's second while the root
  // stays at x 8.
  for (int i = 0; i < 12; ++i) obj->Update(time += 0.1f);
  // Then 21 quick steps of 0.01 s move the root from x 8 to 48 in strides of 2, leaving fresh
  // points along the path.
  for (float x = 8; x <= 48; x += 2) {
    system.root->physics->position.Set(D3DXVECTOR3(x, 16, 0));
    obj->Update(time += 0.01f);
  }
  ASSERT_EQ(obj->records.size(), 1u);
  // The number of trail primitives is not fixed; it only has to be non-zero.
  EXPECT_GT(obj->records[0].IndexedPrimitiveCount(), 0u);
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  // Red from 8 to 48, 8 high.
  for (const auto& [x, y] : {std::pair{10, 16}, {28, 16}, {46, 16}, {28, 13}, {28, 18}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0xFF0000);
  for (const auto& [x, y] : {std::pair{4, 16}, {54, 16}, {28, 8}, {28, 24}}) {
    // Labels a failure with the point: 416 for (4, 16).
    SCOPED_TRACE(x * 100 + y);
    ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);
  }
}

TEST_F(RibbonDrawTest, ALinesNewPictureTakesEffectAtOnce) {
  StoreEffects();
  QXI_PtclSys_Constructor system;
  auto* line = Add<QXI_PtclSysNode_Line>(*system.root);
  // Zeroing the size shows that Play fills it from the texture: 8 here.
  line->size.Set(0);
  Play(system);
  EXPECT_EQ(line->size.Value(), 8u);
  line->size.Set(0);
  // The new picture takes effect at once, without another Play: a 256-wide picture with a fourth
  // argument of 4 gives size 64, and that 4 shows up in axisY.y.
  line->textureSource.Set(Texture(L"wide.dds", 256, 0xFFFFFFFF, 4));
  EXPECT_EQ(line->size.Value(), 64u);
  EXPECT_FLOAT_EQ(line->axisY.y, 4.0f);
}

TEST_F(RibbonDrawTest, TheDefaultTrailPictureComesFromTheModule) {
  QXI_PtclSys_Constructor system;
  // Built by hand rather than with Add, so no texture is set and the module's default must fill
  // set 0.
  auto* trace = new QXI_PtclSysNode_Trace();
  trace->parent = system.root.Get();
  system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(trace));
  Play(system);
  const TextureSet* set = trace->textureSource.FindTextureSet(0);
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->CurrentTexture());
  EXPECT_EQ(set->imageWidth, 4u);
  // The trace's size follows the default picture's width of 4.
  EXPECT_EQ(trace->size.Value(), 4u);
}

TEST_F(RibbonDrawTest, RecordedTexturesTechniquesAndTheTraceGlowPass) {
  struct Case {
    const char* what;
    bool line;
    int enabled;  // the trace switch
    int additive;
    int techniques;  // draws of the node's technique
  };
  // The line glows with additive blending; the enabled trace glows with normal blending; the
  // disabled trace never draws the node's technique.
  const Case cases[] = {
      {"line", true, 0, 1, 1},
      {"trace on", false, 1, 0, 1},
      {"trace off", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<EffectRecord>> made;
    int handOvers = 0, prepasses = 0;
    {
      // RecordingEffects lives only inside this block. So whatever it made is copied into made
      // before the block ends, and StartOver resets the fixture for the next case.
      RecordingEffects recording;
      ShowBackground(0xFF000000);
      StoreEffects();
      QXI_PtclSys_Constructor system;
      QXI_PtclSysNode_Picture* node = nullptr;
      if (c.line) {
        node = Add<QXI_PtclSysNode_Line>(*system.root);
      } else {
        auto* trace = AddTrace(*system.root);
        trace->enabled.Set(c.enabled);
        // A glowing child is neither counted nor drawn.
        AddPicture(*trace)->glow.enabled.Set(1);
        node = trace;
      }
      node->additive.Set(c.additive);
      // Glow with blend mode 1 on the node itself decides the prepass and hand-over counts checked
      // below.
      node->glow.enabled.Set(1);
      node->glow.blendMode.Set(1);
      QXI_PtclSys_Obj* obj = Play(system);
      obj->Update(0.05f);
      prepasses = obj->NeedsPrepass();
      EXPECT_EQ(DrawFrame(), 0);
      handOvers = Counting().handOvers;
      made = recording.made();
      StartOver();
    }
    // Only a line or an enabled trace glows, giving 1 prepass and 1 hand-over; the disabled trace
    // gives 0 of each.
    const int glowing = c.line || c.enabled ? 1 : 0;
    EXPECT_EQ(prepasses, glowing);
    EXPECT_EQ(handOvers, glowing);
    // Finds the effect made from the library's NodePictureEffect bytes, which is the one the
    // node's quads use.
    const EffectRecord* quads = RecordMadeFrom(made, LibraryEffectBytes("NodePictureEffect"));
    ASSERT_TRUE(quads);
    const std::string technique = c.additive ? "BlendSum_PMTexture" : "BlendNormal_PMTexture";
    EXPECT_EQ(CallCount(*quads, "SetTechnique " + technique), c.techniques);
    // Each draw of the node pairs its technique with BlendNormal_AlphaPM and binds Texture0 once.
    EXPECT_EQ(CallCount(*quads, "SetTechnique BlendNormal_AlphaPM"), c.techniques);
    EXPECT_EQ(CallCount(*quads, "SetTexture Texture0"), c.techniques);
    if (c.techniques) {
      // Whenever anything was drawn, both texture slots carry the same picture.
      EXPECT_EQ(quads->textures.at("Texture1"), quads->textures.at("Texture0"));
    }
    EXPECT_TRUE(quads->Balanced());
  }
}

TEST_F(RibbonDrawTest, RibbonsPastOneBufferGoOnInTheNextRecord) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PtclSys_Constructor system;
  auto* line = Add<QXI_PtclSysNode_Line>(*system.root);
  // A constant group of 3000 points gives 3000 ribbons.
  auto* group = new QXI_PtclSysPhys_ConstPntGroup();
  group->count.Set(3000);
  line->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(group);
  std::vector<GraphKey> keys;
  // Eleven keys at 0, 10, …, 100 leave each ribbon eleven points, as asserted below.
  for (int i = 0; i <= 10; ++i) keys.push_back({static_cast<float>(i * 10), 1});
  auto* graph = new QXI_VGraph_Line();
  graph->SetKeys(keys);
  line->ribbons[0].width.graph.SetGraph(DS_SafePtr<QXI_VGraph>(graph));
  QXI_PtclSys_Obj* obj = Play(system);
  obj->Update(0.05f);
  // 11 points: 32 vertices a ribbon, 2,048 ribbons a buffer.
  ASSERT_EQ(line->points.size(), 11u);
  ASSERT_EQ(obj->records.size(), 2u);
  // The first record is full with 2,048 ribbons at 40 primitives each; the second holds the other
  // 952.
  EXPECT_EQ(obj->records[0].IndexedPrimitiveCount(), 2048u * 40);
  EXPECT_EQ(obj->records[1].IndexedPrimitiveCount(), (3000u - 2048) * 40);
  EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(RibbonDrawTest, SteadyRibbonsAndTrailsAllocateNothing) {
  StoreEffects();
  QXI_PtclSys_Constructor system;
  auto* emitter = new QXI_PtclSysNode_Emitter();
  auto* source = new QXI_PtclSysPhys_Source();
  source->emitCount.base.Set(200);
  emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(source);
  emitter->parent = system.root.Get();
  system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
  AddTrace(*emitter);
  Add<QXI_PtclSysNode_Line>(*emitter);
  std::unique_ptr<QXI_PtclSys_Obj> obj(static_cast<QXI_PtclSys_Obj*>(system.CreateRenderObject()));
  float time = 0;
  // A hundred steps of 0.05 s let the emitter reach a steady count and the buffers their size
  // before counting starts.
  for (int i = 0; i < 100; ++i) obj->Update(time += 0.05f);
  ASSERT_EQ(obj->records.size(), 2u);
  // Counts heap allocations from here on: another 5 s of updates must allocate nothing while both
  // records still draw.
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) obj->Update(time += 0.05f);
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(obj->records[0].IndexedPrimitiveCount(), 0u);
  EXPECT_GT(obj->records[1].IndexedPrimitiveCount(), 0u);
}

TEST_F(RibbonDrawTest, TrailsPastOneBufferGoOnInTheNextRecord) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PtclSys_Constructor system;
  auto* trace = AddTrace(*system.root);
  auto* group = new QXI_PtclSysPhys_ConstPntGroup();
  // With 9000 standing trails, the first record takes 8,192 and the second the remaining 808.
  group->count.Set(9000);
  trace->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(group);
  QXI_PtclSys_Obj* obj = Play(system);
  obj->Update(0.05f);
  // Standing trails of two points: 8 vertices and 5 triangles each, 8,192 to a buffer.
  ASSERT_EQ(obj->records.size(), 2u);
  EXPECT_EQ(obj->records[0].IndexedPrimitiveCount(), 8192u * 5);
  EXPECT_EQ(obj->records[1].IndexedPrimitiveCount(), (9000u - 8192) * 5);
  EXPECT_EQ(DrawFrame(), 0);
}

}  // namespace
