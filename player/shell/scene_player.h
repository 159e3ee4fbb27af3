#pragma once
#include <windows.h>

#include <memory>

// The standard strings come before the DirectShow headers, which forbid what they use.
#include "player/framework/device_framework.h"
#include "player/render/view_camera.h"
#include "player/resources/resource_cache.h"
#include "player/slides/slide_show.h"
//
#include "player/audio/music_graph.h"
#include "player/audio/music_playlist.h"
#include "player/audio/sound_opener.h"

// The process's one player: it makes the device, owns the current document, drives it
// from the framework's callbacks and runs the document's music.
//
// Until InitDevice has succeeded every framework callback does nothing. A device reset
// re-reads an embedded project in full (its show starts again); a project read from a file
// keeps playing and only restores its device objects.
class ScenePlayer {
 public:
  // `graph` plays the music; tests hand in one that records.
  explicit ScenePlayer(std::unique_ptr<MusicGraph> graph = std::make_unique<MusicGraph>());
  ScenePlayer(const ScenePlayer&) = delete;
  ScenePlayer& operator=(const ScenePlayer&) = delete;

  // Creates the device on `deviceWindow` (windowed or full screen, where the cursor is shown
  // and kept inside the window), the music graph and the sound device for `focusWindow`.
  // False when the framework, the window hand-over or the device fails.
  bool InitDevice(HWND focusWindow, HWND deviceWindow, bool windowed);
  // Ends the music and releases the device, forgetting it; the cursor is free again. A
  // second call does nothing.
  void Shutdown();

  // Reads the program's own "DDS" resource `id` with a scene context of its own. The
  // player lets go of its document before reading, so a failed read leaves none; the old
  // one is destroyed once the new one is current. Loader errors propagate.
  void LoadEmbeddedProject(unsigned int id);
  // Makes `document` the player's (the old one is destroyed) and prepares it.
  void SetDocument(std::unique_ptr<DS_SlideShow_Light> document);
  // The run-time objects of every slide and the sounds of the first; the tracks' files, the
  // first track started silent.
  void PrepareDocument();
  void SetRenderMode(int mode);
  void SetVolume(int volume, bool mute);
  void OnMediaEvent(int code);

  void OnFrameMove(double time);
  HRESULT OnFrameRender();
  void OnLostDevice();
  void OnResetDevice();
  // One framework frame, then a 50 ms pause while the device stays lost.
  void RenderStep();

  DS_SlideShow_Light* Document() const { return document_.get(); }
  // Null after Shutdown.
  MusicGraph* Music() const { return graph_.get(); }
  DeviceFramework& Framework() { return framework_; }
  int RenderMode() const { return renderMode_; }
  unsigned int EmbeddedId() const { return embeddedId_; }

 private:
  void ApplyColorWriteMask();

  std::unique_ptr<DS_SlideShow_Light> document_;
  // The view camera of the embedded document's scene context.
  std::unique_ptr<ViewCamera> embeddedCamera_;
  int renderMode_ = 1;
  unsigned int embeddedId_ = 0;
  HWND window_ = nullptr;
  std::unique_ptr<ResourceCache> cache_;
  std::unique_ptr<MusicGraph> graph_;
  MusicPlaylist playlist_;
  // Opens each slide's compressed sounds while the slide before it plays, and restarts them.
  std::unique_ptr<SoundOpener> opener_;
  DeviceFramework framework_;
};
