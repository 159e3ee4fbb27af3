#include "core/timing/smart_timing.h"

#include "core/timing/timelines.h"

namespace {

QXI_Timing* NewTimelineOfKind(int kind) {
  switch (kind) {
    case kTimingRandom:
      return new QXI_RandomTimeLine;
    case kTimingManual:
      return new QXI_ManualTimeLine;
    case kTimingDependent:
      return new QXI_DependedTimeLine;
    default:
      return new QXI_ContinuesTimeLine;
  }
}

}  // namespace

// Only the timeline is made: the one control yet attached, the history, mirrors the kind
// already, so telling it would change nothing.
QXI_SmartTiming::QXI_SmartTiming() { MakeKindCurrent(); }

QXI_SmartTiming::QXI_SmartTiming(const QXI_SmartTiming& other)
    : DS_IOF_Item(other),
      MediaParamT<int>(other),
      applyMode(other.applyMode),
      flags(other.flags),
      defaultFadeIn(other.defaultFadeIn),
      defaultHold(other.defaultHold),
      defaultFadeOut(other.defaultFadeOut),
      lastTime(other.lastTime),
      localTime(other.localTime),
      current_(other.current_) {
  for (int kind = 0; kind < 4; ++kind) perKind_[kind] = other.perKind_[kind];
}

void QXI_SmartTiming::NotifyChanged(MediaControl* source) {
  MakeKindCurrent();
  MediaParamT<int>::NotifyChanged(source);
}

void QXI_SmartTiming::MakeKindCurrent() {
  DS_SafePtr<QXI_Timing>& stored = perKind_[KindSlot(Value())];
  if (!stored) {
    // Made directly rather than through the registry, so that it cannot fail.
    stored = DS_SafePtr<QXI_Timing>(NewTimelineOfKind(KindSlot(Value())));
    stored->CopySettings(*this);
  }
  current_ = stored;
}

void QXI_SmartTiming::SetTimeline(DS_SafePtr<QXI_Timing> timeline) {
  current_ = timeline;
  perKind_[KindSlot(Value())] = timeline;
}

bool QXI_SmartTiming::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SmartTiming", 1);
  archive->WriteInt(Value());
  archive->WriteInt(applyMode.Value());
  archive->WriteInt(static_cast<int>(flags));
  return current_->Save(archive);
}

void QXI_SmartTiming::Load(DS_IOF_Archive& archive, int) {
  int storedFlags = static_cast<int>(flags);
  archive->ReadInt(Value());
  archive->ReadInt(applyMode.Value());
  archive->ReadInt(storedFlags);
  flags = static_cast<uint32_t>(storedFlags);
  // An unknown timeline class keeps the current one.
  if (std::unique_ptr<QXI_Timing> read = QXI_Timing::ReadByClassName(archive)) {
    SetTimeline(DS_SafePtr<QXI_Timing>(read.release()));
  }
  current_->Reset();
}
