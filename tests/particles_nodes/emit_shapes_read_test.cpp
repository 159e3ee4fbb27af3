/*
 * Tests reading each emitter shape class from hand-written archive blocks at every stored version,
 * and that saving a read shape and reading it again gives the same bytes. Each test writes the
 * class name and version, then the shape's own fields, then force and emitter blocks from
 * geometry_writer. Blocks from before version 2 place figure values in the shape's own fields:
 * three for a sector figure, or width and height for a rectangle. The reader must turn these into
 * the emitter's figure. Version 2 emitter blocks carry an 80 × 90 rectangle instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry_writer.h"
#include "item_read_test.h"
#include "particles_nodes/geometry/emit_shapes.h"
#include "particles_nodes/geometry/field_shapes.h"
#include "particles_nodes/geometry/line_shapes.h"
#include "support/writing_stream.h"

namespace {

using geometry_writer::EmitterBlock;
using geometry_writer::ForceBlock;
using geometry_writer::LineBlock;
using geometry_writer::RectFigure;
using geometry_writer::SplinePoints;

class EmitShapesReadTest : public NodeItemReadTest {
 protected:
  // Saved and read again, the bytes stay the same.
  void ExpectRoundTrip(QXI_PtclSys_Geometry& shape) {
    const std::vector<uint8_t> bytes = SavedBytes(shape);
    // Reads back through the base type, so one helper serves every shape.
    auto again = Read<QXI_PtclSys_Geometry>(ArchiveWriter().Bytes(bytes));
    ASSERT_TRUE(again);
    EXPECT_EQ(SavedBytes(*again), bytes);
  }
};
INSTANTIATE_BOTH_MODES(EmitShapesReadTest);

// The emitter part every shape fixture ends with (version 2: the 80 x 90 rectangle).
void ExpectEmitterFields(const QXI_PSGeometry_Emitter& e, bool storedFigure = true) {
  EXPECT_FLOAT_EQ(e.Lifetime.Value(), 4.5f);
  EXPECT_EQ(e.Count.Value(), 7u);
  EXPECT_EQ(e.Speed.Value(), 30u);
  EXPECT_EQ(e.Attached.Value(), 1);
  EXPECT_EQ(e.Name, L"geo");
  if (!storedFigure) return;
  auto* rect = dynamic_cast<const QXI_VFigure_Rect*>(e.Figure.Value().Get());
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->width.Value(), 80u);
  EXPECT_EQ(rect->height.Value(), 90u);
}

// The drag mode is passed in because the cases show it follows ForceBlock's second argument. The
// exception is version-1 force blocks, which read as 3.
void ExpectForces(const ForceParams& f, int dragMode) {
  EXPECT_EQ(f.DragMode.Value(), dragMode);
  EXPECT_EQ(f.GravityMode.Value(), 2);
  EXPECT_FLOAT_EQ(f.Gravity.ScaledValue(), 15);
  EXPECT_FLOAT_EQ(f.Drag.ScaledValue(), -0.25f);
}

// Older shape blocks lead with 61, 62, 63, which become the sector, its spread and the outer
// radius. The inner radius stays 0.
void ExpectSectorFigure(const QXI_PSGeometry_Emitter& e) {
  auto* sector = dynamic_cast<const QXI_VFigure_Sector*>(e.Figure.Value().Get());
  ASSERT_TRUE(sector);
  EXPECT_EQ(sector->sector.Value(), 61u);
  EXPECT_EQ(sector->sector.spread.Value(), 62u);
  EXPECT_EQ(sector->outerRadius.Value(), 63u);
  EXPECT_EQ(sector->innerRadius.Value(), 0u);
}

TEST_P(EmitShapesReadTest, PointVersions) {
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    w.Block(L"QXI_PSGeomEmit_Point", version);
    // Only version 1 carries the three sector figure values at the front.
    if (version < 2) w.UInt(61).UInt(62).UInt(63);
    // The leading Int is RandomYaw.
    w.Int(1).Bytes(ForceBlock(version < 2 ? 1 : 2, 2, 2, 3, 25).bytes());
    // Version 3 adds InvertDirection, which reads as 0 when absent.
    if (version >= 3) w.Int(1);
    // Version 1 shapes pair with a version 1 emitter block; later ones with version 2.
    w.Bytes(EmitterBlock(version < 2 ? 1 : 2).bytes());
    auto point = Read<QXI_PSGeomEmit_Point>(w);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->RandomYaw.Value(), 1);
    ExpectForces(point->Forces, version < 2 ? 3 : 2);  // old blocks drag by the velocity
    EXPECT_EQ(point->InvertDirection.Value(), version >= 3 ? 1 : 0);
    ExpectEmitterFields(*point, version >= 2);
    if (version < 2) ExpectSectorFigure(*point);
    ExpectRoundTrip(*point);
  }
}

TEST_P(EmitShapesReadTest, SectorAndRectVersions) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    w.Block(L"QXI_PSGeomEmit_Sector", version);
    if (version < 2) w.UInt(61).UInt(62).UInt(63);
    // Sector 135 with spread 40.
    w.UInt(135).UInt(40).Bytes(ForceBlock(2, 1, 2, 3, 25).bytes());
    w.Bytes(EmitterBlock(version).bytes());
    auto sector = Read<QXI_PSGeomEmit_Sector>(w);
    ASSERT_TRUE(sector);
    EXPECT_EQ(sector->Sector.Value(), 135u);
    EXPECT_EQ(sector->Sector.spread.Value(), 40u);
    // The unit vector is rebuilt from the stored angle: cos(135°) ≈ −0.7071.
    EXPECT_NEAR(sector->Sector.UnitX().x, -0.70710678f, 1e-6f);  // recomputed
    ExpectForces(sector->Forces, 1);
    ExpectEmitterFields(*sector, version >= 2);
    if (version < 2) ExpectSectorFigure(*sector);
    ExpectRoundTrip(*sector);
  }
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    w.Block(L"QXI_PSGeomEmit_Rect", version);
    // In version 1 the leading 64 and 65 become the rectangle figure's width and height.
    if (version < 2) w.UInt(64).UInt(65);
    w.UInt(20).UInt(10).Bytes(ForceBlock(2, 0, 2, 3, 25).bytes());
    // Version 3 adds EdgeMode, which reads as 0 when absent.
    if (version >= 3) w.Int(1);
    w.Bytes(EmitterBlock(version < 2 ? 1 : 2).bytes());
    auto rect = Read<QXI_PSGeomEmit_Rect>(w);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->Sector.Value(), 20u);
    EXPECT_EQ(rect->Sector.spread.Value(), 10u);
    ExpectForces(rect->Forces, 0);
    EXPECT_EQ(rect->EdgeMode.Value(), version >= 3 ? 1 : 0);
    ExpectEmitterFields(*rect, version >= 2);
    if (version < 2) {
      auto* figure = dynamic_cast<const QXI_VFigure_Rect*>(rect->Figure.Value().Get());
      ASSERT_TRUE(figure);
      EXPECT_EQ(figure->width.Value(), 64u);
      EXPECT_EQ(figure->height.Value(), 65u);
    }
    ExpectRoundTrip(*rect);
  }
}

TEST_P(EmitShapesReadTest, CircularVersions) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    // OrbitMode 2. Version 2 adds the radial speed 45, its percent and RadialMode 1.
    w.Block(L"QXI_PSGeomEmit_Circular", version).Int(2);
    if (version >= 2) w.UInt(45).UInt(30).Int(1);
    w.Bytes(EmitterBlock(2).bytes());
    auto circular = Read<QXI_PSGeomEmit_Circular>(w);
    ASSERT_TRUE(circular);
    EXPECT_EQ(circular->OrbitMode.Value(), 2);
    // Without the version 2 fields, the expected values are speed 0, percent 1.0 and RadialMode 0.
    EXPECT_FLOAT_EQ(circular->RadialSpeed.ScaledValue(), version >= 2 ? 45.0f : 0.0f);
    EXPECT_NEAR(circular->RadialSpeed.percent.ScaledValue(), version >= 2 ? 0.7f : 1.0f, 1e-6f);
    EXPECT_EQ(circular->RadialMode.Value(), version >= 2 ? 1 : 0);
    ExpectEmitterFields(*circular);
    ExpectRoundTrip(*circular);
  }
}

TEST_P(EmitShapesReadTest, FieldAndStream) {
  // Width 300 and depth 200 read as stored; tilt 40 scales to 0.6.
  auto field = Read<QXI_PSGeomEmit_Field>(ArchiveWriter()
                                              .Block(L"QXI_PSGeomEmit_Field", 1)
                                              .UInt(300)
                                              .UInt(200)
                                              .UInt(40)
                                              .Bytes(EmitterBlock(2).bytes()));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->FieldWidth.Value(), 300u);
  EXPECT_EQ(field->FieldDepth.Value(), 200u);
  EXPECT_FLOAT_EQ(field->Tilt.ScaledValue(), 0.6f);
  ExpectEmitterFields(*field);
  ExpectRoundTrip(*field);

  // Six floats give the start and end points, followed by directions 90 and 180 and the
  // Perspective flag.
  auto stream = Read<QXI_PSGeomEmit_Stream>(ArchiveWriter()
                                                .Block(L"QXI_PSGeomEmit_Stream", 1)
                                                .Float(1)
                                                .Float(2)
                                                .Float(3)
                                                .Float(4)
                                                .Float(5)
                                                .Float(6)
                                                .UInt(90)
                                                .UInt(180)
                                                .Int(1)
                                                .Bytes(EmitterBlock(2).bytes()));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->StreamStart.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(stream->StreamEnd.Value(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(stream->StartDirection.Value(), 90u);
  EXPECT_EQ(stream->EndDirection.Value(), 180u);
  EXPECT_NEAR(stream->StartVector().y, -1, 1e-6f);  // recomputed, pointing up
  // A direction of 180 points along negative x.
  EXPECT_NEAR(stream->EndVector().x, -1, 1e-6f);
  EXPECT_EQ(stream->Perspective.Value(), 1);
  ExpectEmitterFields(*stream);
  ExpectRoundTrip(*stream);
}

TEST_P(EmitShapesReadTest, LineVersionsAndPath) {
  // Two points 100 apart make a path of length 100.
  const auto points = {std::make_pair(0.0f, 0.0f), std::make_pair(100.0f, 0.0f)};
  // Version 1 holds the path above a plain emitter block; later ones the line block.
  const ArchiveWriter v1 = ArchiveWriter()
                               .Block(L"QXI_PSGeomEmit_Line", 1)
                               .Bytes(SplinePoints(points).bytes())
                               .Bytes(EmitterBlock(2).bytes());
  const ArchiveWriter v2 = ArchiveWriter().Block(L"QXI_PSGeomEmit_Line", 2).Bytes(LineBlock(points).bytes());
  for (const ArchiveWriter& w : {v1, v2}) {
    auto line = Read<QXI_PSGeomEmit_Line>(w);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Path.GetPointCount(), 2);
    EXPECT_NEAR(line->Path.GetLength(), 100, 1e-3f);
    // Both layouts are expected to give 30 per segment.
    EXPECT_EQ(line->Path.perSegment, 30);
    ExpectEmitterFields(*line);
    ExpectRoundTrip(*line);
  }

  // AbsoluteDirection 1, direction 270 and spread 25, followed by the same line block.
  auto path = Read<QXI_PSGeomEmit_Path>(ArchiveWriter()
                                            .Block(L"QXI_PSGeomEmit_Path", 1)
                                            .Int(1)
                                            .UInt(270)
                                            .UInt(25)
                                            .Bytes(LineBlock(points).bytes()));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->AbsoluteDirection.Value(), 1);
  EXPECT_EQ(path->Direction.Value(), 270u);
  // A direction of 270 gives a unit vector along negative y.
  EXPECT_NEAR(path->Direction.UnitX().y, -1, 1e-6f);
  EXPECT_EQ(path->Spread.Value(), 25u);
  EXPECT_EQ(path->Path.GetPointCount(), 2);
  ExpectEmitterFields(*path);
  ExpectRoundTrip(*path);
}

}  // namespace
