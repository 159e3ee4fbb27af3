#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "core/links/image_file_link.h"
#include "core/params/media_param_t.h"
#include "core/params/scaled_param.h"
#include "core/registry/item.h"
#include "geometry/paths/smart_path.h"
#include "player/render/quad_corners.h"
#include "player/textures/image_ref.h"

// The camera of a slide: it chooses which part of the background image fills the view
// and moves that view over time, feeding its position and zoom to the current
// SceneContext every frame. Camera modes: 0 still, 1 random wander inside the zoomed
// image, 2 back and forth along `path`. It moves only while `enabled` is set.
class DSM_Camera : public DS_IOF_Item {
 public:
  // One leg of the movement: from start to end between the two times, eased by a cosine.
  struct Segment {
    D3DXVECTOR3 start{0, 0, 0};  // x, y and z
    D3DXVECTOR3 end{0, 0, 0};
    float startZoom = 1.0f;
    float endZoom = 1.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
  };

  DSM_Camera();
  // Every part is copied; the parameters' own controls follow the copy.
  DSM_Camera(const DSM_Camera&) = default;
  // Parameter values by the set rule (so changed ones notify), the link, the path's points
  // (shared with `other`) and the segment state; the clock stays this camera's own.
  DSM_Camera& operator=(const DSM_Camera& other);

  // Tag "DSM_Camera", version 3.
  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head. Before version 3 only a wander flag was stored, and
  // the link came with version 2.
  void Load(DS_IOF_Archive& archive, int version);

  // One frame at the slide's local time `time`: steps the clock, starts the next segment
  // when the current one is over, and hands the eased position and scale to the current
  // SceneContext.
  void Advance(float time);
  // Starts the segment that follows the current one, at local time `time`. A path point's
  // duration that is not finite or is negative counts as 0, and a point that is not finite
  // leaves the end where the last segment ended.
  void NextSegment(float time);
  // Back to the image centre, or to the path's first point in mode 2 (when it is finite).
  // The clock runs on.
  void Reset();
  // Stores the image size and lays the scene out on the current SceneContext: the zoomed
  // part of the image in mode 1, the path's scene size in mode 2, otherwise the image.
  void ApplyView(const QuadCorners& corners, const ImageRef& image, int mode, bool offScreen);
  // The path's scene size: 80 % of the given size.
  void SetSizeParams(uint32_t width, uint32_t height);

  const Segment& CurrentSegment() const { return segment_; }
  int PathPosition() const { return pathPosition_; }
  bool MovingForward() const { return forward_; }
  float LocalTime() const { return speed.clockTime; }

  MediaParamT<int> cameraMode{0};
  UINTSclaleTo<float> zoom{0.01f, 0.0f, 120};
  // Its stored value scales the camera's clock, which it also keeps.
  MediaSpeedParam speed;
  MediaParamT<bool> enabled{false};
  // Stored and read only; the camera does not draw with it.
  DS_ImageFileLink cameraLink{6, L"assetpak.dll"};
  MediaParamT<unsigned int> pathWidth{0};
  MediaParamT<unsigned int> pathHeight{0};
  CameraPath path;

 private:
  // The zoom as a factor; a stored 0 would divide by zero, so it shows the image unzoomed.
  float ZoomFactor() const;
  void NextWanderSegment(float time);
  void NextPathSegment(float time);

  Segment segment_;
  uint32_t imageWidth_ = 0;
  uint32_t imageHeight_ = 0;
  int pathPosition_ = 0;
  bool forward_ = true;
};
