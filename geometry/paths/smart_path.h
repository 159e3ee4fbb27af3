#pragma once
#include <vector>

#include "core/archive/archive.h"
#include "core/params/safe_ptr.h"
#include "geometry/paths/control_points.h"
#include "geometry/paths/path_ctrl_points.h"
#include "geometry/paths/undo_vector_ctrl.h"

// A path over shared control points of kind P, with an undo history of its point vector.
// Owners read and write the points' coordinates directly, without notification.
template <class P>
class SmartPath : public QXI_PathCtrlPoints {
 public:
  using Point = P;
  using PointPtr = DS_SafePtr<P>;

  SmartPath() { undo_.Attach(this); }
  // Shares the other path's points (each gains a reference) and copies its samples and
  // settings; the copy has its own undo history and no other control.
  SmartPath(const SmartPath& other) : QXI_PathCtrlPoints(other), points_(other.points_) {
    undo_.Attach(this);
  }
  // Takes the other path's points, samples and settings without notifying; this path
  // keeps its controls.
  SmartPath& operator=(const SmartPath& other) {
    QXI_PathCtrlPoints::operator=(other);
    points_ = other.points_;
    return *this;
  }
  // The undo history goes with this part, so it leaves the list before the base part
  // tells the remaining controls that the path is gone.
  ~SmartPath() override { undo_.Detach(); }

  int GetPointCount() const override { return static_cast<int>(points_.size()); }

  void RemovePoint(int index, MediaControl* source) override {
    if (index < 0 || index >= GetPointCount()) return;
    points_.erase(points_.begin() + index);
    NotifyChanged(source);
  }

  P* GetPoint(int index) const override {
    return index >= 0 && index < GetPointCount() ? points_[index].Get() : nullptr;
  }

  P* InsertPoint(const DX_SmartPnt& point, MediaControl* source) override {
    PointPtr added = CopyControlPoint<P>(point);
    PrepareAppend(*added);
    points_.push_back(added);
    NotifyChanged(source);
    return added.Get();
  }

  // An unsigned count, then each point; the path is cleared first and rebuilt after.
  void Load(DS_IOF_Archive& archive) {
    ReadPointVector(archive, points_);
    Rebuild();
  }
  void Save(DS_IOF_Archive& archive) const { WritePointVector(archive, points_); }

  std::vector<PointPtr>& PointVector() { return points_; }
  const std::vector<PointPtr>& PointVector() const { return points_; }
  UndoVectorCtrl<PointPtr, SmartPath>& UndoControl() { return undo_; }

 protected:
  // A point about to be appended; kinds with handles shape them here.
  virtual void PrepareAppend(P& added) {}

 private:
  std::vector<PointPtr> points_;
  UndoVectorCtrl<PointPtr, SmartPath> undo_;
};

// The stops a camera travels between, in order: GetPoint gives each stop with its
// position, duration and zoom, and the camera keeps the path inside its own stored block
// through Load and Save.
class CameraPath : public SmartPath<DX_CamPathPnt> {};
