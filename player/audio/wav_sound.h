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

// Reads a RIFF "WAVE" file from memory through the multimedia I/O functions. False, with
// `wave` unusable, when a chunk is missing, the format gives no rate (no average bytes per
// second or no block alignment), or the data chunk claims more bytes than the file holds.
// Only the format's first 18 bytes are read, so its trailing size is taken as 0.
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
