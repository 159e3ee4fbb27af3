/*
 * Keeps a parameter's controls in a list and walks it to notify them. A control removed during a
 * walk only has its entry blanked, and the outermost walk's end drops the blanks. A lookup index
 * is built once the list grows past the scanned limit.
 */
#include "core/params/media_param.h"

#include <iterator>

template <class Visit>
void MediaParam::Walk(Visit&& visit) {
  // Ends the walk even when a control throws, so the list is compacted again.
  struct WalkScope {
    MediaParam& param;
    explicit WalkScope(MediaParam& p) : param(p) { ++param.walks_; }
    ~WalkScope() {
      // Only the outermost walk compacts, so the iterators of nested walks stay valid.
      if (--param.walks_ > 0 || param.blanks_ == 0) return;
      param.controls_.remove(nullptr);
      param.blanks_ = 0;
    }
  } scope(*this);

  // Counting stops the walk at the controls present when it began; any appended by a visit are not
  // reached.
  size_t remaining = controls_.size();
  for (auto it = controls_.begin(); remaining > 0; ++it, --remaining) {
    if (*it) visit(*it);
  }
}

MediaParam::~MediaParam() {
  Walk([](MediaControl* control) { control->OnParamDestroyed(); });
}

void MediaParam::AddControl(MediaControl* control) {
  if (!control) return;
  controls_.push_back(control);
  if (index_) {
    index_->emplace(control, std::prev(controls_.end()));
  } else if (controls_.size() > kScannedControls) {
    index_ = std::make_unique<Index>();
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
      if (*it) index_->emplace(*it, it);
    }
  }
}

void MediaParam::Drop(Entry entry) {
  if (walks_ == 0) {
    controls_.erase(entry);
    return;
  }
  *entry = nullptr;
  ++blanks_;
}

void MediaParam::RemoveControl(MediaControl* control) {
  if (!control) return;
  if (index_) {
    const auto range = index_->equal_range(control);
    // Drops every entry of the control, so repeated adds all go at once.
    for (auto it = range.first; it != range.second; ++it) Drop(it->second);
    index_->erase(range.first, range.second);
    return;
  }
  for (auto it = controls_.begin(); it != controls_.end();) {
    const Entry entry = it++;
    if (*entry == control) Drop(entry);
  }
}

void MediaParam::NotifyChanged(MediaControl* source) {
  Walk([source](MediaControl* control) {
    if (control != source) control->OnParamChanged(source);
  });
}
