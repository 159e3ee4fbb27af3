/*
 * Checks that each class tag the player reads resolves in the registry of the family it is read
 * through, once every family has been registered. A table pairs each tag with its family and with
 * whether its class is built yet. One test walks the table and looks each tag up through a switch
 * that maps the family to its registry. It expects built tags to be found and pending ones to be
 * absent. It then prints how many tags resolved out of the table's size, as a progress count.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/all_classes.h"
#include "core/registry/registry.h"

// The families whose registries the player reads through.
class DS_2D_Light;
class QXI_TextureSRC;
class DS_SlideContainer;
class QXI_VGeom2D;
class QXI_VGraph;
class QXI_VFigure;
class QXI_Timing;

namespace {

// Selects which registry a tag is looked up in: Generic means the reader registry reached through
// IOF_Virtual_Reader::ReaderRegistry(), Item means FamilyRegistry<QXI_IOF_Item>, and each other
// enumerator means FamilyRegistry of the class with its own name. A new family needs an enumerator
// here, a declared class above and a case in IsRegistered, or its rows fall through to false.
enum class Family {
  Generic,
  Item,
  DS_2D_Light,
  QXI_TextureSRC,
  DS_SlideContainer,
  QXI_VGeom2D,
  QXI_VGraph,
  QXI_VFigure,
  QXI_Timing
};

// Answers whether the tag is present in the one registry the family names, by testing Find for a
// non-null result. Other registries are never consulted, so a class registered under a different
// family than its row gives reads as not found. For example {Family::QXI_Timing,
// L"QXI_RandomTimeLine"} looks only in FamilyRegistry<QXI_Timing>.
bool IsRegistered(Family family, const wchar_t* tag) {
  switch (family) {
    case Family::Generic:
      return IOF_Virtual_Reader::ReaderRegistry().Find(tag) != nullptr;
    case Family::Item:
      return FamilyRegistry<QXI_IOF_Item>().Find(tag) != nullptr;
    case Family::DS_2D_Light:
      return FamilyRegistry<DS_2D_Light>().Find(tag) != nullptr;
    case Family::QXI_TextureSRC:
      return FamilyRegistry<QXI_TextureSRC>().Find(tag) != nullptr;
    case Family::DS_SlideContainer:
      return FamilyRegistry<DS_SlideContainer>().Find(tag) != nullptr;
    case Family::QXI_VGeom2D:
      return FamilyRegistry<QXI_VGeom2D>().Find(tag) != nullptr;
    case Family::QXI_VGraph:
      return FamilyRegistry<QXI_VGraph>().Find(tag) != nullptr;
    case Family::QXI_VFigure:
      return FamilyRegistry<QXI_VFigure>().Find(tag) != nullptr;
    case Family::QXI_Timing:
      return FamilyRegistry<QXI_Timing>().Find(tag) != nullptr;
  }
  // Reached only when family holds a value outside the listed enumerators, for instance one cast
  // from an integer; each listed case returns before this line.
  return false;
}

// Whether the class behind a tag has been built. A tag moves from pending to built in the
// change that builds and registers its class.
enum State { kPending, kBuilt };

// One row of the table: the registry to search, the tag to look up there, and whether the test
// expects it to be found. The tag points at a wide string literal, so rows hold no storage of
// their own.
struct TagEntry {
  Family family;
  const wchar_t* tag;
  State state;
};

// Every row is currently kBuilt, so every tag here must resolve. Rows are checked one at a time,
// so their order only affects the order of failure messages; a repeated row would be checked twice
// and counted twice in the printed total. Counting the groups gives 102 Generic, 45 plus 18 Item,
// 7 light, 5 texture, 1 slide container, 9 geometry, 4 graph, 3 figure, 4 timing and the 2
// trailing Item rows, 200 in all.
const TagEntry kTags[] = {
    // Scene objects read by tag alone.
    {Family::Generic, L"QXI_ThroughSpaceCtrl", kBuilt},
    {Family::Generic, L"QXI_PSTree_Root", kBuilt},
    {Family::Generic, L"QXI_PtclSysPreset", kBuilt},
    {Family::Generic, L"QXI_FieldPtclSys", kBuilt},
    {Family::Generic, L"QXI_GrovingLine", kBuilt},
    {Family::Generic, L"QXI_SlidingLine", kBuilt},
    {Family::Generic, L"QXI_ShootingLine", kBuilt},
    {Family::Generic, L"QXI_WavingLine", kBuilt},
    {Family::Generic, L"QXI_Tears", kBuilt},
    {Family::Generic, L"QXI_ParticlePath", kBuilt},
    {Family::Generic, L"QXI_ParticleTrace", kBuilt},
    {Family::Generic, L"QXI_PtclSys_Constructor", kBuilt},
    {Family::Generic, L"QXI_PtclSys_Builder", kBuilt},
    {Family::Generic, L"QXI_2DTex", kBuilt},
    {Family::Generic, L"QXI_3DTex", kBuilt},
    {Family::Generic, L"DS_GodRayConstructor", kBuilt},
    {Family::Generic, L"DS_SparkleConstructor", kBuilt},
    {Family::Generic, L"DS_FlowConstructor", kBuilt},
    {Family::Generic, L"DS_FishConstructor", kBuilt},
    {Family::Generic, L"DS_GhostConstructor", kBuilt},
    {Family::Generic, L"DS_FogConstructor", kBuilt},
    {Family::Generic, L"DS_LightingConstructor", kBuilt},
    {Family::Generic, L"DS_GrassConstructor", kBuilt},
    {Family::Generic, L"DS_RainConstructor", kBuilt},
    {Family::Generic, L"DS_StatObjConstructor", kBuilt},
    {Family::Generic, L"DS_FlowerConstructor", kBuilt},
    {Family::Generic, L"DS_BirdConstructor", kBuilt},
    {Family::Generic, L"DS_DischargeConstructor", kBuilt},
    {Family::Generic, L"DS_DischargeFXConstructor", kBuilt},
    {Family::Generic, L"DS_3D_in_2D_array_Constructor", kBuilt},
    {Family::Generic, L"DS_ButterflyConstructor", kBuilt},
    {Family::Generic, L"DS_ClockConstructor", kBuilt},
    {Family::Generic, L"DS_Bling", kBuilt},
    {Family::Generic, L"DS_CustomAirBrush", kBuilt},
    {Family::Generic, L"DS_TwinklingStars", kBuilt},
    {Family::Generic, L"DS_Aurora", kBuilt},
    {Family::Generic, L"DS_AnimatedFont", kBuilt},
    {Family::Generic, L"QXI_BrownAnimation", kBuilt},
    {Family::Generic, L"QXI_Firefly", kBuilt},
    {Family::Generic, L"DS_BackgroundCopy", kBuilt},
    {Family::Generic, L"DS_WavesFX", kBuilt},
    {Family::Generic, L"DS_LightFX", kBuilt},
    {Family::Generic, L"DS_PatternBrush", kBuilt},
    {Family::Generic, L"DS_PatternBrushC", kBuilt},
    {Family::Generic, L"DS_WaterFX", kBuilt},
    {Family::Generic, L"DS_MoveFX", kBuilt},
    {Family::Generic, L"DS_FireFX", kBuilt},
    {Family::Generic, L"DS_ExpandFX", kBuilt},
    {Family::Generic, L"DS_RadialWaveFX", kBuilt},
    {Family::Generic, L"DS_RotationFX", kBuilt},
    {Family::Generic, L"DS_WaterfallFX", kBuilt},
    {Family::Generic, L"DS_BendFX", kBuilt},
    {Family::Generic, L"DS_LightFX_II", kBuilt},
    {Family::Generic, L"DS_CloudFX", kBuilt},
    {Family::Generic, L"DS_PerspectiveFX", kBuilt},
    {Family::Generic, L"DS_EmberwingLinear", kBuilt},
    {Family::Generic, L"DS_DayToNight", kBuilt},
    {Family::Generic, L"DS_StretchFX", kBuilt},
    {Family::Generic, L"DS_EmberwingRadial", kBuilt},
    {Family::Generic, L"DS_EmberwingVortical", kBuilt},
    {Family::Generic, L"DS_HeatDistortion", kBuilt},
    {Family::Generic, L"DS_BumpFX", kBuilt},
    {Family::Generic, L"DS_LightWaveFX", kBuilt},
    {Family::Generic, L"DS_BlureFX", kBuilt},
    {Family::Generic, L"DS_ExplosionConstructor", kBuilt},
    {Family::Generic, L"DS_FallingStars", kBuilt},
    {Family::Generic, L"DS_FireworkSimple", kBuilt},
    {Family::Generic, L"DS_LightningGN", kBuilt},
    {Family::Generic, L"DS_Plant", kBuilt},
    {Family::Generic, L"DS_PtclFog", kBuilt},
    {Family::Generic, L"DS_PtclFire", kBuilt},
    {Family::Generic, L"DS_WaterJet", kBuilt},
    {Family::Generic, L"DS_RainOnGlass", kBuilt},
    {Family::Generic, L"DS_BokehLights", kBuilt},
    {Family::Generic, L"QXI_FontainPtclSys", kBuilt},
    {Family::Generic, L"DS_LightBeams", kBuilt},
    {Family::Generic, L"DS_RayOfLight", kBuilt},
    {Family::Generic, L"DS_PtclSmoke", kBuilt},
    {Family::Generic, L"DS_PtclSmoke2", kBuilt},
    {Family::Generic, L"DS_PtclSmoke3", kBuilt},
    {Family::Generic, L"DS_PtclFireStream", kBuilt},
    {Family::Generic, L"DS_Shimmer", kBuilt},
    {Family::Generic, L"DS_RadialRays", kBuilt},
    {Family::Generic, L"QXI_SprayPtclSys", kBuilt},
    {Family::Generic, L"QXI_BurstPtclSys", kBuilt},
    {Family::Generic, L"QXI_SplashPtclSys", kBuilt},
    {Family::Generic, L"QXI_VortexPtclSys", kBuilt},
    {Family::Generic, L"DS_StreamPtclSys", kBuilt},
    {Family::Generic, L"DS_Smoke", kBuilt},
    {Family::Generic, L"DS_StaticAnimation", kBuilt},
    {Family::Generic, L"DS_BrownAnimation", kBuilt},
    {Family::Generic, L"DS_PathAnimtion", kBuilt},
    {Family::Generic, L"QXI_StaticObject", kBuilt},
    {Family::Generic, L"QXI_SigleObjectPath", kBuilt},
    {Family::Generic, L"DS_StaticTextConstructor", kBuilt},
    {Family::Generic, L"DS_ScrollingTextConstructor", kBuilt},
    {Family::Generic, L"DS_TextLinkConstructor", kBuilt},
    {Family::Generic, L"DS_StaticText", kBuilt},
    {Family::Generic, L"DS_ScrollingTex", kBuilt},
    {Family::Generic, L"DS_TextLink", kBuilt},
    {Family::Generic, L"DS_MP3_Constructor", kBuilt},
    {Family::Generic, L"DS_WAV_Constructor", kBuilt},
    // Items read through the item registry: nodes, physics, motion laws, emit geometry.
    {Family::Item, L"QXI_PSTree_Stem", kBuilt},
    {Family::Item, L"QXI_PSTree_Leaf", kBuilt},
    {Family::Item, L"QXI_PSTree_Trace", kBuilt},
    {Family::Item, L"QXI_PSTree_Curve", kBuilt},
    {Family::Item, L"QXI_PartyBalloon", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Picture", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Line", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Trace", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Blank", kBuilt},
    {Family::Item, L"QXI_PtclSysNodePic_Explode", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Root", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Emitter", kBuilt},
    {Family::Item, L"QXI_PtclSysNode_Track", kBuilt},
    {Family::Item, L"QXI_PtclSysMLaw_Kinematic", kBuilt},
    {Family::Item, L"QXI_PtclSysMLaw_Radial", kBuilt},
    {Family::Item, L"QXI_PtclSysMLaw_Vector", kBuilt},
    {Family::Item, L"QXI_PtclSysMLaw_Spiral", kBuilt},
    {Family::Item, L"QXI_PtclSysMLCentred_Tunel", kBuilt},
    {Family::Item, L"QXI_PtclSysMLaw_Normal", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_SourceFig", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_Lattice", kBuilt},
    {Family::Item, L"QXI_PSGeometry_Point", kBuilt},
    {Family::Item, L"QXI_PSGeometry_Trace", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Point", kBuilt},
    {Family::Item, L"QXI_PSGeometry_Swarm", kBuilt},
    {Family::Item, L"QXI_PSSource_Group", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Sector", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Rect", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Stream", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Line", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Path", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Field", kBuilt},
    {Family::Item, L"QXI_PSGeomEmit_Circular", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_LineCurv", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_PerlinCurv", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_FractalCurv", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_TraceLine", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_RootPnt", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_ConstPntGroup", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_PntCloud", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_Track", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_Swarm", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_Flow", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_TrackPerspective", kBuilt},
    {Family::Item, L"QXI_PtclSysPhys_ExplodingPic", kBuilt},
    // Items read through the item registry: the per-particle effects.
    {Family::Item, L"QXI_PtclSysEffect_Pulsation", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_Vibration", kBuilt},
    {Family::Item, L"QXI_OrientationInMotion", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_AlignToSource", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_Swinging", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_Deformation", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_ColorV", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_ColorD", kBuilt},
    {Family::Item, L"QXI_PtclSysEff_VariatorMF", kBuilt},
    {Family::Item, L"QXI_PtclSysEff_Graph", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_AngleBase", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_Spin", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_AngleDyn", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_ForceGravitation", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_ForceDrag", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_BgTex", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_ScrollTex", kBuilt},
    {Family::Item, L"QXI_PtclSysEffect_MotionLaw", kBuilt},
    // DS_2D_Light
    {Family::DS_2D_Light, L"DS_2D_Light", kBuilt},
    {Family::DS_2D_Light, L"DS_FlameLight", kBuilt},
    {Family::DS_2D_Light, L"DS_GlassBallLight", kBuilt},
    {Family::DS_2D_Light, L"DS_MatrixCodeLight", kBuilt},
    {Family::DS_2D_Light, L"FakeUndervater", kBuilt},
    {Family::DS_2D_Light, L"FakeLake2D", kBuilt},
    {Family::DS_2D_Light, L"DS_WaterRingLight", kBuilt},
    // QXI_TextureSRC
    {Family::QXI_TextureSRC, L"QXI_ResIDTex", kBuilt},
    {Family::QXI_TextureSRC, L"QXI_ImgFileTex", kBuilt},
    {Family::QXI_TextureSRC, L"QXI_SoftCircleTex", kBuilt},
    {Family::QXI_TextureSRC, L"QXI_TextTexure", kBuilt},
    {Family::QXI_TextureSRC, L"QXI_PolygonTex", kBuilt},
    // DS_SlideContainer
    {Family::DS_SlideContainer, L"DS_SlideContainer", kBuilt},
    // QXI_VGeom2D
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_BSpline", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Polyline", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_CubicSpline", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_LineSegment", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Stripe", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Rect", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Sector", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Spiral", kBuilt},
    {Family::QXI_VGeom2D, L"QXI_VGeom2D_Sphere", kBuilt},
    // QXI_VGraph
    {Family::QXI_VGraph, L"QXI_VGraph_Const", kBuilt},
    {Family::QXI_VGraph, L"QXI_VGraph_Line", kBuilt},
    {Family::QXI_VGraph, L"QXI_VGraph_QBezier", kBuilt},
    {Family::QXI_VGraph, L"QXI_VGraph_StraightLine", kBuilt},
    // QXI_VFigure
    {Family::QXI_VFigure, L"QXI_VFigure_Rect", kBuilt},
    {Family::QXI_VFigure, L"QXI_VFigure_Sector", kBuilt},
    {Family::QXI_VFigure, L"QXI_VFigure_BSpline", kBuilt},
    // QXI_Timing
    {Family::QXI_Timing, L"QXI_ContinuesTimeLine", kBuilt},
    {Family::QXI_Timing, L"QXI_RandomTimeLine", kBuilt},
    {Family::QXI_Timing, L"QXI_ManualTimeLine", kBuilt},
    {Family::QXI_Timing, L"QXI_DependedTimeLine", kBuilt},
    // Registered by the shape-nest physics.
    {Family::Item, L"QXI_PtclSysPhys_PntNest", kBuilt},
    // Written by tree nodes made without a geometry of their own.
    {Family::Item, L"QXI_PtclSys_Geometry", kBuilt},
};

// Failures are reported with EXPECT rather than ASSERT. One run therefore lists every tag that is
// missing or wrongly registered instead of stopping at the first, and the count below is printed
// whether or not any expectation failed.
TEST(ClassTagsTest, EveryBuiltTagResolvesInItsFamily) {
  // Every lookup below assumes the families have been registered, so this call has to come before
  // the loop.
  RegisterAllClasses();
  int registered = 0;
  for (const TagEntry& entry : kTags) {
    const bool found = IsRegistered(entry.family, entry.tag);
    // The bool adds as 0 or 1, so registered counts every tag found, built or pending alike.
    registered += found;
    // Built rows must be found and pending rows must not. Registering a class therefore forces its
    // row to change from kPending to kBuilt in the same change, and a row marked kBuilt before its
    // class is registered fails as well.
    if (entry.state == kBuilt) {
      EXPECT_TRUE(found) << "not registered: " << testing::PrintToString(std::wstring(entry.tag));
    } else {
      // The mirror check: a pending row whose tag already resolves is reported, naming the tag so
      // its row can be moved to kBuilt.
      EXPECT_FALSE(found) << "registered but still listed as pending: "
                          << testing::PrintToString(std::wstring(entry.tag));
    }
  }
  // Prints progress rather than asserting it: std::size gives the row count, cast to int to match
  // %d. With the current table of 200 built rows all found, the line reads "tags registered: 200
  // of 200". A tag missing from its registry lowers the first number and also fails the
  // expectation above.
  std::printf("tags registered: %d of %d\n", registered, static_cast<int>(std::size(kTags)));
}

}  // namespace
