#pragma once
#include <d3dx9math.h>

#include <memory>
#include <string>
#include <vector>

#include "core/params/angle_params.h"
#include "core/params/media_param_t.h"
#include "core/registry/registry.h"
#include "geometry/paths/spline_path.h"

// An emit figure: a region placed at `offset` from an emitter, from which particles start
// with a start position and a start direction. Readers store values without notice.
class QXI_VFigure : public DS_IOF_Item {
 public:
  static ClassRegistry<IOF_Virtual_ReaderII<QXI_VFigure>>& ReaderRegistry() {
    return FamilyRegistry<QXI_VFigure>();
  }
  static std::unique_ptr<QXI_VFigure> ReadByClassName(DS_IOF_Archive& archive) {
    return ReadFamilyByClassName<QXI_VFigure>(archive);
  }
  // A blank figure of the class registered under `name` (ASCII, widened), or null.
  static std::unique_ptr<QXI_VFigure> CreateByName(const std::string& name);

  virtual const char* GetTypeName() const = 0;
  // Figures have no controls to publish.
  virtual void PublishControls(std::vector<std::unique_ptr<MediaControl>>& controls) {}
  // Adds a start point (offset included) to `position` and gives the unit start direction;
  // `randomYaw` turns both about y by a random angle where the class says so.
  virtual void EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const = 0;
  // Adds a random point of the figure, offset included, to `position`.
  virtual void RandomPoint(D3DXVECTOR3& position) const = 0;
  // Point `index` of a rows x columns grid over the figure, row by row. No rows or no
  // columns give the offset.
  virtual D3DXVECTOR3 GridPoint(int index, int rows, int columns) const = 0;

  // The offset (three floats).
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<D3DXVECTOR3> offset;

 protected:
  void SaveFigureBlock(DS_IOF_Archive& archive) const;
  void LoadFigureBlock(DS_IOF_Archive& archive) { QXI_VFigure::Load(archive, archive.ReadParentVersion()); }
};

// A width x height rectangle centred on the offset.
class QXI_VFigure_Rect final : public QXI_VFigure {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VFigure_Rect"; }

  // Draws the random point; the direction points from the origin through it, or at a
  // random angle (one more draw) from the origin itself. A yaw is one more draw.
  void EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const override;
  // x from the first draw, y from the second.
  void RandomPoint(D3DXVECTOR3& position) const override;
  // Cell centres.
  D3DXVECTOR3 GridPoint(int index, int rows, int columns) const override;

  MediaParamT<unsigned int> width;
  MediaParamT<unsigned int> height;
};

// A ring sector from radius `innerRadius` (A) to `outerRadius` (B), its directions within
// half the spread either side of the sector's direction (degrees, y down).
class QXI_VFigure_Sector final : public QXI_VFigure {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // Recomputes the direction's rotation after storing it.
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VFigure_Sector"; }

  // Draws the radius (unless B is 0; uniform over the ring's area), then the angle, then
  // with a yaw one more angle to turn about y by.
  void EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const override;
  void RandomPoint(D3DXVECTOR3& position) const override;
  // Row 0 is the outermost ring.
  D3DXVECTOR3 GridPoint(int index, int rows, int columns) const override;

  MediaParamT<unsigned int> innerRadius;
  MediaParamT<unsigned int> outerRadius;
  MediaSector sector;

 private:
  // 360 - direction - u / 2 degrees, u uniform in [-spread, spread] (one draw), in radians.
  float DrawAngle() const;
};

// A band of half-width `halfWidth` along a spline path. The half-width is not stored.
class QXI_VFigure_BSpline final : public QXI_VFigure {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VFigure_BSpline"; }

  // The distance along the path (first draw) and the side offset (second); no yaw. A path
  // without samples emits at the offset towards (1, 0, 0).
  void EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const override;
  void RandomPoint(D3DXVECTOR3& position) const override;
  D3DXVECTOR3 GridPoint(int, int, int) const override { return offset.Value(); }

  SplinePath path;
  MediaParamT<unsigned int> halfWidth;
};
