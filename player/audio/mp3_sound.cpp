#include "player/audio/mp3_sound.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/archive/archive.h"
#include "core/timing/timing.h"
#include "player/audio/audio_file.h"
#include "player/audio/music_graph.h"

DS_MP3_Constructor::DS_MP3_Constructor() = default;

DS_MP3_Constructor::DS_MP3_Constructor(const DS_MP3_Constructor& other)
    : DS_Sound_Ctrl(other), source(other.source) {}

DS_MP3_Constructor::~DS_MP3_Constructor() {
  if (graphWork_) graphWork_->Drop();
  graph_.reset();
  track_.reset();
}

bool DS_MP3_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_MP3_Constructor", kVersion);
  archive->WriteNamedBuffer(source);
  return DS_Sound_Ctrl::Save(archive);
}

void DS_MP3_Constructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadNamedBuffer(source);
  DS_Sound_Ctrl::Load(archive, archive.ReadParentVersion());
}

qxi_string DS_MP3_Constructor::PlayedPath() const { return track_ ? track_->Path() : qxi_string(); }

void DS_MP3_Constructor::Open() {
  OpenOffThread();
  FinishOpen();
}

void DS_MP3_Constructor::OpenOffThread() {
  graph_ = std::make_unique<MusicGraph>();
  graph_->Init(nullptr);
  track_ = std::make_unique<DS_AudioFile>();
  track_->data = source;
  WriteAudioCopy(*track_);
  // Embedded bytes play only from the object's own copy; a file without bytes plays where it
  // is.
  if (track_->data.Empty() && !track_->Path().empty()) graph_->Play(track_->Path());
  playable_ = graph_->Rendered();
  LONGLONG duration = 0;
  if (playable_ && graph_->seeking && SUCCEEDED(graph_->seeking->GetDuration(&duration)) && duration > 0)
    openedLength_ = static_cast<int32_t>(std::min<LONGLONG>(duration / 10000000 * 100, INT32_MAX));
  // Stopped here and now, on whichever thread opens it.
  if (graph_->control) graph_->control->Stop();
}

void DS_MP3_Constructor::FinishOpen() {
  if (openedLength_ >= 0) TakeLength(openedLength_);
}

void DS_MP3_Constructor::Stop() {
  // A restart still waiting is dropped; one running is waited for, a few milliseconds.
  if (graphWork_) graphWork_->Drop();
  graphWork_.reset();
  running_ = false;
  if (graph_ && graph_->control) DoGraphWork([this] { graph_->control->Stop(); });
}

void DS_MP3_Constructor::Update(float) {
  if (!playable_ || !graph_->control || GraphBusy()) return;
  graphWork_.reset();
  const int state = timing.Current()->GetState();
  LONGLONG position = 0, stop = 0;
  if (graph_->seeking) graph_->seeking->GetPositions(&position, &stop);
  const bool ended = !(position < stop);
  if (state == kTimelineOn && (!running_ || ended)) return Restart();
  if (running_ && (ended || state == kTimelineOff)) Stop();
}

void DS_MP3_Constructor::Restart() {
  running_ = true;
  // The levels are read here: the parameters belong to the player's thread.
  const long level = GraphVolume(volume.Value());
  const long pan = GraphBalance(balance.Value());
  auto restart = [this, level, pan] {
    graph_->control->Stop();
    graph_->PutVolume(level);
    if (graph_->audio) graph_->audio->put_Balance(pan);
    graph_->RunFromStart();
    // The change of state is waited for here, so that no frame waits for it.
    OAFilterState running = State_Stopped;
    graph_->control->GetState(100, &running);
  };
  DoGraphWork(std::move(restart));
}

void DS_MP3_Constructor::DoGraphWork(std::function<void()> work) {
  SoundOpener* opener = SoundOpener::Current();
  if (!opener) return work();
  graphWork_ = opener->Queue(std::move(work), SoundOpener::Lane::kRestart);
}
