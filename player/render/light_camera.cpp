/*
 * Stores and loads the camera's parameters and moves its view as a chain of eased segments.
 * Advance steps the speed clock and starts a new segment through NextSegment once the local time
 * reaches segment_.endTime. It then passes the interpolated centre, and in path mode the zoom, to
 * SceneContext. NextSegment copies the old end into the start, then lets the wander or path
 * generator choose the new end and end time. ApplyView stores the image size that the centre, the
 * wander bounds and Reset use.
 */
#include "player/render/light_camera.h"

#include <cmath>
#include <cstdlib>

#include "core/links/file_link_key.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "player/render/scene_context.h"

namespace {

// A wander segment that holds still lasts this long; a moving one 5 s plus up to 2 s.
constexpr float kHoldSeconds = 0.5f;
constexpr float kWanderSeconds = 5.0f;
constexpr float kWanderSpread = 2.0f;

// rand() scaled to -1..1.
float RandomSigned() { return Random01() * 2.0f - 1.0f; }

// The cosine ease from 0 to 1 over the segment. A segment of no duration is complete.
float Eased(float time, const DSM_Camera::Segment& s) {
  const float duration = s.endTime - s.startTime;
  if (duration == 0.0f) return 1.0f;
  // For a segment from 2 s to 4 s, time 3 gives (1 − cos(π/2)) / 2 = 0.5.
  return (1.0f - std::cos((time - s.startTime) * kPi / duration)) * 0.5f;
}

// A point's segment length: one that is not finite, or negative, counts as 0.
float SegmentSeconds(const DX_CamPathPnt& point) {
  const float seconds = point.duration.Value();
  return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

bool IsFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

DSM_Camera::DSM_Camera() {
  speed.SetScale(0.02f);
  speed.Set(50);
}

DSM_Camera& DSM_Camera::operator=(const DSM_Camera& other) {
  // Self-assignment returns at once.
  if (this == &other) return *this;
  cameraMode.Set(other.cameraMode.Value());
  zoom.Set(other.zoom.Value());
  speed.Set(other.speed.Value());
  enabled.Set(other.enabled.Value());
  pathWidth.Set(other.pathWidth.Value());
  pathHeight.Set(other.pathHeight.Value());
  cameraLink = other.cameraLink;
  path = other.path;
  segment_ = other.segment_;
  imageWidth_ = other.imageWidth_;
  imageHeight_ = other.imageHeight_;
  pathPosition_ = other.pathPosition_;
  forward_ = other.forward_;
  return *this;
}

bool DSM_Camera::Save(DS_IOF_Archive& archive) {
  // Load reads version 3 fields in this same order.
  archive.WriteBlockHead(L"DSM_Camera", 3);
  archive->WriteInt(cameraMode.Value());
  archive->WriteUInt(pathWidth.Value());
  archive->WriteUInt(pathHeight.Value());
  path.Save(archive);
  archive->WriteUInt(zoom.Value());
  archive->WriteUInt(speed.Value());
  WriteFileLinkKey(archive, cameraLink.Value());
  return true;
}

void DSM_Camera::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 3) {
    LoadParam(archive, cameraMode);
    LoadParam(archive, pathWidth);
    LoadParam(archive, pathHeight);
    path.Load(archive);
  } else {
    int wander = 0;
    archive->ReadInt(wander);
    // A nonzero old flag becomes mode 1; an ended archive leaves the mode as it is.
    if (!archive->Ended()) cameraMode.Set(wander != 0 ? 1 : 0);
  }
  LoadParam(archive, zoom);
  LoadParam(archive, speed);
  // Version 1 archives leave the link as it was.
  if (version >= 2) ReadImageFileLink(archive, cameraLink);
}

void DSM_Camera::Advance(float time) {
  speed.Advance(time);
  const float local = speed.clockTime;
  const bool zoomOn = cameraMode.Value() != 0 && enabled.Value();
  // Off, the camera sits at the image centre, so the layers get no offset.
  D3DXVECTOR3 position(static_cast<float>(imageWidth_) * 0.5f, static_cast<float>(imageHeight_) * 0.5f, 0.0f);
  float scale = 1.0f;
  if (zoomOn) {
    // At most one new segment starts each frame.
    if (local >= segment_.endTime) NextSegment(local);
    const float e = Eased(local, segment_);
    position = segment_.start + (segment_.end - segment_.start) * e;
    // Other modes, or a path of one point, keep scale 1.
    if (cameraMode.Value() == 2 && path.GetPointCount() > 1)
      scale = segment_.startZoom + (segment_.endZoom - segment_.startZoom) * e;
  }
  if (SceneContext* context = SceneContext::Current())
    context->SetZoom(imageWidth_, imageHeight_, position, scale, zoomOn);
}

void DSM_Camera::NextSegment(float time) {
  // The new segment starts where the old one ended.
  segment_.start = segment_.end;
  segment_.startZoom = segment_.endZoom;
  segment_.startTime = time;
  if (cameraMode.Value() == 1)
    NextWanderSegment(time);
  else if (cameraMode.Value() == 2)
    NextPathSegment(time);
}

void DSM_Camera::NextWanderSegment(float time) {
  // Half the segments hold: start and end match, so the centre stays put for half a second.
  if (rand() % 2 == 0) {
    segment_.endTime = time + kHoldSeconds;
    return;
  }
  // The centre moves only as far as keeps a view of 1/z of the image inside the image.
  const float z = ZoomFactor();
  const float r1 = RandomSigned();
  const float r2 = RandomSigned();
  // With zoom factor 2, r1 = 1 and a 1000-pixel width: (−1 × 1 / 2 + 1) × 500 = 250, so the
  // 500-pixel view spans 0..500. r1 = −1 gives 750 and a view of 500..1000.
  segment_.end.x = ((1.0f - z) * r1 / z + 1.0f) * static_cast<float>(imageWidth_) * 0.5f;
  segment_.end.y = ((1.0f - z) * r2 / z + 1.0f) * static_cast<float>(imageHeight_) * 0.5f;
  segment_.endTime = time + kWanderSeconds + Random01() * kWanderSpread;
}

void DSM_Camera::NextPathSegment(float time) {
  const int count = path.GetPointCount();
  // With fewer than two points, or a position past the end, the segment keeps its end and end
  // time.
  if (count <= 1 || pathPosition_ >= count) return;
  // A segment between points j and j + 1 lasts point j's duration, either way.
  if (forward_) {
    segment_.endTime = time + SegmentSeconds(*path.GetPoint(pathPosition_));
    ++pathPosition_;
  } else {
    --pathPosition_;
    segment_.endTime = time + SegmentSeconds(*path.GetPoint(pathPosition_));
  }
  // Passing the last point turns back. With 3 points, a forward step from 2 reaches 3, so the
  // camera heads for point 1 over point 1's duration.
  if (pathPosition_ >= count) {
    forward_ = false;
    pathPosition_ = count - 2;
    segment_.endTime = time + SegmentSeconds(*path.GetPoint(pathPosition_));
  }
  // Reaching point 0 on the way back turns forward again.
  if (pathPosition_ == 0) forward_ = true;
  const DX_CamPathPnt& point = *path.GetPoint(pathPosition_);
  // A point that is not finite leaves the camera where the last segment ended.
  if (IsFinite(point.Value())) segment_.end = point.Value();
  // A stored 150 becomes a scale of 1.5.
  segment_.endZoom = static_cast<float>(point.zoom.Value()) * 0.01f;
}

void DSM_Camera::Reset() {
  // End time 0 makes the next zoomed Advance, at a local time of 0 or more, start a segment at
  // once.
  segment_.startTime = segment_.endTime = 0.0f;
  segment_.startZoom = segment_.endZoom = 1.0f;
  const D3DXVECTOR3 centre(static_cast<float>(imageWidth_) * 0.5f, static_cast<float>(imageHeight_) * 0.5f,
                           0.0f);
  segment_.start = segment_.end = centre;
  pathPosition_ = 0;
  if (cameraMode.Value() == 2 && path.GetPointCount() > 0) {
    const DX_CamPathPnt& first = *path.GetPoint(0);
    if (IsFinite(first.Value())) segment_.start = segment_.end = first.Value();
    segment_.startZoom = segment_.endZoom = static_cast<float>(first.zoom.Value()) * 0.01f;
  }
  forward_ = true;
}

void DSM_Camera::ApplyView(const QuadCorners& corners, const ImageRef& image, int mode, bool offScreen) {
  imageWidth_ = image.width;
  imageHeight_ = image.height;
  uint32_t sceneWidth = image.width;
  uint32_t sceneHeight = image.height;
  if (enabled.Value() && mode != SceneContext::kPassThrough) {
    if (cameraMode.Value() == 1) {
      // For example, a 2000 × 1000 image at zoom factor 2 gives a 1000 × 500 scene.
      sceneWidth = static_cast<uint32_t>(static_cast<float>(image.width) / ZoomFactor());
      sceneHeight = static_cast<uint32_t>(static_cast<float>(image.height) / ZoomFactor());
    } else if (cameraMode.Value() == 2) {
      sceneWidth = pathWidth.Value();
      sceneHeight = pathHeight.Value();
    }
  }
  if (SceneContext* context = SceneContext::Current())
    context->SetSceneRect(corners, image, sceneWidth, sceneHeight, mode, offScreen);
}

void DSM_Camera::SetSizeParams(uint32_t width, uint32_t height) {
  // 1920 × 1080 gives 1536 × 864; fractions are cut off.
  pathWidth.Set(static_cast<unsigned int>(0.8f * static_cast<float>(width)));
  pathHeight.Set(static_cast<unsigned int>(0.8f * static_cast<float>(height)));
}

float DSM_Camera::ZoomFactor() const {
  const float z = zoom.ScaledValue();
  return z > 0.0f ? z : 1.0f;
}
