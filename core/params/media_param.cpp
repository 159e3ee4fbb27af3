#include "core/params/media_param.h"

#include <algorithm>

template <class Visit>
void MediaParam::Walk(Visit&& visit) {
  // Ends the walk even when a control throws, so the list is compacted again.
  struct WalkScope {
    MediaParam& param;
    explicit WalkScope(MediaParam& p) : param(p) { ++param.walks_; }
    ~WalkScope() {
      --param.walks_;
      param.CloseBlanks();
    }
  } scope(*this);

  // Entries are fetched afresh each step: a control attached meanwhile may move the list.
  const size_t count = size_;
  for (size_t i = 0; i < count; ++i) {
    if (MediaControl* control = Entries()[i]) visit(control);
  }
}

MediaParam::~MediaParam() {
  Walk([](MediaControl* control) { control->OnParamDestroyed(); });
}

void MediaParam::AddControl(MediaControl* control) {
  if (!control) return;
  if (size_ == capacity_) {
    const size_t capacity = capacity_ * 2;
    std::unique_ptr<MediaControl*[]> grown(new MediaControl*[capacity]);
    std::copy(Entries(), Entries() + size_, grown.get());
    spilled_ = std::move(grown);
    capacity_ = capacity;
  }
  Entries()[size_++] = control;
  if (index_) {
    index_->emplace(control, size_ - 1);
  } else if (size_ > kScannedControls) {
    index_ = std::make_unique<Index>();
    for (size_t i = 0; i < size_; ++i) {
      if (MediaControl* entry = Entries()[i]) index_->emplace(entry, i);
    }
  }
}

void MediaParam::Blank(size_t position) {
  Entries()[position] = nullptr;
  ++blanks_;
}

void MediaParam::CloseBlanks() {
  if (walks_ > 0 || blanks_ == 0 || (index_ && blanks_ * 2 <= size_)) return;
  MediaControl** entries = Entries();
  size_t kept = 0;
  for (size_t i = 0; i < size_; ++i) {
    MediaControl* control = entries[i];
    if (!control) continue;
    if (index_ && kept != i) {
      const auto range = index_->equal_range(control);
      const auto moved =
          std::find_if(range.first, range.second, [i](const auto& entry) { return entry.second == i; });
      moved->second = kept;
    }
    entries[kept++] = control;
  }
  size_ = kept;
  blanks_ = 0;
}

void MediaParam::RemoveControl(MediaControl* control) {
  if (!control) return;
  if (index_) {
    const auto range = index_->equal_range(control);
    for (auto it = range.first; it != range.second; ++it) Blank(it->second);
    index_->erase(range.first, range.second);
  } else {
    for (size_t i = 0; i < size_; ++i) {
      if (Entries()[i] == control) Blank(i);
    }
  }
  CloseBlanks();
}

void MediaParam::NotifyChanged(MediaControl* source) {
  Walk([source](MediaControl* control) {
    if (control != source) control->OnParamChanged(source);
  });
}
