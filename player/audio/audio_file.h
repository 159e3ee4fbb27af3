#pragma once
#include <memory>

#include "core/archive/records.h"
#include "core/params/scaled_param.h"
#include "core/registry/item.h"

// One sound track of a project's music playlist: its volume scale, its name and its file,
// whose bytes the project may embed. The music graph plays files only, so embedded bytes
// are first written to a file of the track's own in the temporary folder; the track
// deletes that file again when it goes, and never a file it did not write.
class DS_AudioFile : public DS_IOF_Item {
 public:
  static constexpr int kVersion = 2;

  DS_AudioFile();
  ~DS_AudioFile() override;
  DS_AudioFile(const DS_AudioFile&) = delete;
  DS_AudioFile& operator=(const DS_AudioFile&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head; the volume from version 2 on.
  void Load(DS_IOF_Archive& archive, int version);

  const qxi_string& Path() const { return data.Name(); }

  // Percent, scaled to a factor (100 gives 1.0).
  UINTSclaleTo<float> volumeScale{0.01f, 0.0f, 100};
  qxi_string name;
  // The file's path and, when embedded, its bytes.
  NamedByteBuffer data;

 private:
  friend void WriteAudioCopy(DS_AudioFile& file);
  // The copy this track wrote, deleted with the track; empty when it wrote none.
  qxi_string writtenCopy_;
};

// Reads a tagged track (the tag is not checked).
std::unique_ptr<DS_AudioFile> ReadAudioFile(DS_IOF_Archive& archive);

// Makes an embedded track playable from a file. A file (not a folder) at the stored local
// path is played from there and the bytes are dropped. Otherwise WriteAudioCopy.
void ExtractAudioToTempFile(DS_AudioFile& file);

// Writes embedded bytes to a new file in the temporary folder, whatever lies at the stored
// path: named after the stored name made safe, with the extension kept (DirectShow picks the
// source by it) and a number added when the name is taken (the next number of each name is
// remembered); the track then names that file. A name that cannot be made safe writes
// nothing, and a track without bytes is left as it is.
void WriteAudioCopy(DS_AudioFile& file);
