#pragma once
#include <vector>

#include "core/archive/records.h"
#include "core/links/image_file_link.h"

class DS_IOF_Archive;

// How the oldest sprite objects stored their pictures: the frames of the main picture as
// stored resources with a delay each, and a second picture. Once a document is current,
// Convert files them there and points the image links at them.
struct LegacySpriteImages {
  // The frame list (an int count, then each record) and then the second picture; the
  // delays are read apart, after the rest of the object's block.
  void Read(DS_IOF_Archive& archive);
  void ReadDelays(DS_IOF_Archive& archive);

  // Acts only while `image` has no name: the frames become the current document's and
  // `image` names them; a second picture with bytes becomes `second`'s. The frames and
  // delays are dropped then; the second picture stays.
  void Convert(DS_ImageFileLink& image, DS_ImageFileLink& second);

  std::vector<StoredResource> frames;
  std::vector<float> delays;
  StoredResource second;
};
