#pragma once
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/params/spread_params.h"
#include "player/render/vertex_formats.h"

// The line node's ribbon: a line along x, widened by a width graph and faded by a
// transparency graph, drawn as a band of three vertices per point.

struct RibbonPoint {
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 normalA{0, -1, 0};
  D3DXVECTOR3 normalB{0, 1, 0};
  float t = 0;  // the parameter along the line, 0 to 1
  uint8_t flag = 1;
  float width = 1;
  float r = 1, g = 1, b = 1, a = 1;
};

// A ribbon of n points has 3n - 1 vertices: two edges per point and a middle vertex
// between each pair.
constexpr size_t RibbonVertexCount(size_t points) { return points < 2 ? 0 : 3 * points - 1; }
constexpr size_t RibbonTriangleCount(size_t points) { return points < 2 ? 0 : 4 * (points - 1); }
// Most points a ribbon keeps, so that one ribbon always fits a buffer of 16-bit indices.
constexpr size_t kMaxRibbonPoints = (kMaxVertices + 1) / 3;

class LineRibbonParams {
 public:
  LineRibbonParams();

  // Version, length, then the transparency and the width, each graph, base and spread.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  // The points along the line: the start, one per key of the two graphs below the end
  // (from key 1, the width's first at equal x), then the end. Spreads draw afresh.
  void MakePoints(std::vector<RibbonPoint>& points) const;
  // How many points MakePoints gives; draws nothing.
  size_t PointCount() const;

  MediaParamT<unsigned int> length{100};
  GraphSpreadParam transparency;  // base stored as a percent of transparency
  GraphSpreadParam width;
  int version = 1;

 private:
  template <class Visit>
  void WalkKeys(Visit&& visit) const;
};

class PtclSysParticle;

// A particle's ribbon tint: its colour factors, and its alpha times its parent's world alpha.
D3DXVECTOR4 RibbonTint(const PtclSysParticle& particle);

// One ribbon of `points` under `world`, tinted by `tint` (r, g, b, a factors):
// RibbonVertexCount vertices at `out`.
void WriteRibbonVertices(const std::vector<RibbonPoint>& points, const D3DXMATRIX& world,
                         const D3DXVECTOR4& tint, DX_V::PCT2* out);
// Its 12 (n - 1) indices at `indices`, numbered from `base`.
void WriteRibbonIndices(size_t points, uint16_t base, uint16_t* indices);
