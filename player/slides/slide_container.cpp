/*
 * Reads and writes a slide's stored form across versions 1 to 6, and turns the persistent objects
 * read with it into run-time objects. It also drives the slide's run-time calls: ticks, restarts,
 * sound opening and the frame. The persistent lists are filled by Load and emptied by
 * BuildRenderObjects, and the destructor deletes whatever is still in them. DrawSlideFrame counts
 * the capture passes before the renderer begins drawing, because BeginOffscreen must come before
 * any pass that ComposeTargets or an object's Render takes.
 */
#include "player/slides/slide_container.h"

#include <algorithm>
#include <cmath>

#include "core/params/param_archive.h"
#include "core/params/scaled_param.h"
#include "player/audio/sound_ctrl.h"
#include "player/render/device.h"
#include "player/scene/render_object.h"

namespace {

// For example, NaN or infinity gives `fallback`, -2.0 gives 0.0, and 3.5 stays 3.5.
float ShowSeconds(float stored, float fallback) {
  if (!std::isfinite(stored)) return fallback;
  return stored < 0.0f ? 0.0f : stored;
}

}  // namespace

DS_SlideContainer::DS_SlideContainer() = default;

// These lists are non-empty only when BuildRenderObjects never ran; otherwise it has already
// emptied them.
DS_SlideContainer::~DS_SlideContainer() {
  DeleteConstructors(loadedConstructors);
  DeleteConstructors(secondLoadedConstructors);
}

// ---- stored form --------------------------------------------------------------------------

void DS_SlideContainer::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 5) {
    LoadParam(archive, holdFlag);
    LoadParam(archive, fadeIn);
    LoadParam(archive, fadeOut);
    LoadParam(archive, hold);
  } else {
    // Older projects store the three times as hundredths.
    for (MediaParamT<float>* time : {&fadeIn, &fadeOut, &hold}) {
      unsigned int hundredths = 0;
      archive->ReadUInt(hundredths);
      // A read past the end of the archive leaves the time at its constructed default.
      if (!archive->Ended()) time->Set(ScaleStored(hundredths, 0.01f, 0.0f));
    }
  }
  LoadParam(archive, fifth);
  LoadParam(archive, name);
  // Versions 3 to 5 store the loop length; version 3 stores it a hundredth as fine, so a stored 12
  // becomes 1200. Earlier versions use 1000.
  unsigned int legacyDuration = 1000;
  if (version >= 3 && version <= 5) {
    archive->ReadUInt(legacyDuration);
    if (version == 3) legacyDuration *= 100;
  }
  // The renderer is read as a whole item by class name, and the slide takes ownership of it.
  renderer = DS_SafePtr<DS_2D_Light>(DS_2D_Light::ReadByClassName(archive).release());
  ReadObjectList(archive, loadedConstructors);
  if (version < 6) {
    for (DS_ABObj_Constructor* object : loadedConstructors)
      if (QXI_Timing* timeline = object->timing.Current()) timeline->SetLoopLength(legacyDuration);
  }
  if (version >= 2) ReadObjectList(archive, secondLoadedConstructors);
}

void DS_SlideContainer::ReadObjectList(DS_IOF_Archive& archive, std::vector<DS_ABObj_Constructor*>& list) {
  int count = 0;
  archive->ReadInt(count);
  // An object takes at least its tag's lead-in and length and its version. The count has
  // been checked against what remains when the first object is read, so the list grows to
  // it at once.
  ReadCounted(archive.Stream(), count, 8, [&](int64_t index) {
    if (index == 0) list.reserve(list.size() + static_cast<size_t>(count));
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(archive);
    // An item of any other class is destroyed with `item` when the lambda ends, so the list holds
    // only constructors, each owned by the slide.
    if (auto* object = dynamic_cast<DS_ABObj_Constructor*>(item.get())) {
      item.release();
      list.push_back(object);
    }
  });
}

bool DS_SlideContainer::Save(DS_IOF_Archive& archive) {
  // The fields go out in the order Load's version-5-and-later branch reads them. No legacy
  // duration is written, because version 6 reads none.
  archive.WriteBlockHead(L"DS_SlideContainer", kVersion);
  archive->WriteLong(holdFlag.Value());
  archive->WriteFloat(fadeIn.Value());
  archive->WriteFloat(fadeOut.Value());
  archive->WriteFloat(hold.Value());
  archive->WriteLong(fifth.Value());
  archive->WriteWString(name.Value());
  // Every slide has a renderer when read back: a missing one is written as a default one.
  if (renderer)
    renderer->Save(archive);
  else
    DS_2D_Light().Save(archive);
  SaveObjectList(archive, objects);
  SaveObjectList(archive, secondObjects);
  return true;
}

void DS_SlideContainer::SaveObjectList(DS_IOF_Archive& archive,
                                       const std::vector<DS_SafePtr<QXI_RenderObj>>& list) {
  // Only scene objects have a persistent owner to write; the count says what follows.
  std::vector<DS_ABObj_Constructor*> owners;
  for (const auto& object : list)
    if (const auto* sceneObject = dynamic_cast<const DS_ABObj*>(object.Get()))
      if (sceneObject->Owner()) owners.push_back(sceneObject->Owner());
  // The count is of owners written, not of list entries, so it matches the items that
  // ReadObjectList reads back.
  archive->WriteInt(static_cast<int>(owners.size()));
  for (DS_ABObj_Constructor* owner : owners) owner->Save(archive);
}

void DS_SlideContainer::DeleteConstructors(std::vector<DS_ABObj_Constructor*>& list) {
  // Clearing after deleting keeps a second call, such as the destructor's, from deleting the same
  // pointers again.
  for (DS_ABObj_Constructor* object : list) delete object;
  list.clear();
}

// ---- the slide's sequence -----------------------------------------------------------------

DS_SlideContainer::Times DS_SlideContainer::ShowTimes() const {
  return {holdFlag.Value() == 1, ShowSeconds(fadeIn.Value(), kDefaultIn),
          ShowSeconds(hold.Value(), kDefaultHold), ShowSeconds(fadeOut.Value(), kDefaultOut)};
}

void DS_SlideContainer::BuildRenderObjects() {
  if (renderer) {
    renderer->RestoreDeviceObjects();
    // The view starts as a 1 x 1 rectangle.
    renderer->SetViewRect(QuadCorners::Rect(1, 1));
  }
  for (DS_ABObj_Constructor* object : loadedConstructors) objects.emplace_back(object->CreateRenderObject());
  // Timing links are resolved only once every object of the drawn list exists; the second list's
  // objects are never resolved.
  for (const auto& object : objects)
    if (object) object->ResolveTimingLinks();
  for (DS_ABObj_Constructor* object : secondLoadedConstructors)
    secondObjects.emplace_back(object->CreateRenderObject());
  // Each run-time object owns a clone of its persistent object.
  DeleteConstructors(loadedConstructors);
  DeleteConstructors(secondLoadedConstructors);
}

void DS_SlideContainer::Tick(float localTime) {
  if (renderer) renderer->Advance(localTime);
  for (const auto& object : objects)
    if (object) object->Tick(localTime);
  for (const auto& object : secondObjects)
    if (object) object->Tick(localTime);
}

void DS_SlideContainer::Restart() {
  for (const auto& object : objects)
    if (object) object->RestartIfEnabled();
  // Render states are reset after every restart has run.
  if (renderer) renderer->SetRenderStates();
}

void DS_SlideContainer::SetRendererMode(int mode) {
  if (renderer) renderer->Activate(mode);
}

void DS_SlideContainer::SetObjectsEnabled(bool enabled) {
  for (const auto& object : secondObjects)
    if (object) object->SetEnabled(enabled);
  for (const auto& object : objects)
    if (object) object->SetEnabled(enabled);
}

void DS_SlideContainer::OpenSounds(bool ahead) {
  for (const auto* list : {&objects, &secondObjects})
    for (const auto& object : *list) {
      // Objects that are not sounds fail the cast and are skipped.
      auto* sound = dynamic_cast<DS_Sound*>(object.Get());
      if (sound && ahead) sound->OpenAhead();
      if (sound && !ahead) sound->Open();
    }
}

int DrawSlideFrame(DS_2D_Light& renderer, const std::vector<DS_SafePtr<QXI_RenderObj>>& objects) {
  // The renderer's own effect takes a capture pass too, even on a slide without objects:
  // the pass it pops must have been begun.
  int passes = renderer.IsEffectActive() ? 1 : 0;
  // A negative announcement counts as 0. For example, an active effect plus objects announcing 2
  // and -1 gives 3 passes.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (*it) passes += std::max((*it)->NeedsPrepass(), 0);
  if (passes > 0) {
    // The real target is cleared to transparent black before the capture takes over drawing.
    if (IDirect3DDevice9* device = CurrentDevice())
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    renderer.BeginOffscreen();
  }
  renderer.ClearAndDrawQuad();
  renderer.ComposeTargets(objects, passes);
  renderer.Render();
  // The count is taken here because EndFrame zeroes `passes`.
  const int untaken = passes;
  renderer.EndFrame(passes);
  return untaken;
}

void DS_SlideContainer::Draw() {
  // Any count of untaken passes is ignored here.
  if (renderer) DrawSlideFrame(*renderer, objects);
}

void DS_SlideContainer::ReleaseDeviceObjects() {
  // The objects' device data is released before the renderer's.
  for (const auto& object : objects)
    if (object) object->ReleaseDataDeviceObjects();
  if (renderer) renderer->ReleaseDeviceObjects();
}
