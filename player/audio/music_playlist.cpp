#include "player/audio/music_playlist.h"

#include <cmath>

#include "player/audio/music_graph.h"

void MusicPlaylist::Bind(const std::vector<DS_SafePtr<DS_AudioFile>>& tracks) {
  // The old tracks go only once the graph has let go of the file it played, so that their
  // copies can be deleted.
  const std::vector<DS_SafePtr<DS_AudioFile>> previous = std::move(tracks_);
  tracks_ = tracks;
  for (const auto& track : tracks_)
    if (track) ExtractAudioToTempFile(*track);
  next_ = 0;
  OnMediaEvent(EC_COMPLETE);
  if (graph_) graph_->PutVolume(-10000);
}

void MusicPlaylist::OnMediaEvent(int code) {
  if (code != EC_COMPLETE || tracks_.empty()) return;
  if (next_ < tracks_.size()) {
    const DS_SafePtr<DS_AudioFile>& track = tracks_[next_];
    ++next_;
    if (track) {
      trackScale_ = track->volumeScale.ScaledValue();
      if (graph_) {
        graph_->Play(track->Path());
        graph_->PutVolume(VolumeValue(volume_, trackScale_));
      }
    }
  }
  if (next_ >= tracks_.size()) next_ = 0;
}

void MusicPlaylist::SetVolume(int volume, bool mute) {
  volume_ = volume;
  muted_ = mute;
  if (graph_) graph_->PutVolume(mute ? -10000 : VolumeValue(volume, trackScale_));
}

long MusicPlaylist::VolumeValue(int volume, float scale) {
  // In single precision, as the level has always been computed; the clamp comes last.
  const float level = std::trunc(static_cast<float>(volume) * scale);
  const float value = std::trunc((level - 100.0f) * 100.0f * 0.4f);
  if (!(value > -10000.0f)) return -10000;
  if (value > 0.0f) return 0;
  return static_cast<long>(value);
}
