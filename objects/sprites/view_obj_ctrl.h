#pragma once
#include <d3dx9math.h>

#include "core/params/area_params.h"
#include "core/params/param_bindings.h"
#include "player/render/quad_corners.h"
#include "player/scene/object_data.h"

// The view rectangle in scene pixels.
struct ViewEdges {
  float left, right, top, bottom;
};

// A scene object that works inside a view rectangle, and the frame clock it runs on.
//
// The rectangle is kept as fractions of the scene size (the current document's scene
// width W and height H, read at every use): the fractions are what count, so an object
// keeps its place on a scene of another size. `viewRect` mirrors them in pixels for
// editing: a change of a pixel edge sets its fraction, and SyncViewRectPixels writes the
// pixels again from the fractions. Both the constructor and the copy constructor bind the
// pixels last, which re-derives each fraction from its truncated pixel value. While the
// scene has no size the fractions stay as they are.
//
// The frame clock steps by the absolute time passed, capped at 0.2 s, times the frame
// speed x 0.02: it never restarts, and time going back steps it forward.
class DS_ViewObjCtrl : public DS_ABObj_Constructor {
 public:
  DS_ViewObjCtrl();
  // Every field; the copy's frame clock starts at 0 and its pixels are bound anew.
  DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
  DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The pixel rectangle, the four fractions, the flag, from version 2 the frame speed,
  // then the parent block; everything straight into the fields.
  void Load(DS_IOF_Archive& archive, int version);
  // Clears the frame clock.
  void Restart() override;

  // The view rectangle as a quad: (left, bottom), (left, top), (right, bottom), (right, top).
  virtual void GetViewQuad(QuadCorners& quad) const;
  // Whether the object covers the client point (x, y): no here.
  virtual bool HitTest(float x, float y) { return false; }

  // Writes each pixel edge that differs from W or H x its fraction, truncated, telling the
  // edge's controls.
  void SyncViewRectPixels();
  ViewEdges Edges() const;
  // A random point of the view rectangle (x first, then y; z 0) and of the rectangle shrunk
  // by a sprite's half sizes, so that the sprite lies inside.
  D3DXVECTOR3 RandomPointInView() const;
  D3DXVECTOR3 RandomPointInViewInset(float halfWidth, float halfHeight) const;
  // One step of the frame clock to absolute time t.
  void StepFrameClock(float t);

  MediaRectangle viewRect;
  // x 0.02 is the frame clock's rate: 50 runs it at the speed of time.
  MediaParamT<unsigned int> frameSpeed{50};
  // Kept and stored; nothing in the player reads it.
  bool viewFlag = false;
  float viewLeft = 0, viewRight = 1, viewTop = 0, viewBottom = 1;
  float frameStep = 0;
  float frameTime = 0;
  float lastFrameInput = 0;

 private:
  void BindViewRect();
  void SetViewLeft(int pixels);
  void SetViewRight(int pixels);
  void SetViewTop(int pixels);
  void SetViewBottom(int pixels);

  ParamBindings<DS_ViewObjCtrl> bindings_{this};
};

// The corners (left, bottom), (left, top), (right, bottom), (right, top) of `quad`, x and y.
void SetQuadEdges(QuadCorners& quad, const ViewEdges& edges);
// The same from a pixel rectangle's four edges.
void SetQuadEdges(QuadCorners& quad, const MediaRectangle& rect);

// The current document's scene width W and height H in pixels (0 without a document).
float SceneWidth();
float SceneHeight();
