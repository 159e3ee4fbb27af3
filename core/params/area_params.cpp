/*
 * Corner and edge upkeep for quads and rectangles, and their record format. Every routine here
 * reads or writes the parameters' Value() references directly, so none of them goes through the
 * set rule or tells controls of a change. Readers overwrite each field as it arrives.
 */
#include "core/params/area_params.h"

#include "core/params/param_archive.h"

void MediaQuad::CopyCorners(const MediaQuad& other) {
  for (int i = 0; i < 4; ++i) corners[i].Value() = other.corners[i].Value();
}

void MediaQuad::SetCentered(const D3DXVECTOR3& centre, float width, float height) {
  const float halfWidth = width / 2;
  const float halfHeight = height / 2;
  // Example: centre (10, 20, 5), width 4 and height 6 put corner 0 at (8, 17, 5) and corner 3 at
  // (12, 23, 5).
  corners[0].Value() = D3DXVECTOR3(centre.x - halfWidth, centre.y - halfHeight, centre.z);
  corners[1].Value() = D3DXVECTOR3(centre.x - halfWidth, centre.y + halfHeight, centre.z);
  corners[2].Value() = D3DXVECTOR3(centre.x + halfWidth, centre.y - halfHeight, centre.z);
  corners[3].Value() = D3DXVECTOR3(centre.x + halfWidth, centre.y + halfHeight, centre.z);
}

void ReadMediaQuad(DS_IOF_Archive& archive, MediaQuad& quad) {
  for (MediaParamTB<D3DXVECTOR3>& corner : quad.corners) {
    // Each field is overwritten in read order, so WriteMediaQuad must keep exactly this order of
    // corners and coordinates.
    archive->ReadFloat(corner.Value().x);
    archive->ReadFloat(corner.Value().y);
    archive->ReadFloat(corner.Value().z);
  }
}

void WriteMediaQuad(DS_IOF_Archive& archive, const MediaQuad& quad) {
  for (const MediaParamTB<D3DXVECTOR3>& corner : quad.corners) {
    archive->WriteFloat(corner.Value().x);
    archive->WriteFloat(corner.Value().y);
    archive->WriteFloat(corner.Value().z);
  }
}

void ReadMediaRectangle(DS_IOF_Archive& archive, MediaRectangle& rectangle) {
  // Same field order as WriteMediaRectangle; swapping any two would misplace edges in records
  // already written.
  ReadLongValue(archive, rectangle.left.Value());
  ReadLongValue(archive, rectangle.right.Value());
  ReadLongValue(archive, rectangle.top.Value());
  ReadLongValue(archive, rectangle.bottom.Value());
  ReadLongValue(archive, rectangle.centreX.Value());
  ReadLongValue(archive, rectangle.centreY.Value());
}

void WriteMediaRectangle(DS_IOF_Archive& archive, const MediaRectangle& rectangle) {
  archive->WriteLong(rectangle.left.Value());
  archive->WriteLong(rectangle.right.Value());
  archive->WriteLong(rectangle.top.Value());
  archive->WriteLong(rectangle.bottom.Value());
  archive->WriteLong(rectangle.centreX.Value());
  archive->WriteLong(rectangle.centreY.Value());
}
