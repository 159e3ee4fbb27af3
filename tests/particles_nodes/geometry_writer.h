#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/archive_writer.h"

// Stored emit geometries as the authoring tool writes them; every field has its own value
// so that a swapped field shows.
namespace geometry_writer {

// An oscillation block: amplitude, speed, then the mode.
inline ArchiveWriter Wave(uint32_t amplitude, uint32_t speed, int32_t mode) {
  return ArchiveWriter().UInt(amplitude).UInt(speed).Long(mode);
}

// An over-life block: its record version, then the seven values.
inline ArchiveWriter OverLife(uint32_t first) {
  ArchiveWriter w;
  w.Long(1);
  for (uint32_t k = 0; k < 7; ++k) w.UInt(first + k);
  return w;
}

// The geometry block with the given name and offset; the other fields as in the fixture
// the tests check.
inline ArchiveWriter GeometryBlock(const std::wstring& name = L"geo", float x = 1, float y = 2, float z = 3) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSys_Geometry", 1)
      .WString(name)
      .Float(x)
      .Float(y)
      .Float(z)
      .Bytes(Wave(11, 12, 1).bytes())  // size
      .Bytes(Wave(13, 14, 2).bytes())  // alpha
      .UInt(15)                        // size base
      .UInt(16)                        // size spread
      .UInt(17)                        // transparency
      .UInt(18)                        // transparency jitter
      .Bytes(OverLife(20).bytes())
      .Bytes(OverLife(30).bytes())
      .Bytes(Wave(41, 42, 1).bytes())  // offset x
      .Bytes(Wave(43, 44, 2).bytes())  // offset y
      .Int(1)                          // spin block version
      .Int(2)
      .UInt(51)
      .UInt(52)
      .Int(1)
      .UInt(53)
      .UInt(54);
}

inline ArchiveWriter RectFigure(uint32_t width, uint32_t height, float x = 0, float y = 0) {
  return ArchiveWriter()
      .Block(L"QXI_VFigure_Rect", 1)
      .UInt(width)
      .UInt(height)
      .Block(L"QXI_VFigure", 1)
      .Float(x)
      .Float(y)
      .Float(0);
}

inline ArchiveWriter SourceBlock(const ArchiveWriter& figure,
                                 const ArchiveWriter& geometry = GeometryBlock()) {
  return ArchiveWriter().Block(L"QXI_PtclSys_Source", 1).Bytes(figure.bytes()).Bytes(geometry.bytes());
}

inline ArchiveWriter GroupBlock(uint32_t rows, uint32_t columns, int32_t random, uint32_t rowStep,
                                uint32_t columnStep, const ArchiveWriter& source) {
  return ArchiveWriter()
      .Block(L"QXI_PSSource_Group", 1)
      .UInt(rows)
      .UInt(columns)
      .Int(random)
      .UInt(rowStep)
      .UInt(columnStep)
      .Bytes(source.bytes());
}

}  // namespace geometry_writer

namespace geometry_writer {

// The emitter block of `version` (the figure only from 2) without its tag.
inline ArchiveWriter EmitterFields(int version, const ArchiveWriter& figure) {
  ArchiveWriter w;
  w.Float(4.5f).UInt(7).Float(1.5f).Float(0.25f).Float(0.75f).UInt(30).UInt(40).Int(1);
  if (version >= 2) w.Bytes(figure.bytes());
  return w.Bytes(GeometryBlock().bytes());
}

inline ArchiveWriter SwarmBlock(uint32_t count, uint32_t width, uint32_t height) {
  return ArchiveWriter()
      .Block(L"QXI_PSGeometry_Swarm", 1)
      .UInt(count)
      .UInt(25)
      .UInt(35)
      .UInt(49)
      .UInt(width)
      .UInt(height)
      .Bytes(GeometryBlock().bytes());
}

}  // namespace geometry_writer

namespace geometry_writer {

// The emitter block of `version` with its tag.
inline ArchiveWriter EmitterBlock(int version, const ArchiveWriter& figure = RectFigure(80, 90)) {
  return ArchiveWriter()
      .Block(L"QXI_PSGeometry_Emitter", version)
      .Bytes(EmitterFields(version, figure).bytes());
}

// A force block of `version`: the drag mode only from 2.
inline ArchiveWriter ForceBlock(int version, int32_t dragMode, int32_t gravityMode, uint32_t gravity,
                                uint32_t drag) {
  ArchiveWriter w;
  w.Int(version);
  if (version >= 2) w.Int(dragMode);
  return w.Int(gravityMode).UInt(gravity).UInt(drag);
}

// B-spline points without handles, as a counted list.
inline ArchiveWriter SplinePoints(std::initializer_list<std::pair<float, float>> points) {
  ArchiveWriter w;
  w.UInt(static_cast<uint32_t>(points.size()));
  for (const auto& p : points) {
    w.Int(1).Float(p.first).Float(p.second).Float(0);
    for (int k = 0; k < 6; ++k) w.Float(0);
  }
  return w;
}

inline ArchiveWriter LineBlock(std::initializer_list<std::pair<float, float>> points) {
  return ArchiveWriter()
      .Block(L"QXI_PSGeometry_Line", 1)
      .Bytes(SplinePoints(points).bytes())
      .Bytes(EmitterBlock(2).bytes());
}

}  // namespace geometry_writer
