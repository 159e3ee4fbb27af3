/*
 * Provides a scene object for slide tests that records each call it receives as "action id" in a
 * shared string list, and only when `log` is set. `CreateRenderObject` makes a copy of the probe
 * and wraps it in `SlideProbeObj`. That object sends `Update` and `SetEnabled` back to the copy,
 * and the copy shares the original's `log` pointer and `onClick`. `Save` writes a version 1 block
 * with the id and then the base block. `Load` reads the same two parts in that order.
 */
#include "slide_probe.h"

#include "core/archive/archive.h"
#include "core/registration.h"
#include "core/registry/registry.h"
#include "player/registration.h"

namespace {

class SlideProbeObj : public DS_ABObj {
 public:
  // `probe_` is the copy that `CreateRenderObject` hands in, so mouse answers and callbacks must
  // be set on the render object's owner, not on the probe that was built first.
  explicit SlideProbeObj(SlideProbe* owner) : DS_ABObj(owner), probe_(owner) {}
  void Update(float) override { probe_->Log("tick"); }
  bool SetEnabled(bool enabled) override {
    probe_->Log(enabled ? "on" : "off");
    // Logs first and then defers to the base, so "on"/"off" shows up even when the base refuses
    // the change.
    return DS_ABObj::SetEnabled(enabled);
  }

 private:
  SlideProbe* probe_;
};

}  // namespace

bool SlideProbe::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(kTag, 1);
  archive->WriteInt(id);
  return DS_ABObj_Constructor::Save(archive);
}

DS_DocResManager* SlideProbe::documentAtLoad = nullptr;

void SlideProbe::Load(DS_IOF_Archive& archive, int version) {
  // Keeps what `MakeCurrent` returns, so tests can check which document was current while a probe
  // was being read.
  documentAtLoad = DS_DocResManager::MakeCurrent(nullptr);
  archive->ReadInt(id);
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

POINT SlideProbe::lastPoint{};

int SlideProbe::OnMouseOver(int x, int y) {
  lastPoint = {x, y};
  Log("over");
  return mouseAnswer;
}

void SlideProbe::OnClick(int x, int y) {
  lastPoint = {x, y};
  Log("click");
  if (onClick) onClick();
}

void SlideProbe::Restart() { Log("restart"); }

DS_ABObj* SlideProbe::CreateRenderObject() { return new SlideProbeObj(new SlideProbe(*this)); }

void SlideProbe::Log(const char* what) const {
  if (log) log->push_back(std::string(what) + " " + std::to_string(id));
}

void RegisterSlideTestClasses() {
  RegisterCoreClasses();
  RegisterPlayerClasses();
  RegisterClass<SlideProbe>({SlideProbe::kTag});
}
