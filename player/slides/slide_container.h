#pragma once
#include <memory>
#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/registry/registry.h"
#include "player/slides/light.h"

class DS_ABObj;
class DS_ABObj_Constructor;
class QXI_RenderObj;

// One slide of a show: its fade-in, hold and fade-out times, the renderer that draws it and
// its scene objects. The persistent objects read with the slide become run-time objects in
// BuildRenderObjects; from then on only the run-time objects exist.
//
// The second object list is advanced, enabled and saved with the slide but neither drawn
// nor offered mouse input.
// One slide frame of `objects` through `renderer`: the capture passes they announce (and
// the renderer's own effect's), the background, the objects last to first, the mask bars,
// and the close of the frame (DS_2D_Light::EndFrame), which takes what was left. Returns the
// passes left before that close, 0 when every announced pass was taken.
int DrawSlideFrame(DS_2D_Light& renderer, const std::vector<DS_SafePtr<QXI_RenderObj>>& objects);

class DS_SlideContainer : public DS_IOF_Item, public IOF_Family<DS_SlideContainer> {
 public:
  // The version Save writes; Load reads 1 to 6.
  static constexpr int kVersion = 6;
  // Seconds of the fade-in, the hold and the fade-out of a new slide.
  static constexpr float kDefaultIn = 1.0f;
  static constexpr float kDefaultHold = 10.0f;
  static constexpr float kDefaultOut = 1.0f;

  // The times the show runs the slide by: a time that is not finite counts as its default,
  // a negative one as 0, so that no clock or fade ever takes a NaN.
  struct Times {
    bool held;  // the hold flag is 1: the slide stays once faded in
    float in;
    float hold;
    float out;
  };

  DS_SlideContainer();
  ~DS_SlideContainer() override;
  DS_SlideContainer(const DS_SlideContainer&) = delete;
  DS_SlideContainer& operator=(const DS_SlideContainer&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Once after loading: the renderer's device objects and unit view, the run-time objects.
  void BuildRenderObjects();
  // The renderer's clock, then every object of both lists at the slide's local time.
  void Tick(float localTime);
  // Restarts the enabled objects of the drawn list, then resets the render states.
  void Restart();
  void SetRendererMode(int mode);
  void SetObjectsEnabled(bool enabled);
  // Opens the sound objects of both lists that wait to be needed: on the sound opener's
  // thread (`ahead`, where one runs) so that the slide finds them open when it is laid out,
  // or here.
  void OpenSounds(bool ahead);
  // Off-screen when any object or the renderer's effect needs the captured scene, then the
  // background, the objects last to first and the mask bars. Nothing without a renderer.
  void Draw();
  virtual void ReleaseDeviceObjects();

  DS_2D_Light* Renderer() const { return renderer.Get(); }
  Times ShowTimes() const;

  MediaParamT<int> holdFlag{0};
  MediaParamT<float> fadeIn{kDefaultIn};
  MediaParamT<float> fadeOut{kDefaultOut};
  MediaParamT<float> hold{kDefaultHold};
  // Kept only for the stored form.
  MediaParamT<int> fifth{0};
  MediaParamTB<qxi_string> name;
  DS_SafePtr<DS_2D_Light> renderer;
  // Every entry was made by a DS_ABObj_Constructor, so each is a DS_ABObj.
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  std::vector<DS_SafePtr<QXI_RenderObj>> secondObjects;
  // Arrays, not lists: they are only appended to, walked and emptied whole.
  std::vector<DS_ABObj_Constructor*> loadedConstructors;
  std::vector<DS_ABObj_Constructor*> secondLoadedConstructors;

 private:
  static void ReadObjectList(DS_IOF_Archive& archive, std::vector<DS_ABObj_Constructor*>& list);
  static void SaveObjectList(DS_IOF_Archive& archive, const std::vector<DS_SafePtr<QXI_RenderObj>>& list);
  static void DeleteConstructors(std::vector<DS_ABObj_Constructor*>& list);
};
