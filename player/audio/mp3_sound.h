#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/archive/records.h"
#include "player/audio/sound_ctrl.h"

class DS_AudioFile;
class MusicGraph;

// A sound object that plays a compressed file through a DirectShow graph of its own, built
// as the music graph is. An embedded file is always written to a file of the object's own in
// the temporary folder, deleted when the object goes; without embedded bytes the stored path
// is played where it is. Opening a graph is slow, so the run-time object opens it only when
// the sound is first needed.
class DS_MP3_Constructor final : public DS_Sound_Ctrl {
 public:
  static constexpr int kVersion = 1;

  DS_MP3_Constructor();
  // Copies what is stored; the copy has no graph and no file until it is opened.
  DS_MP3_Constructor(const DS_MP3_Constructor& other);
  // Ends the graph work in hand, then releases the graph, so that the file it played can be
  // deleted.
  ~DS_MP3_Constructor() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Builds the graph, makes the file playable, renders it, takes its length in whole
  // seconds and stops. A file that does not render leaves the object silent for good.
  void Open() override;
  bool OpensWhenNeeded() const override { return true; }
  // All of Open but taking the length, which changes the timing.
  void OpenOffThread() override;
  void FinishOpen() override;
  // Drops a restart in hand (waiting for it while it runs), then stops the graph: on the
  // opener's restart lane while the process's sound opener runs, for a graph takes
  // milliseconds to stop; frames leave the graph alone until it has stopped.
  void Stop() override;
  // While the timeline is on, a graph that is stopped or at the end of the file starts again
  // from the beginning at the object's levels; otherwise, at the end or with the timeline
  // off, a running graph stops. A restart keeps the graph as it is rendered and, while the
  // process's sound opener runs, is done on the opener's restart lane; until it has been
  // done, frames leave the graph alone. Waits for nothing of the graph's.
  void Update(float time) override;
  DS_Sound_Ctrl* Clone() const override { return new DS_MP3_Constructor(*this); }

  // Null until opened.
  MusicGraph* Graph() const { return graph_.get(); }
  // Whether graph work (a restart or a stop) was handed to the sound opener and has not been
  // done.
  bool GraphBusy() const { return graphWork_ && !graphWork_->Done(); }
  // The file the graph plays; empty until opened.
  qxi_string PlayedPath() const;

  // The file's path and, when the project embeds it, its bytes.
  NamedByteBuffer source;

 private:
  // Declared before the graph, so that it goes after it.
  std::unique_ptr<DS_AudioFile> track_;
  std::unique_ptr<MusicGraph> graph_;
  // Whether the source rendered when it was last tried.
  bool playable_ = false;
  // The length found by opening, in hundredths; none below 0.
  int32_t openedLength_ = -1;
  // The graph work last handed to the sound opener; the graph is the opener's until it is
  // done.
  std::shared_ptr<SoundOpener::Job> graphWork_;
  // Whether the graph was last run rather than stopped. Frames go by this, not by the graph's
  // own state: asking the graph waits on its filters' locks, which their streaming threads
  // hold for milliseconds at a time.
  bool running_ = false;

  void Restart();
  // Hands `work` on the graph to the opener's restart lane, or does it here when no opener
  // runs.
  void DoGraphWork(std::function<void()> work);
};
