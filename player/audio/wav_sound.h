#pragma once
// Lean Windows headers leave out the wave format that the sound header needs, so the
// multimedia header must come between them.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <dsound.h>
#include <mmreg.h>

#include <cstdint>
#include <vector>

#include "core/links/file_link.h"
#include "player/audio/sound_ctrl.h"
#include "player/render/com_ref.h"

// The format and samples of a wave file.
struct WaveData {
  WAVEFORMATEX format{};
  std::vector<uint8_t> samples;
};

// A format the sound device is handed: 100 to 200,000 samples per second, one or two
// channels of 8 or 16 bits, a block of channels x bits / 8 bytes and rate x block bytes per
// second. Any other stored format leaves the sound silent.
bool IsPlayableWaveFormat(const WAVEFORMATEX& format);

// The length of `dataBytes` of sound in hundredths of a second, rounded, at most INT32_MAX.
int32_t WaveLengthHundredths(uint64_t dataBytes, uint32_t averageBytesPerSecond);

// Reads a RIFF "WAVE" file from memory through the multimedia I/O functions. False, with
// `wave` unusable, when a chunk is missing, the format is not IsPlayableWaveFormat, or the
// data chunk claims more bytes than the file holds. Only the format's first 18 bytes are
// read, so its trailing size is taken as 0.
bool ReadWaveData(const uint8_t* bytes, uint32_t size, WaveData& wave);

// A sound object that plays a wave file, stored with the project, from a DirectSound
// buffer on the shared device. Looping under a continuous timeline, once per turn on
// otherwise. Without the shared device or a readable file it stays silent.
class DS_WAV_Constructor final : public DS_Sound_Ctrl {
 public:
  static constexpr int kVersion = 1;

  DS_WAV_Constructor() = default;
  // A copy shares the buffer.
  DS_WAV_Constructor(const DS_WAV_Constructor&) = default;

  // Also hands the link to the current document, so that its bytes are stored with it.
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // With `play`, also plays the sound once from the start.
  PreviewImage& GetPreviewImage(PreviewImage& record, bool play) override;

  // Makes the buffer from the current document's bytes of `link` when there is none, sets
  // its levels and marks the timing's flags 1 to 3.
  void Open() override;
  void Stop() override;
  // A looping buffer stops when the timeline turns off (a single play runs to its end);
  // an idle buffer starts from the beginning while the timeline is on.
  void Update(float time) override;
  DS_Sound_Ctrl* Clone() const override { return new DS_WAV_Constructor(*this); }

  // Module or file name and resource number of the wave file.
  DS_FileLink3 link;
  // Null until opened, and when it could not be made.
  ComRef<IDirectSoundBuffer8> buffer;

 private:
  void CreateBuffer();
};
