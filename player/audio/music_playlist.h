#pragma once
#include <cstddef>
#include <vector>

#include "core/params/safe_ptr.h"
#include "player/audio/audio_file.h"

class MusicGraph;

// The document's music: its tracks one after another in the music graph, the first again
// after the last, at the player's volume times each track's own scale.
class MusicPlaylist {
 public:
  explicit MusicPlaylist(MusicGraph* graph) : graph_(graph) {}

  // Binds a document's tracks in place of the previous ones, which go afterwards: writes
  // the embedded ones to files, starts the first track and silences it; the caller then
  // applies the player's volume. Binding no tracks lets the previous ones go.
  void Bind(const std::vector<DS_SafePtr<DS_AudioFile>>& tracks);
  // EC_COMPLETE (1) starts the next track at the playlist volume; other codes do nothing.
  void OnMediaEvent(int code);
  void SetVolume(int volume, bool mute);

  // put_Volume's value for player volume `volume` (percent) and track scale `scale`,
  // clamped to what the interface accepts, so a loud scale gives full level, not silence.
  static long VolumeValue(int volume, float scale);

  int Volume() const { return volume_; }
  bool Muted() const { return muted_; }

 private:
  MusicGraph* graph_;
  std::vector<DS_SafePtr<DS_AudioFile>> tracks_;
  size_t next_ = 0;
  int volume_ = 100;
  bool muted_ = false;
  float trackScale_ = 1.0f;
};
