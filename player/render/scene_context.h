#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <optional>

#include "player/render/colour_rect.h"
#include "player/render/quad_corners.h"
#include "player/render/view_camera.h"
#include "player/textures/image_ref.h"

class MediaRectangle;

// The per-thread render context through which every drawing routine finds its matrices.
// It maps scene space (origin top left, y down, scene units) onto a rectangle of the
// current render target, holds the camera zoom and the per-layer parallax offset, and owns
// four opaque black bars that hide whatever is drawn outside the scene rectangle.
// Matrices follow the row-vector convention: p transforms as p x M.
class SceneContext {
 public:
  enum ProjectionMode { kStretch = 0, kFit = 1, kFill = 2, kPassThrough = 3 };

  SceneContext();
  // A context that is current when it goes stops being current: the slot never points at
  // a destroyed context.
  ~SceneContext();

  // The context of the calling thread, or none.
  static SceneContext* Current();
  static void MakeCurrent(SceneContext* context);

  // The rectangle in which a scene is shown inside a width x height area: mode 1 fits it
  // inside, mode 2 fills the area (cropping), any other mode stretches it.
  static FloatRect FitAspectRect(const FloatRect& scene, int mode, float width, float height);

  // Rebuilds the projection (over render target 0), view, local view and inverse view
  // matrices and the mask bars, and stores the sizes and the mode.
  void SetupProjection(const FloatRect& view, const FloatRect& scene, int mode);
  // Lays the scene out in the view quad's rectangle, stores the picture's size and sets up
  // the camera's projection for it.
  void SetSceneRect(const QuadCorners& viewCorners, const ImageRef& image, uint32_t sceneWidth,
                    uint32_t sceneHeight, int mode, bool offScreen);
  // The camera: scales the scene by `scale` about its centre and moves `position` there;
  // the camera offset feeds the layer parallax.
  void SetZoom(uint32_t imageWidth, uint32_t imageHeight, const D3DXVECTOR3& position, float scale, bool on);

  // The world matrix of an object matrix: through the zoom (unless mode 3), then the layer
  // offset whenever zoom is on.
  void MakeWorldMatrix(D3DXMATRIX* out, const D3DXMATRIX& object) const;
  void SetWorldTransform(const D3DXMATRIX& object) const;

  // A client point in scene space: the inverse view, then the zoom. None before the first
  // layout, so nothing is hit.
  std::optional<D3DXVECTOR2> ClientToScene(float x, float y) const;

  void ResetMaskRects();
  // The four bars under the view and projection, opaque black in their vertex colours
  // (DrawInVertexColours); bars without a buffer are skipped.
  void DrawMaskRects() const;

  // The parallax of the object being drawn; the slide renderer sets it per object and clears
  // it while an object draws into an off-screen view.
  void SetLayerOffset(const D3DXMATRIX& offset) { layerOffset_ = offset; }
  const D3DXMATRIX& LayerOffset() const { return layerOffset_; }
  void SetCamera(ViewCamera* camera) { camera_ = camera; }
  ViewCamera* Camera() const { return camera_; }

  const D3DXMATRIX& Projection() const { return projection_; }
  const D3DXMATRIX& View() const { return view_; }
  const D3DXMATRIX& LocalView() const { return localView_; }
  const D3DXMATRIX& InverseView() const { return inverseView_; }
  const D3DXMATRIX& Zoom() const { return zoom_; }
  const D3DXVECTOR3& CameraOffset() const { return cameraOffset_; }
  bool ZoomOn() const { return zoomOn_; }
  int ProjectionMode() const { return projectionMode_; }
  float SceneWidth() const { return sceneWidth_; }
  float SceneHeight() const { return sceneHeight_; }
  float ImageWidth() const { return imageWidth_; }
  float ImageHeight() const { return imageHeight_; }
  float ViewWidth() const { return viewWidth_; }
  float ViewHeight() const { return viewHeight_; }
  const ColourRect& MaskRect(int i) const { return maskRects_[i]; }

 private:
  D3DXMATRIX projection_;
  D3DXMATRIX view_;
  D3DXMATRIX localView_;
  D3DXMATRIX inverseView_;
  D3DXMATRIX baseWorld_;
  D3DXMATRIX zoom_;
  D3DXMATRIX layerOffset_;
  D3DXVECTOR3 cameraOffset_{0, 0, 0};
  float sceneWidth_ = 0, sceneHeight_ = 0;
  float imageWidth_ = 0, imageHeight_ = 0;
  float viewWidth_ = 0, viewHeight_ = 0;
  bool zoomOn_ = false;
  bool laidOut_ = false;
  ColourRect maskRects_[4];  // top, left, bottom, right
  int projectionMode_ = kFit;
  ViewCamera* camera_ = nullptr;  // not owned
};

// The rectangle hit test in client pixels: the point mapped into scene space, then tested
// against the rectangle's integer edges, edges included. False before the first layout or
// without a current context.
bool ContainsScreenPoint(const MediaRectangle& rectangle, float x, float y);
