#pragma once
#include <d3dx9math.h>

#include "core/params/media_param_t.h"

class DS_IOF_Archive;

// Four corner points (x, y, depth): corner 0 left-top, 1 left-bottom, 2 right-top,
// 3 right-bottom. All zero at first.
class MediaQuad : public MediaParam {
 public:
  // The axis-aligned rectangle of that size around `centre`, at its depth; set straight
  // into the corners, without notification.
  void SetCentered(const D3DXVECTOR3& centre, float width, float height);
  // Takes the other quad's corners straight, without notification: a copied object keeps
  // its own parameters' bindings and only their values follow.
  void CopyCorners(const MediaQuad& other);

  MediaParamTB<D3DXVECTOR3> corners[4];
};

// A rectangle in scene pixels: four undoable edges and the two centre coordinates, all 0
// at first.
class MediaRectangle : public MediaParam {
 public:
  MediaParamT<int> left;
  MediaParamT<int> right;
  MediaParamT<int> top;
  MediaParamT<int> bottom;
  MediaParamTB<int> centreX;
  MediaParamTB<int> centreY;
};

// Twelve floats, x, y and depth of each corner in corner order, straight into the corners.
void ReadMediaQuad(DS_IOF_Archive& archive, MediaQuad& quad);
void WriteMediaQuad(DS_IOF_Archive& archive, const MediaQuad& quad);

// Left, right, top, bottom, centre x, centre y with the long operations, straight into the
// values.
void ReadMediaRectangle(DS_IOF_Archive& archive, MediaRectangle& rectangle);
void WriteMediaRectangle(DS_IOF_Archive& archive, const MediaRectangle& rectangle);
