#pragma once
#include <d3dx9math.h>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/registry/item.h"

class DX_SmartPnt;
class DX_BSplinePnt;
class QXI_CornerBSplinePnt;

// Tells the kinds of control point apart without casts; each point calls the operation of
// its own kind.
class ControlPointVisitor {
 public:
  virtual void VisitCorner(QXI_CornerBSplinePnt& point) = 0;
  virtual void VisitBSpline(DX_BSplinePnt& point) = 0;
  virtual void VisitPoint(DX_SmartPnt& point) = 0;

 protected:
  ~ControlPointVisitor() = default;
};

// An undoable point (x, y, depth): the position part of every control point. It carries a
// shared holder, empty at first, that copies of the point share.
class DX_SmartPnt : public MediaParamT<D3DXVECTOR3> {
 public:
  DX_SmartPnt() = default;
  explicit DX_SmartPnt(const D3DXVECTOR3& position) : MediaParamT<D3DXVECTOR3>(position) {}
  DX_SmartPnt(const DX_SmartPnt&) = default;
  // Takes the value without notifying, and the other point's holder in place of its own.
  DX_SmartPnt& operator=(const DX_SmartPnt&) = default;

  virtual void Accept(ControlPointVisitor& visitor) { visitor.VisitPoint(*this); }

  const DS_SafePtr<DS_IOF_Item>& Shared() const { return shared_; }

 private:
  DS_SafePtr<DS_IOF_Item> shared_;
};
