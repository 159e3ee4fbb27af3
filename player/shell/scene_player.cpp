#include "player/shell/scene_player.h"

#include "player/audio/sound_device.h"
#include "player/document/project_loader.h"
#include "player/render/device.h"
#include "player/shell/device_requirements.h"

namespace {

// Set once the player has its device; until then the callbacks do nothing.
ScenePlayer* g_readyPlayer = nullptr;

FrameworkCallbacks PlayerCallbacks() {
  FrameworkCallbacks callbacks;
  callbacks.isDeviceAcceptable = IsDeviceAcceptable;
  callbacks.modifyDeviceSettings = ModifyDeviceSettings;
  callbacks.deviceCreated = [](IDirect3DDevice9* device, const D3DSURFACE_DESC&) {
    SetCurrentDevice(device);
    return S_OK;
  };
  callbacks.deviceReset = [](IDirect3DDevice9* device, const D3DSURFACE_DESC&) {
    SetCurrentDevice(device);
    if (g_readyPlayer) g_readyPlayer->OnResetDevice();
    return S_OK;
  };
  callbacks.deviceLost = [] {
    if (g_readyPlayer) g_readyPlayer->OnLostDevice();
  };
  callbacks.frameMove = [](double time, float) {
    if (g_readyPlayer) g_readyPlayer->OnFrameMove(time);
  };
  callbacks.frameRender = [](IDirect3DDevice9*, double, float) {
    if (g_readyPlayer) g_readyPlayer->OnFrameRender();
  };
  return callbacks;
}

}  // namespace

ScenePlayer::ScenePlayer(std::unique_ptr<MusicGraph> graph)
    : graph_(std::move(graph)), playlist_(graph_.get()) {}

bool ScenePlayer::InitDevice(HWND focusWindow, HWND deviceWindow, bool windowed) {
  window_ = focusWindow;
  cache_ = std::make_unique<ResourceCache>();
  framework_.SetCallbacks(PlayerCallbacks());
  if (!framework_.Init()) return false;
  framework_.SetCursorSettings(true, true);
  if (!framework_.SetWindow(focusWindow, deviceWindow, deviceWindow)) return false;
  if (!framework_.CreateDevice(windowed) || !CurrentDevice()) return false;
  ApplyColorWriteMask();
  if (graph_) graph_->Init(focusWindow);  // none after Shutdown: the player stays silent
  // Without the device the WAV objects stay silent; the rest plays on.
  CreateSharedDirectSound(focusWindow);
  if (!opener_) opener_ = std::make_unique<SoundOpener>();
  g_readyPlayer = this;
  return true;
}

void ScenePlayer::Shutdown() {
  if (g_readyPlayer == this) g_readyPlayer = nullptr;
  // The graph's threads must end before the process does, or they fault during its exit.
  playlist_ = MusicPlaylist(nullptr);
  graph_.reset();
  // Sound buffers go before the device they were made on, and sounds before the thread that
  // may be opening them.
  document_.reset();
  opener_.reset();
  ReleaseSharedDirectSound();
  framework_.Shutdown();
  SetCurrentDevice(nullptr);
}

void ScenePlayer::ApplyColorWriteMask() {
  // Drawing never writes the back buffer's alpha.
  if (IDirect3DDevice9* device = CurrentDevice())
    device->SetRenderState(D3DRS_COLORWRITEENABLE,
                           D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
}

// ---- documents ----------------------------------------------------------------------------

void ScenePlayer::LoadEmbeddedProject(unsigned int id) {
  embeddedId_ = id;
  // Held here while the new project is read: its objects leave the registry only after
  // the new objects have taken their places. The old camera goes last, after the old
  // document whose context points at it.
  const std::unique_ptr<ViewCamera> oldCamera = std::move(embeddedCamera_);
  const std::unique_ptr<DS_SlideShow_Light> old = std::move(document_);

  auto camera = std::make_unique<ViewCamera>();
  auto context = std::make_unique<SceneContext>();
  context->SetCamera(camera.get());
  SceneContext::MakeCurrent(context.get());
  // A failed read destroys the new context, which leaves the thread without one.
  std::unique_ptr<DS_SlideShow_Light> show = LoadProjectResource(id);
  show->BindRenderContext(context.release());
  embeddedCamera_ = std::move(camera);
  document_ = std::move(show);
  PrepareDocument();
}

void ScenePlayer::SetDocument(std::unique_ptr<DS_SlideShow_Light> document) {
  document_ = std::move(document);
  PrepareDocument();
}

void ScenePlayer::PrepareDocument() {
  if (!document_) {
    playlist_.Bind({});  // the tracks, and their temporary copies, go with their document
    return;
  }
  for (const auto& slide : document_->slides)
    if (slide) slide->BuildRenderObjects();
  // The first slide is shown from the first frame on: its sounds open before that frame.
  if (!document_->slides.empty() && document_->slides.front()) document_->slides.front()->OpenSounds(false);
  playlist_.Bind(document_->soundTracks);
}

void ScenePlayer::SetRenderMode(int mode) {
  renderMode_ = mode;
  if (!document_) return;
  for (const auto& slide : document_->slides)
    if (slide) slide->SetRendererMode(mode);
}

void ScenePlayer::SetVolume(int volume, bool mute) { playlist_.SetVolume(volume, mute); }

void ScenePlayer::OnMediaEvent(int code) { playlist_.OnMediaEvent(code); }

// ---- frames and device loss ---------------------------------------------------------------

void ScenePlayer::OnFrameMove(double time) {
  if (document_) document_->Advance(static_cast<float>(time));
}

HRESULT ScenePlayer::OnFrameRender() {
  IDirect3DDevice9* device = CurrentDevice();
  if (!document_ || !device) return E_FAIL;
  if (SUCCEEDED(device->BeginScene())) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    document_->Draw();
  }
  device->EndScene();
  return S_OK;
}

void ScenePlayer::OnLostDevice() {
  if (document_) document_->ReleaseDeviceObjects();
}

void ScenePlayer::OnResetDevice() {
  // The main window has no child windows: every window repaints.
  InvalidateRect(nullptr, nullptr, TRUE);
  if (!document_) return;
  // Reset put every render state back to its default.
  ApplyColorWriteMask();
  if (embeddedId_ != 0) {
    LoadEmbeddedProject(embeddedId_);
    SetRenderMode(renderMode_);
    SetVolume(playlist_.Volume(), playlist_.Muted());
  }
  document_->RestoreRenderStates();
}

void ScenePlayer::RenderStep() {
  framework_.RenderFrame();
  if (IDirect3DDevice9* device = CurrentDevice())
    if (device->TestCooperativeLevel() == D3DERR_DEVICELOST) Sleep(50);
}
