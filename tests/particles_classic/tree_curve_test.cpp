#include "particles_classic/tree/tree_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/all_classes.h"
#include "geometry/graphs/keyed_graphs.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "tree_fixtures.h"

namespace {

using namespace tree_fixtures;

// A stored line graph through (0, y0) and (1, y1).
ArchiveWriter LineGraph(float y0, float y1) {
  return ArchiveWriter()
      .Block(L"QXI_VGraph_Line", 1)
      .Int(2)
      .Float(0)
      .Float(y0)
      .Float(1)
      .Float(y1)
      .Block(L"QXI_VGraph", 1);
}

DS_SafePtr<QXI_VGraph> Line(float y0, float y1) {
  auto* graph = new QXI_VGraph_Line();
  graph->SetKeys({{0, y0}, {1, y1}});
  return DS_SafePtr<QXI_VGraph>(graph);
}

float At(const QXI_CustomGraph& graph, float x) {
  int cursor = 1;
  return graph.Value()->Evaluate(x, cursor);
}

// A fractal physics of 3 iterations whose ribbon-width base is 33.
std::vector<uint8_t> FractalBytes() {
  QXI_PtclSysPhys_FractalCurv fractal;
  fractal.iterations.Set(3);
  fractal.lineValueB.base.Set(33);
  return SavedBytes(fractal);
}

// A curve block of `version` around `physics`; each stored value its own.
ArchiveWriter CurveBlock(int version, const std::vector<uint8_t>& physics = FractalBytes()) {
  ArchiveWriter w;
  w.Block(L"QXI_PSTree_Curve", version);
  if (version >= 2) w.Int(7);
  w.Bytes(physics);
  w.UInt(100).UInt(30).UInt(20);
  for (float y = 1; y <= 6; ++y) w.Bytes(LineGraph(y, y + 10).bytes());
  if (version >= 2) w.UInt(44);
  if (version >= 3) w.Int(0);
  if (version >= 4) w.UInt(1).Int(35).UInt(0x445566);
  return w.Bytes(LeafBlock(5).bytes());
}

class TreeCurveReadTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

TEST_P(TreeCurveReadTest, EachVersionReadsItsFieldsThenTheLeaf) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    std::unique_ptr<QXI_PSTree_Curve> curve = ReadItem<QXI_PSTree_Curve>(CurveBlock(version), GetParam());
    ASSERT_TRUE(curve);
    auto* fractal = dynamic_cast<QXI_PtclSysPhys_FractalCurv*>(curve->physics.Get());
    ASSERT_TRUE(fractal);
    EXPECT_EQ(fractal->iterations.Value(), 3u);
    // Version 1 keeps its fractal under the default key; later ones under the stored key.
    EXPECT_EQ(curve->physicsChoices.Value(), version >= 2 ? 7 : 1);
    EXPECT_EQ(curve->physicsChoices.Current(), curve->physics);
    EXPECT_EQ(curve->middleLength.Value(), 100u);
    EXPECT_EQ(curve->endLength.Value(), 30u);
    EXPECT_EQ(curve->startLength.Value(), 20u);
    const QXI_CustomGraph* graphs[6] = {&curve->widthProfile.middle, &curve->widthProfile.end,
                                        &curve->widthProfile.start,  &curve->opacityProfile.middle,
                                        &curve->opacityProfile.end,  &curve->opacityProfile.start};
    for (int g = 0; g < 6; ++g) EXPECT_FLOAT_EQ(At(*graphs[g], 0.5f), g + 6.0f) << g;
    EXPECT_EQ(curve->ribbonWidth.Value(), version >= 2 ? 44u : 33u);
    EXPECT_EQ(curve->ribbonMode.Value(), version >= 3 ? 0 : 1);
    EXPECT_EQ(curve->innerGlow.Value(), version >= 4 ? 1u : 0u);
    EXPECT_EQ(curve->innerGlowEffect.reduction.Value(), version >= 4 ? 35 : 0);
    EXPECT_EQ(curve->innerGlowEffect.glowColour.Value(), version >= 4 ? 0x445566u : 0u);
    EXPECT_EQ(curve->kind, 996);
    EXPECT_EQ(curve->size.Value(), 24u);
    EXPECT_EQ(curve->name, L"leaf");

    ArchiveWriter saved;
    saved.Bytes(SavedBytes(*curve));
    std::unique_ptr<QXI_PSTree_Curve> again = ReadItem<QXI_PSTree_Curve>(saved, GetParam());
    ASSERT_TRUE(again);
    EXPECT_EQ(SavedBytes(*again), SavedBytes(*curve));
  }
}

TEST_P(TreeCurveReadTest, PhysicsOfAnotherKindOrNoneAtAll) {
  // Version 1: a line physics is used but not stored; the default fractal stays under 1.
  QXI_PtclSysPhys_LineCurv line;
  line.lineValueB.base.Set(12);
  std::unique_ptr<QXI_PSTree_Curve> old =
      ReadItem<QXI_PSTree_Curve>(CurveBlock(1, SavedBytes(line)), GetParam());
  ASSERT_TRUE(old);
  EXPECT_TRUE(dynamic_cast<QXI_PtclSysPhys_LineCurv*>(old->physics.Get()));
  EXPECT_TRUE(dynamic_cast<QXI_PtclSysPhys_FractalCurv*>(old->physicsChoices.Current().Get()));
  EXPECT_EQ(old->ribbonWidth.Value(), 12u);

  // An item that is no physics leaves the key without one: nothing to draw.
  const std::vector<uint8_t> geometry = ArchiveWriter()
                                            .Block(L"QXI_PSGeometry_Point", 1)
                                            .Bytes(geometry_writer::GeometryBlock().bytes())
                                            .bytes();
  std::unique_ptr<QXI_PSTree_Curve> bare = ReadItem<QXI_PSTree_Curve>(CurveBlock(4, geometry), GetParam());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->physics);
  EXPECT_FALSE(bare->Curves());
  bare->TakeParticles({DS_SafePtr<PtclSysParticle>(new PtclSysParticle())});
  EXPECT_EQ(bare->Update(0.1f, {}), 1);
}

TEST_P(TreeCurveReadTest, LinesTakeAColourAndACellOfTheAtlas) {
  // The stored leaf's texture is a grid of 4 columns and 2 rows.
  std::unique_ptr<QXI_PSTree_Curve> curve = ReadItem<QXI_PSTree_Curve>(CurveBlock(4), GetParam());
  ASSERT_TRUE(curve);
  ParticleList parents;
  for (int i = 0; i < 20; ++i) parents.push_back(DS_SafePtr<PtclSysParticle>(new PtclSysParticle()));
  curve->TakeParticles(parents);
  const std::vector<StripeRecord>& stripes = curve->Curves()->stripes;
  ASSERT_EQ(stripes.size(), 20u);
  bool columnPastTheRows = false;  // drawn from the 4 columns, not the 2 rows
  for (const StripeRecord& stripe : stripes) {
    const PtclSysParticle& line = *stripe.leader;
    EXPECT_EQ(line.texCell[0], 0.25f);
    EXPECT_EQ(line.texCell[1], 0.5f);
    EXPECT_EQ(std::fmod(line.texCell[2], 0.25f), 0.0f);
    EXPECT_EQ(std::fmod(line.texCell[3], 0.5f), 0.0f);
    columnPastTheRows |= line.texCell[2] >= 0.5f;
    // The colour list's transform follows the curve's own.
    EXPECT_TRUE(std::any_of(line.transforms.begin(), line.transforms.end(), [](const auto& transform) {
      return dynamic_cast<PtclTr_Color*>(transform.Get()) != nullptr;
    }));
  }
  EXPECT_TRUE(columnPastTheRows);
}

INSTANTIATE_TEST_SUITE_P(BothModes, TreeCurveReadTest,
                         ::testing::Values(SourceMode::File, SourceMode::Memory), SourceModeName);

TEST(TreeCurveCutTest, EveryCutOfTheBlockEndsTheStream) {
  RegisterAllClasses();
  const std::vector<uint8_t> whole = CurveBlock(4).bytes();
  for (size_t n = 0; n < whole.size(); n += 3) {
    TestArchive a(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)),
                  SourceMode::Memory);
    QXI_IOF_Item::ReadByClassName<QXI_PSTree_Curve>(a.archive());
    EXPECT_TRUE(a.archive()->Ended()) << n;
  }
}

// ---- the profile

TEST(CurveProfileTest, StartMiddleAndEndParts) {
  CurveProfileParams profile;
  profile.start.SetGraph(Line(0, 1));
  profile.middle.SetGraph(Line(5, 5));
  profile.end.SetGraph(Line(1, 0));
  CurveLengths lengths;
  lengths.start = 10;
  lengths.middle = 20;
  lengths.end = 10;
  struct Case {
    float factor, t, value;
  };
  const Case cases[] = {
      {1, 0, 0},             // the start's first key
      {1, 0.125f, 0.5f},     // 5 px into the 10-px start
      {1, 0.5f, 5},          // the middle
      {1, 0.875f, 0.5f},     // 5 px into the end
      {2, 0.5f, 5},          // a longer curve stretches only the middle
      {2, 0.0625f, 0.5f},    // ... and keeps the start 10 px
      {0.25f, 0.5f, 0.25f},  // 10 px: shorter than start and end, their graphs multiply
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ProfileValue(profile, lengths, c.factor, c.t), c.value, 1e-5f) << c.factor << " " << c.t;
  // A part of no length reads its graph at 1: 5 px long, the start (at 1) times the end
  // at (1 - 0 + 5) / 10.
  lengths.start = 0;
  lengths.middle = 0;
  EXPECT_NEAR(ProfileValue(profile, lengths, 0.5f, 0.2f), 1 * 0.4f, 1e-5f);
}

// ---- ribbons in plain memory

// The line particle at (100, 50) and a curve through `points` in the curve's own units.
struct RibbonCase {
  RibbonCase(std::initializer_list<std::pair<float, float>> points) : line(new PtclSysParticle()) {
    line->position = D3DXVECTOR3(100, 50, 0);
    line->colour = D3DXVECTOR3(255, 128, 0);
    for (const auto& [x, y] : points)
      curve.push_back(DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(x, y, 0))));
    style.lengths.middle = 100;
    style.pivotX = -0.5f;
  }
  std::vector<DX_V::PCT> Vertices() {
    const size_t k = ribbon.Make(curve, *line, style);
    std::vector<DX_V::PCT> out(4 * k);
    ribbon.WriteVertices(*line, style, out.data());
    return out;
  }
  DS_SafePtr<PtclSysParticle> line;
  ParticleList curve;
  CurveRibbonStyle style;
  CurveRibbon ribbon;
};

TEST(CurveRibbonTest, AStraightCurveIsAFortyPixelBand) {
  RibbonCase c({{0, 0}, {0.5f, 0}, {1, 0}});
  c.line->alpha = 0.5f;
  c.line->texCell[0] = 0.25f;
  c.line->texCell[2] = 0.5f;
  const std::vector<DX_V::PCT> v = c.Vertices();
  ASSERT_EQ(v.size(), 12u);
  // Inner corner, centre, edge in, edge out; the normal of a segment along +x is +y.
  const float expected[12][4] = {{100, 30, 0.5f, 0},      {100, 50, 0.625f, 0},    {100, 70, 0.75f, 0},
                                 {100, 70, 0.75f, 0},     {150, 30, 0.5f, 1.25f},  {150, 50, 0.625f, 1.25f},
                                 {150, 70, 0.75f, 1.25f}, {150, 70, 0.75f, 1.25f}, {200, 30, 0.5f, 2.5f},
                                 {200, 50, 0.625f, 2.5f}, {200, 70, 0.75f, 2.5f},  {200, 70, 0.75f, 2.5f}};
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v[k].x, expected[k][0], 1e-4f);
    EXPECT_NEAR(v[k].y, expected[k][1], 1e-4f);
    EXPECT_FLOAT_EQ(v[k].u, expected[k][2]);
    EXPECT_FLOAT_EQ(v[k].v, expected[k][3]);
    EXPECT_EQ(v[k].colour, 0x7FFF8000u);
  }
  std::vector<uint16_t> indices(30);
  c.ribbon.WriteIndices(8, indices.data());
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 15),
            std::vector<uint16_t>({8, 12, 13, 8, 9, 13, 9, 13, 14, 9, 11, 14, 14, 13, 15}));
}

TEST(CurveRibbonTest, ShapeAndPlaceFollowTheLineAndTheLeaf) {
  struct Case {
    const char* what;
    float span;        // the curve runs from 0 to span along x
    float start, end;  // visible fractions
    float pivot;
    float lengthFactor, widthFactor;
    bool normalise;
    std::vector<float> xs;  // sample centres
    std::vector<float> vs;
    float halfWidth;
  };
  const Case cases[] = {
      {"trimmed", 1, 0.25f, 0.75f, -0.5f, 1, 1, true, {125, 150, 175}, {0.625f, 1.25f, 1.875f}, 20},
      {"cut within one segment", 1, 0.1f, 0.2f, -0.5f, 1, 1, true, {110, 120}, {0.25f, 0.5f}, 20},
      {"nothing between", 1, 0.5f, 0.5f, -0.5f, 1, 1, true, {}, {}, 20},
      {"centred on the pivot", 1, 0, 1, 0, 1, 1, true, {50, 100, 150}, {0, 1.25f, 2.5f}, 20},
      {"length and width factors", 1, 0, 1, -0.5f, 2, 0.5f, true, {100, 200, 300}, {0, 5, 10}, 10},
      {"t made 0..1", 2, 0, 1, -0.5f, 1, 1, true, {100, 200, 300}, {0, 1.25f, 2.5f}, 20},
      {"t in curve units", 2, 0, 1, -0.5f, 1, 1, false, {100, 200, 300}, {0, 2.5f, 5}, 20},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RibbonCase c({{0, 0}, {k.span / 2, 0}, {k.span, 0}});
    c.line->lineValues[0] = k.lengthFactor;
    c.line->lineValues[1] = k.widthFactor;
    c.line->lineValues[2] = k.end;
    c.line->lineValues[3] = k.start;
    c.style.pivotX = k.pivot;
    c.style.normalise = k.normalise;
    const std::vector<DX_V::PCT> v = c.Vertices();
    ASSERT_EQ(v.size(), 4 * k.xs.size());
    for (size_t i = 0; i < k.xs.size(); ++i) {
      EXPECT_NEAR(v[4 * i + 1].x, k.xs[i], 1e-3f) << i;
      EXPECT_NEAR(v[4 * i + 2].y - v[4 * i + 1].y, k.halfWidth, 1e-4f) << i;
      EXPECT_NEAR(v[4 * i].v, k.vs[i], 1e-4f) << i;
    }
  }
}

TEST(CurveRibbonTest, ATurnTheOtherWaySwapsTheEdgesTexture) {
  // Up then down turns right: the inner corner (vertex 0) lies below the centre.
  RibbonCase peak({{0, 0}, {0.5f, 0.5f}, {1, 0}});
  const std::vector<DX_V::PCT> v = peak.Vertices();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(peak.ribbon.Side(1).flag, 1);
  EXPECT_EQ((std::vector<float>{v[4].u, v[5].u, v[6].u, v[7].u}), (std::vector<float>{0, 0.5f, 1, 1}));
  EXPECT_LT(v[4].y, v[5].y);
  // Down then up turns the other way: the sides flip, the inner corner above, and the
  // edges' u swap with them so the texture keeps its side.
  RibbonCase valley({{0, 0}, {0.5f, -0.5f}, {1, 0}});
  const std::vector<DX_V::PCT> w = valley.Vertices();
  EXPECT_EQ(valley.ribbon.Side(1).flag, 0);
  EXPECT_EQ((std::vector<float>{w[4].u, w[5].u, w[6].u, w[7].u}), (std::vector<float>{1, 0.5f, 0, 0}));
  EXPECT_GT(w[4].y, w[5].y);
  // The line's matrix turns the band before it is moved to the line: a quarter turn puts
  // the straight band upright.
  RibbonCase upright({{0, 0}, {1, 0}});
  D3DXMatrixRotationZ(&upright.line->localMatrix, D3DX_PI / 2);
  const std::vector<DX_V::PCT> u = upright.Vertices();
  EXPECT_NEAR(u[5].x, 100, 1e-3f);
  EXPECT_NEAR(u[5].y, 150, 1e-3f);
  EXPECT_NEAR(u[6].x, 80, 1e-3f);
}

}  // namespace
