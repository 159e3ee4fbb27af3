#pragma once
#include <deque>
#include <vector>

#include "player/audio/music_graph.h"

// Records what the player asks of the music and plays nothing; its events are the codes a
// test queues, taken one at a time.
class RecordingGraph : public MusicGraph {
 public:
  void Play(const qxi_string& path) override { played.push_back(path); }
  bool PutVolume(long value) override {
    volumes.push_back(value);
    return true;
  }
  int GetEvent() override {
    if (events.empty()) return -1;
    const int code = events.front();
    events.pop_front();
    return code;
  }

  std::vector<qxi_string> played;
  std::vector<long> volumes;
  std::deque<int> events;
};
