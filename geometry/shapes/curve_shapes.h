#pragma once
#include <d3dx9math.h>

#include <memory>
#include <string>

#include "core/params/safe_ptr.h"
#include "geometry/paths/smart_curves.h"
#include "geometry/shapes/vgeom2d.h"

// A shape that follows a curve: u runs along it by arc length, v is not used, and the
// normal is the curve's direction at the nearest point turned a quarter to the left on
// screen.
class QXI_VGeom2D_Curve : public QXI_VGeom2D {
 public:
  QXI_VGeom2D_Curve(const QXI_VGeom2D_Curve&) = delete;
  QXI_VGeom2D_Curve& operator=(const QXI_VGeom2D_Curve&) = delete;

  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override;
  D3DXVECTOR3 GetCentre() const override;
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;

  // `shape` as a counted curve shape; an empty pointer (and `shape` freed) when it is none
  // or not a curve shape.
  static DS_SafePtr<QXI_VGeom2D_Curve> FromShape(std::unique_ptr<QXI_VGeom2D> shape);

  // A blank shape of the named class, or an empty pointer when that is not a curve shape.
  virtual DS_SafePtr<QXI_VGeom2D_Curve> CreateCurveCopy(const std::string& className) const;
  virtual float GetLength() const { return curve_->GetLength(); }
  virtual bool PointAtDistance(float distance, float sideOffset, D3DXVECTOR3& outPoint,
                               D3DXVECTOR3* outDirection) const {
    return curve_->PointAtDistance(distance, sideOffset, outPoint, outDirection);
  }

  QXI_Curve& Curve() const { return *curve_; }

  void Load(DS_IOF_Archive& archive, int) { LoadBaseBlock(archive); }

 protected:
  // `curve` is a member of the derived class: only its address is taken here.
  explicit QXI_VGeom2D_Curve(QXI_Curve& curve) : curve_(&curve) {}

  static void SaveCurveBlock(DS_IOF_Archive& archive) {
    archive.WriteBlockHead(L"QXI_VGeom2D_Curve", 2);
    SaveBaseBlock(archive);
  }

 private:
  QXI_Curve* curve_;
};

// A curve shape whose curve is made from its own nodes, rebuilt whenever they change here.
// Nodes are appended as they are: the curve's insert rule, which reshapes handles, is for
// editing and does not apply.
class QXI_VGeom2D_NodeDefined : public QXI_VGeom2D_Curve {
 public:
  // As the base, then this shape's nodes appended to the copy in order, so a polyline can
  // become a spline through the same points.
  DS_SafePtr<QXI_VGeom2D_Curve> CreateCurveCopy(const std::string& className) const override;

  // Null past the end.
  DX_SmartPnt* GetNode(int index) const { return Curve().GetPoint(index); }
  // Appends a node of this shape's kind made from `point`, then rebuilds.
  void AddNode(const DX_SmartPnt& point);

  // The node count and nodes, a rebuild, then the parent block. The version is not used.
  bool Load(DS_IOF_Archive& archive, int version);

 protected:
  using QXI_VGeom2D_Curve::QXI_VGeom2D_Curve;

  // Appends without rebuilding.
  virtual void AppendNode(const DX_SmartPnt& point) = 0;
  virtual void ReadNodes(DS_IOF_Archive& archive) = 0;
  virtual void WriteNodes(DS_IOF_Archive& archive) const = 0;

  // The node list, then the curve block.
  void SaveNodeList(DS_IOF_Archive& archive) const;
};

class QXI_VGeom2D_Polyline : public QXI_VGeom2D_NodeDefined {
 public:
  QXI_VGeom2D_Polyline() : QXI_VGeom2D_NodeDefined(nodeCurve_) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_VGeom2D_NodeDefined::Load(archive, version); }
  const char* GetTypeName() const override { return "QXI_VGeom2D_Polyline"; }
  // Shares the nodes; the clone samples on its own.
  std::unique_ptr<QXI_VGeom2D> Clone() const override;
  // Appends a corner at each end, even on a line segment.
  bool SetLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override;
  // Of the nodes in x and y, at the first node's depth; false with no nodes.
  bool GetBounds(D3DXVECTOR3& outMin, D3DXVECTOR3& outMax) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitPolyline(*this); }

  QXI_SmartPolyline& NodeCurve() { return nodeCurve_; }
  const QXI_SmartPolyline& NodeCurve() const { return nodeCurve_; }

 protected:
  explicit QXI_VGeom2D_Polyline(const QXI_SmartPolyline& source)
      : QXI_VGeom2D_NodeDefined(nodeCurve_), nodeCurve_(source) {}

  void AppendNode(const DX_SmartPnt& point) override;
  void ReadNodes(DS_IOF_Archive& archive) override;
  void WriteNodes(DS_IOF_Archive& archive) const override;

 private:
  QXI_SmartPolyline nodeCurve_;
};

// A polyline of one segment: it takes nodes only through SetLine.
class QXI_VGeom2D_LineSegment final : public QXI_VGeom2D_Polyline {
 public:
  QXI_VGeom2D_LineSegment() = default;

  bool Save(DS_IOF_Archive& archive) override;
  // The polyline block's head is read and not checked.
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_LineSegment"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override;

 protected:
  void AppendNode(const DX_SmartPnt&) override {}

 private:
  explicit QXI_VGeom2D_LineSegment(const QXI_SmartPolyline& source) : QXI_VGeom2D_Polyline(source) {}
};

class QXI_VGeom2D_CubicSpline final : public QXI_VGeom2D_NodeDefined {
 public:
  QXI_VGeom2D_CubicSpline() : QXI_VGeom2D_NodeDefined(nodeCurve_) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_VGeom2D_NodeDefined::Load(archive, version); }
  const char* GetTypeName() const override { return "QXI_VGeom2D_CubicSpline"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitCubicSpline(*this); }

  QXI_SmartCubicSpline& NodeCurve() { return nodeCurve_; }
  const QXI_SmartCubicSpline& NodeCurve() const { return nodeCurve_; }

 protected:
  void AppendNode(const DX_SmartPnt& point) override;
  void ReadNodes(DS_IOF_Archive& archive) override;
  void WriteNodes(DS_IOF_Archive& archive) const override;

 private:
  explicit QXI_VGeom2D_CubicSpline(const QXI_SmartCubicSpline& source)
      : QXI_VGeom2D_NodeDefined(nodeCurve_), nodeCurve_(source) {}

  QXI_SmartCubicSpline nodeCurve_;
};

class QXI_VGeom2D_BSpline final : public QXI_VGeom2D_NodeDefined {
 public:
  QXI_VGeom2D_BSpline() : QXI_VGeom2D_NodeDefined(nodeCurve_) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_VGeom2D_NodeDefined::Load(archive, version); }
  const char* GetTypeName() const override { return "QXI_VGeom2D_BSpline"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override;
  // Two nodes whose handles reach 0.3 of the way towards each other.
  bool SetLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitBSpline(*this); }

  QXI_SmartBSpline& NodeCurve() { return nodeCurve_; }
  const QXI_SmartBSpline& NodeCurve() const { return nodeCurve_; }

 protected:
  void AppendNode(const DX_SmartPnt& point) override;
  void ReadNodes(DS_IOF_Archive& archive) override;
  void WriteNodes(DS_IOF_Archive& archive) const override;

 private:
  explicit QXI_VGeom2D_BSpline(const QXI_SmartBSpline& source)
      : QXI_VGeom2D_NodeDefined(nodeCurve_), nodeCurve_(source) {}

  QXI_SmartBSpline nodeCurve_;
};
