/*
 * Keeps a scene object's view rectangle as fractions of the current scene size, mirrors them as
 * pixel edges for editing, and runs the object's frame clock. Pixel edges reach the fractions
 * through the bound setters, and SyncViewRectPixels carries the fractions back to the pixels.
 * Edges, GetViewQuad and the random points multiply the fractions by the scene size read at the
 * moment of the call. Save and Load must keep the same field order, and the frame speed is present
 * only from block version 2.
 */
#include "objects/sprites/view_obj_ctrl.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "player/document/scene_frame.h"

float SceneWidth() { return static_cast<float>(GetCurrentSceneFrame().width); }
float SceneHeight() { return static_cast<float>(GetCurrentSceneFrame().height); }

namespace {

// Stores `pixels` in `edge` when they differ, telling its controls.
void SyncEdge(MediaParamT<int>& edge, float size, float fraction) {
  // Truncation drops any part of a pixel: with a width of 1000 and a fraction of 0.3337, the edge
  // becomes 333.
  edge.Set(TruncateToInt(size * fraction));
}

// A fraction from a pixel edge; none while the scene has no size.
void TakeFraction(float& fraction, int pixels, float size) {
  // With a width of 1000, 333 pixels give 0.333. A zero size leaves the old fraction in place, so
  // no division by zero happens.
  if (size != 0) fraction = static_cast<float>(pixels) / size;
}

}  // namespace

DS_ViewObjCtrl::DS_ViewObjCtrl() { BindViewRect(); }

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      viewRect(other.viewRect),
      frameSpeed(other.frameSpeed),
      viewFlag(other.viewFlag),
      viewLeft(other.viewLeft),
      viewRight(other.viewRight),
      viewTop(other.viewTop),
      viewBottom(other.viewBottom) {
  // Binding comes after every field is copied, so the copy's fractions are re-derived from its own
  // pixel edges.
  BindViewRect();
}

bool DS_ViewObjCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ViewObjCtrl", 2);
  WriteMediaRectangle(archive, viewRect);
  // The fractions follow the pixel rectangle in the order left, right, top, bottom, which is the
  // order Load reads them back.
  for (float fraction : {viewLeft, viewRight, viewTop, viewBottom}) archive->WriteFloat(fraction);
  archive->WriteBool(viewFlag);
  archive->WriteUInt(frameSpeed.Value());
  return DS_ABObj_Constructor::Save(archive);
}

void DS_ViewObjCtrl::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaRectangle(archive, viewRect);
  for (float* fraction : {&viewLeft, &viewRight, &viewTop, &viewBottom}) archive->ReadFloat(*fraction);
  archive->ReadBool(viewFlag);
  // Version 1 blocks carry no frame speed, so it keeps its default of 50.
  if (version > 1) archive->ReadUInt(frameSpeed.Value());
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_ViewObjCtrl::Restart() {
  frameStep = 0;
  frameTime = 0;
  lastFrameInput = 0;
}

void SetQuadEdges(QuadCorners& quad, const ViewEdges& e) {
  const float xs[4] = {e.left, e.left, e.right, e.right};
  const float ys[4] = {e.bottom, e.top, e.bottom, e.top};
  for (int i = 0; i < 4; ++i) {
    quad.corners[i].x = xs[i];
    quad.corners[i].y = ys[i];
  }
}

void SetQuadEdges(QuadCorners& quad, const MediaRectangle& rect) {
  SetQuadEdges(quad, {static_cast<float>(rect.left.Value()), static_cast<float>(rect.right.Value()),
                      static_cast<float>(rect.top.Value()), static_cast<float>(rect.bottom.Value())});
}

// The edges are computed from the fractions at call time, so the quad follows a change of scene
// size.
void DS_ViewObjCtrl::GetViewQuad(QuadCorners& quad) const { SetQuadEdges(quad, Edges()); }

void DS_ViewObjCtrl::SyncViewRectPixels() {
  const float w = SceneWidth(), h = SceneHeight();
  SyncEdge(viewRect.left, w, viewLeft);
  SyncEdge(viewRect.right, w, viewRight);
  SyncEdge(viewRect.top, h, viewTop);
  SyncEdge(viewRect.bottom, h, viewBottom);
}

void DS_ViewObjCtrl::BindViewRect() {
  // The pixels are written from the fractions before any setter is bound to them.
  SyncViewRectPixels();
  bindings_.BindValue(&DS_ViewObjCtrl::SetViewLeft, &viewRect.left);
  bindings_.BindValue(&DS_ViewObjCtrl::SetViewRight, &viewRect.right);
  bindings_.BindValue(&DS_ViewObjCtrl::SetViewTop, &viewRect.top);
  bindings_.BindValue(&DS_ViewObjCtrl::SetViewBottom, &viewRect.bottom);
}

void DS_ViewObjCtrl::SetViewLeft(int pixels) { TakeFraction(viewLeft, pixels, SceneWidth()); }
void DS_ViewObjCtrl::SetViewRight(int pixels) { TakeFraction(viewRight, pixels, SceneWidth()); }
void DS_ViewObjCtrl::SetViewTop(int pixels) { TakeFraction(viewTop, pixels, SceneHeight()); }
void DS_ViewObjCtrl::SetViewBottom(int pixels) { TakeFraction(viewBottom, pixels, SceneHeight()); }

ViewEdges DS_ViewObjCtrl::Edges() const {
  const float w = SceneWidth(), h = SceneHeight();
  // With a width of 800 and viewLeft 0.25, the left edge lies at 200.
  return {w * viewLeft, w * viewRight, h * viewTop, h * viewBottom};
}

D3DXVECTOR3 DS_ViewObjCtrl::RandomPointInView() const { return RandomPointInViewInset(0, 0); }

D3DXVECTOR3 DS_ViewObjCtrl::RandomPointInViewInset(float halfWidth, float halfHeight) const {
  const ViewEdges e = Edges();
  const float x = RandomInRange(e.left + halfWidth, e.right - halfWidth);
  const float y = RandomInRange(e.top + halfHeight, e.bottom - halfHeight);
  return D3DXVECTOR3(x, y, 0);
}

void DS_ViewObjCtrl::StepFrameClock(float t) {
  frameStep = std::min(std::fabs(t - lastFrameInput), 0.2f);
  lastFrameInput = t;
  // From t 1.0 to 1.1 at frame speed 50, the step is 0.1 x 50 x 0.02 = 0.1. A jump of 3 s is
  // capped and counts as 0.2 x 1 = 0.2.
  frameStep *= static_cast<float>(frameSpeed.Value()) * 0.02f;
  frameTime += frameStep;
}
