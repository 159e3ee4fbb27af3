#include "player/slides/slide_show.h"

#include <algorithm>
#include <cmath>

#include "core/params/param_archive.h"
#include "player/render/device.h"
#include "player/scene/render_object.h"
#include "player/textures/texture_helpers.h"

namespace {

// The count, then each item; an empty holder is neither written nor counted, so that a
// reader finds as many items as the count says.
template <class T>
void SaveList(DS_IOF_Archive& archive, const std::vector<DS_SafePtr<T>>& list) {
  archive->WriteInt(
      static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& item) { return !!item; })));
  for (const auto& item : list)
    if (item) item->Save(archive);
}

}  // namespace

DS_SlideShow_Light::DS_SlideShow_Light() = default;

// Members go in reverse order: the context, the fade quad, the option, the tracks, the
// slides, the current slide and last the resources the objects used.
DS_SlideShow_Light::~DS_SlideShow_Light() = default;

// ---- stored form --------------------------------------------------------------------------

void DS_SlideShow_Light::Load(DS_IOF_Archive& archive, int version) {
  int count = 0;
  archive->ReadInt(count);
  // A slide takes at least its tag's lead-in and length and its version.
  ReadCounted(archive.Stream(), count, 8,
              [&](int64_t) { slides.emplace_back(DS_SlideContainer::ReadByClassName(archive).release()); });
  count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, 8,
              [&](int64_t) { soundTracks.emplace_back(ReadAudioFile(archive).release()); });
  if (version > 1) {
    long value = option.Value();
    archive->ReadLong(value);
    option.Set(static_cast<int>(value));
  }
}

bool DS_SlideShow_Light::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_SlideShow_Light", kVersion);
  SaveList(archive, slides);
  SaveList(archive, soundTracks);
  archive->WriteLong(option.Value());
  return true;
}

// ---- frames -------------------------------------------------------------------------------

void DS_SlideShow_Light::MakeCurrent(size_t index) {
  currentSlide = index < slides.size() ? slides[index] : DS_SafePtr<DS_SlideContainer>(nullptr);
}

void DS_SlideShow_Light::Advance(float time) {
  lastTime = time;
  DS_SlideContainer* slide = currentSlide.Get();
  if (!slide || !fadeQuad) {
    if (slide && slide->renderer) slide->renderer->PopViewState();
    MakeCurrent(0);
    slide = currentSlide.Get();
    if (!slide) return;  // no slides, or a null first slide: the show stays black
    // The first slide begins fully shown.
    slideStartTime = time - slide->ShowTimes().in;
    LayOutCurrentSlide();
    fadeQuad = std::make_unique<ScreenQuad>();
    QuadCorners corners;
    fadeQuad->SetSolid(GetFullScreenCorners(corners), 0x00000000);
  } else if (slides.size() >= 2) {
    DS_SlideContainer::Times times = slide->ShowTimes();
    if (!times.held && time - slideStartTime > times.out + times.hold + times.in) {
      if (slide->renderer) slide->renderer->PopViewState();
      Leave(*slide);
      MakeCurrent(static_cast<size_t>(nextIndex));
      slideStartTime = time;
      nextIndex = static_cast<size_t>(nextIndex) + 1 < slides.size() ? nextIndex + 1 : 0;
      LayOutCurrentSlide();
      slide = currentSlide.Get();
      if (!slide) return;  // a null slide: the next frame starts over at slide 0
      times = slide->ShowTimes();
    }
    const float elapsed = time - slideStartTime;
    float fade = 0.0f;
    if (times.in > elapsed) {
      fade = (times.in - elapsed) / times.in;
    } else if (!times.held && elapsed > times.in + times.hold) {
      fade = (elapsed - (times.in + times.hold)) / times.out;
    }
    fadeQuad->SetCornerAlphas(fade, fade, fade, fade);
  }
  slide->Tick(time - slideStartTime);
}

void DS_SlideShow_Light::Leave(DS_SlideContainer& slide) {
  slide.SetObjectsEnabled(false);
  // Only the current slide draws, so only it holds a capture pair.
  if (slide.renderer) slide.renderer->ReleaseCapture();
}

void DS_SlideShow_Light::LayOutCurrentSlide() {
  DS_SlideContainer* slide = currentSlide.Get();
  if (!slide) return;
  if (DS_2D_Light* renderer = slide->Renderer()) {
    QuadCorners corners;
    if (GetFullScreenCorners(corners).corners[2].x != 0) renderer->SetViewRect(corners);
    renderer->SetCameraEnabled(true);
  }
  slide->Restart();
  slide->SetObjectsEnabled(true);
  // The next slide's sounds open while this one plays, so that the switch finds them open.
  // The index stands past the end in a one-slide show; at(): one wrongly let through throws
  // rather than reading past the list.
  const auto next = static_cast<size_t>(nextIndex);
  if (next < slides.size() && slides.at(next)) slides.at(next)->OpenSounds(true);
}

QuadCorners& DS_SlideShow_Light::GetFullScreenCorners(QuadCorners& corners) {
  corners.SetFullScreen();
  return corners;
}

void DS_SlideShow_Light::Draw() {
  IDirect3DDevice9* device = CurrentDevice();
  DS_SlideContainer* slide = currentSlide.Get();
  if (!slide || !slide->Renderer()) {
    if (device) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return;
  }
  slide->Draw();
  if (fadeQuad) slide->Renderer()->DrawQuad(fadeQuad.get());
  if (device) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_SlideShow_Light::ReleaseDeviceObjects() {
  for (const auto& slide : slides)
    if (slide) slide->ReleaseDeviceObjects();
  // A reset fails while a default-pool object of the document is alive.
  if (resources) resources->OnLostDevice();
}

void DS_SlideShow_Light::RestoreRenderStates() {
  DS_SlideContainer* slide = currentSlide.Get();
  // The renderer's states restore the current document's resources and make the capture
  // pair again; with no slide laid out yet, only the resources need restoring.
  if (slide && slide->renderer) {
    slide->renderer->SetRenderStates();
  } else if (resources) {
    resources->OnResetDevice();
  }
}

// ---- links and mouse ----------------------------------------------------------------------

void DS_SlideShow_Light::GoToSlide(unsigned int n) {
  if (n >= slides.size()) return;
  if (DS_SlideContainer* slide = currentSlide.Get()) Leave(*slide);
  MakeCurrent(n);
  nextIndex = n + 1 < slides.size() ? static_cast<int>(n + 1) : 0;
  slideStartTime = lastTime;
  LayOutCurrentSlide();
}

bool DS_SlideShow_Light::HitTest(int x, int y) {
  DS_SlideContainer* slide = currentSlide.Get();
  if (!slide) return false;
  int sum = 0;
  for (auto it = slide->objects.rbegin(); it != slide->objects.rend(); ++it)
    if (*it) sum += static_cast<DS_ABObj*>(it->Get())->OnMouseOver(x, y);
  return sum > 0;
}

void DS_SlideShow_Light::Click(int x, int y) {
  DS_SlideContainer* slide = currentSlide.Get();
  if (!slide) return;
  // A text link may switch the slide, or reload the show, in the middle of the walk: the
  // copy keeps every object alive until the walk is done.
  const std::vector<DS_SafePtr<QXI_RenderObj>> held = slide->objects;
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (*it) static_cast<DS_ABObj*>(it->Get())->OnClick(x, y);
}

void DS_SlideShow_Light::BindRenderContext(SceneContext* context) {
  if (context) sceneContext = DS_SafePtr<SceneContext>(context);
  if (sceneContext) SceneContext::MakeCurrent(sceneContext.Get());
}
