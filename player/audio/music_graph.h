#pragma once
#include <dshow.h>

#include "core/text/qxi_string.h"
#include "player/render/com_ref.h"

// The one DirectShow graph that plays the background music. Tracks replace each other in
// it; its events reach the window as message 0x8000 (WM_APP).
class MusicGraph {
 public:
  static constexpr UINT kEventMessage = WM_APP;

  MusicGraph() = default;
  virtual ~MusicGraph();
  MusicGraph(const MusicGraph&) = delete;
  MusicGraph& operator=(const MusicGraph&) = delete;

  // The graph and its control, seeking, event and audio interfaces, events to `window`.
  // False at the first failure; what was obtained so far is kept.
  bool Init(HWND window);
  // Plays the file at `path` in place of the previous track, whose source filter leaves the
  // graph first. A path that IsSafeProjectPath refuses plays nothing.
  virtual void Play(const qxi_string& path);
  // Connects the source's "Output" pin into the graph's filters and runs from the start.
  // False, leaving the graph stopped, when there is no source or pin, or nothing renders it.
  bool RenderSource(IBaseFilter* source);
  // Runs what was rendered again from its start, keeping the graph's filters and connections.
  void RunFromStart();
  // Whether the last Play rendered its file, through its source filter or the fallback.
  bool Rendered() const { return rendered_; }
  // How often a source was rendered so far: each RenderSource counts, Play's included.
  int RenderAttempts() const { return renderAttempts_; }
  // The next event's code without waiting; -1 when none is waiting.
  virtual int GetEvent();
  // The source filter of the file last played; null before the first.
  IBaseFilter* Source() const { return source_.Get(); }
  // IBasicAudio::put_Volume, in hundredths of a decibel; false without the interface.
  virtual bool PutVolume(long value);

  ComRef<IGraphBuilder> graph;
  ComRef<IMediaControl> control;
  ComRef<IMediaSeeking> seeking;
  ComRef<IMediaEventEx> events;
  ComRef<IBasicAudio> audio;

 private:
  ComRef<IBaseFilter> source_;
  bool comStarted_ = false;
  bool rendered_ = false;
  int renderAttempts_ = 0;
};
