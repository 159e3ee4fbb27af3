#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/slides/slide_show.h"
#include "support/archive_writer.h"

// Projects as the authoring tool stores them, for loader, show and audio tests.
struct SlideSpec {
  float in = 1.0f;
  float out = 1.0f;
  float hold = 10.0f;
  int holdFlag = 0;
  std::wstring name;
  std::vector<int> probes;  // SlideProbe ids of the drawn list
};

struct TrackSpec {
  std::wstring name;
  std::wstring path;
  std::vector<uint8_t> bytes;
  uint32_t volume = 100;
};

// A version-6 slide with a version-1 light.
ArchiveWriter& SlideBlock(ArchiveWriter& w, const SlideSpec& slide);
ArchiveWriter& TrackBlock(ArchiveWriter& w, const TrackSpec& track);
// A version-4 resource manager with empty tables.
ArchiveWriter& EmptyManagerBlock(ArchiveWriter& w);

// The signature, the format version, a version-2 show of the slides and tracks, then the
// manager (empty unless `manager` writes one).
std::vector<uint8_t> ProjectBytes(const std::vector<SlideSpec>& slides, const std::vector<TrackSpec>& tracks,
                                  const std::wstring& signature = L"KTR v 5.0.0",
                                  const std::function<void(ArchiveWriter&)>& manager = EmptyManagerBlock);

// `objects` scene objects, 100 to a slide, each on a manual timeline with eight key
// intervals, and an empty manager: a project that is all objects.
std::vector<uint8_t> ObjectHeavyProject(int objects);
// One empty slide and `records` stored files of `recordBytes` each in the file table,
// named "clip0.wav", "clip1.wav"... with ids 0, 1...: a project that is all stored bytes.
std::vector<uint8_t> RecordHeavyProject(int records, uint32_t recordBytes);

// The show and its manager read from `bytes` in memory as the embedded project is read
// (no manager is made current). `inPlace` reads them as the program's own resource is
// read: the records then refer to `bytes`, which must outlive the show.
std::unique_ptr<DS_SlideShow_Light> ReadProjectFromMemory(const std::vector<uint8_t>& bytes, bool inPlace);

// A mono 16-bit WAV file of a sine tone at 22050 Hz.
std::vector<uint8_t> WavTone(float seconds, float hertz);

// The capture file of the ALSA device that scripts/wine-run gives Wine, as a Windows path;
// empty when the program was not started through it.
std::wstring CaptureFile();
// How many 16-bit samples of raw captured bytes are clearly not silence.
int LoudSamples(const std::vector<uint8_t>& captured);
