#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A mono 16-bit WAV file of a sine tone at 22050 Hz.
std::vector<uint8_t> WavTone(float seconds, float hertz);

// The capture file of the ALSA device that scripts/wine-run gives Wine, as a Windows path;
// empty when the program was not started through it.
std::wstring CaptureFile();
// How many 16-bit samples of raw captured bytes are clearly not silence.
int LoudSamples(const std::vector<uint8_t>& captured);
