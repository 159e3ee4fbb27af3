#pragma once
#include <memory>
#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/registry/item.h"
#include "player/audio/audio_file.h"
#include "player/document/doc_res_manager.h"
#include "player/render/quad_corners.h"
#include "player/render/scene_context.h"
#include "player/render/screen_quad.h"
#include "player/slides/slide_container.h"

// A project's root: its slides in show order, its music playlist and the show in progress.
// Each frame Advance fades the current slide in from black and out to black and switches
// to the next slide once the slide's time is up; after the last slide comes the first.
//
// The show owns the document's resource manager that was read with it, so the manager
// lives exactly as long as the objects that use it.
class DS_SlideShow_Light : public DS_IOF_Item {
 public:
  // The version Save writes; version 1 has no option value.
  static constexpr int kVersion = 2;

  DS_SlideShow_Light();
  ~DS_SlideShow_Light() override;
  DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
  DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head: the slide list, the track list and, from version 2,
  // the option value.
  void Load(DS_IOF_Archive& archive, int version);

  // Draws the current slide, then the fade quad; with no slide to draw, opaque black.
  virtual void Draw();
  // Around a device reset: every slide's and the document's device objects go, then the
  // render states, the capture pair and the document's resources come back.
  virtual void ReleaseDeviceObjects();
  virtual void RestoreRenderStates();
  // One frame at absolute time `time` (seconds).
  virtual void Advance(float time);
  // The current slide's renderer over the whole back buffer, its objects restarted and on.
  virtual void LayOutCurrentSlide();
  virtual QuadCorners& GetFullScreenCorners(QuadCorners& corners);

  // Jumps to slide n, which then fades in from black; an n outside the list is ignored.
  void GoToSlide(unsigned int n);
  // Mouse input in client pixels; objects are asked last to first. No slide, no hit.
  bool HitTest(int x, int y);
  void Click(int x, int y);
  // Replaces the show's own context when one is given, then makes the held one current.
  void BindRenderContext(SceneContext* context);

  DS_SlideContainer* CurrentSlide() const { return currentSlide.Get(); }

  // Declared first so that it outlives every object of the show.
  std::unique_ptr<DS_DocResManager> resources;
  DS_SafePtr<DS_SlideContainer> currentSlide{nullptr};
  std::vector<DS_SafePtr<DS_SlideContainer>> slides;
  std::vector<DS_SafePtr<DS_AudioFile>> soundTracks;
  // Kept only for the stored form.
  MediaParamTB<int> option{1};
  float slideStartTime = 0;
  int nextIndex = 1;
  std::unique_ptr<ScreenQuad> fadeQuad;
  float lastTime = 0;
  DS_SafePtr<SceneContext> sceneContext{nullptr};

 private:
  void MakeCurrent(size_t index);
  // The slide that stops being current: its objects off, its capture pair released.
  void Leave(DS_SlideContainer& slide);
};
