#include "core/params/media_param.h"

template <class Visit>
void MediaParam::Walk(Visit&& visit) {
  // Ends the walk even when a control throws, so the list is compacted again.
  struct WalkScope {
    MediaParam& param;
    explicit WalkScope(MediaParam& p) : param(p) { ++param.walks_; }
    ~WalkScope() {
      if (--param.walks_ > 0 || param.blanks_ == 0) return;
      param.controls_.remove(nullptr);
      param.blanks_ = 0;
    }
  } scope(*this);

  size_t remaining = controls_.size();
  for (auto it = controls_.begin(); remaining > 0; ++it, --remaining) {
    if (*it) visit(*it);
  }
}

MediaParam::~MediaParam() {
  Walk([](MediaControl* control) { control->OnParamDestroyed(); });
}

void MediaParam::RemoveControl(MediaControl* control) {
  if (walks_ == 0) {
    controls_.remove(control);
    return;
  }
  for (MediaControl*& entry : controls_) {
    if (entry == control && control) {
      entry = nullptr;
      ++blanks_;
    }
  }
}

void MediaParam::NotifyChanged(MediaControl* source) {
  Walk([source](MediaControl* control) {
    if (control != source) control->OnParamChanged(source);
  });
}
