#pragma once
#include <cstdint>
#include <vector>

#include "core/links/file_link_key.h"
#include "core/links/image_file_link.h"
#include "core/params/media_param_t.h"
#include "core/params/smart_point.h"
#include "core/text/qxi_string.h"

class DS_IOF_Archive;

// The record of a linked picture: its frames as image links, and what the texture sources
// built on it keep beside them. Stored as written by WriteNamedFileLinkData; older
// versions hold fewer fields.
class DS_NamedFileLinkData {
 public:
  // The version written; it stores every field.
  static constexpr uint32_t kFormatVersion = 5;

  DS_NamedFileLinkData() = default;
  // The frames given, named after the first frame's file name.
  explicit DS_NamedFileLinkData(const std::vector<DS_ImageFileLink>& links);
  // Each parameter copies its value and has its own controls and undo history.
  DS_NamedFileLinkData(const DS_NamedFileLinkData&) = default;
  // Copies every field; the undo histories of the position and the frames mirror the new
  // values.
  DS_NamedFileLinkData& operator=(const DS_NamedFileLinkData& other);

  // The display or file name.
  MediaParamTB<qxi_string> name;
  // The frames of the image.
  std::vector<DS_ImageFileLink> imageLinks;
  // The atlas grid of a particle image: columns, then rows.
  uint32_t gridColumns = 0;
  uint32_t gridRows = 0;
  // Before version 2, the first frame's key.
  FileLinkKey path;
  // Set when the frames come with their alpha already premultiplied.
  bool premultiplied = false;
  DX_SmartPnt position;
  // 0: a frame-animation speed is used as it stands; otherwise it is a percentage.
  MediaParamTB<int> speedInPercent;
};

// Every field equal; the parameters by their values.
bool operator==(const DS_NamedFileLinkData& a, const DS_NamedFileLinkData& b);
inline bool operator!=(const DS_NamedFileLinkData& a, const DS_NamedFileLinkData& b) { return !(a == b); }

// Reads the stored fields of the stored version straight into the record, telling no
// control. Fields that the version does not store keep their values. The list of frames is
// replaced only when it was read whole.
void ReadNamedFileLinkData(DS_IOF_Archive& archive, DS_NamedFileLinkData& record);
void WriteNamedFileLinkData(DS_IOF_Archive& archive, const DS_NamedFileLinkData& record);

// A parameter holding a whole record (a particle system's images). Copies and undo steps
// copy every field through the record's own copy rules.
using DS_NamedFileLink = MediaParamT<DS_NamedFileLinkData>;
