#pragma once
#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

#include "core/params/media_param.h"

// A control that can step its parameter back and forth through earlier values.
class UndoCtrl : public MediaControl {
 public:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void SaveState() = 0;
};

// The process-wide hook through which an editing front end records undo steps. The player
// installs none, so its undo histories stay empty.
class UndoRecorder {
 public:
  virtual ~UndoRecorder() = default;
  // A change was made through `source` to the parameter that `control` keeps the history of.
  virtual void RecordChange(UndoCtrl* control, MediaControl* source) = 0;

  static UndoRecorder* Installed() { return installed_; }
  // Null removes it.
  static void Install(UndoRecorder* recorder) { installed_ = recorder; }

 private:
  static UndoRecorder* installed_;
};

template <class T>
class MediaParamT;

// The undo history of one MediaParamT<T>, its first control: it mirrors the value and keeps
// up to 20 earlier values, newest first. Undo and Redo swap the mirrored value with the
// entry at the cursor, so the history always holds the values one step away.
template <class T>
class UndoCtrlT final : public UndoCtrl {
 public:
  static constexpr size_t kMaxHistory = 20;

  UndoCtrlT() : cursor_(history_.end()) {}
  // Lives inside its parameter, which takes it off the list itself.
  ~UndoCtrlT() override = default;

  void OnParamDestroyed() override { param_ = nullptr; }
  bool SuppressesUndo() const override { return false; }

  void OnParamChanged(MediaControl* source) override {
    // Before the value is mirrored, so that a state saved by the recorder is the old value.
    UndoRecorder* recorder = UndoRecorder::Installed();
    if (source && !source->SuppressesUndo() && recorder) recorder->RecordChange(this, source);
    if (param_) cached_ = param_->Value();
  }

  void Undo() override {
    if (cursor_ != history_.end()) {
      auto entry = cursor_++;
      using std::swap;
      swap(cached_, *entry);
    }
    ReassertCached();
  }

  void Redo() override {
    if (cursor_ != history_.begin()) {
      --cursor_;
      using std::swap;
      swap(cached_, *cursor_);
    }
    ReassertCached();
  }

  void SaveState() override {
    history_.erase(history_.begin(), cursor_);
    history_.push_front(cached_);
    if (history_.size() > kMaxHistory) history_.pop_back();
    cursor_ = history_.begin();
  }

  const T& Cached() const { return cached_; }
  const std::list<T>& History() const { return history_; }
  // Index of the cursor's entry; the history's size when it is at the end.
  size_t CursorIndex() const {
    typename std::list<T>::const_iterator cursor = cursor_;
    return static_cast<size_t>(std::distance(history_.begin(), cursor));
  }

 private:
  friend class MediaParamT<T>;

  // Called once by the parameter that embeds this control.
  void Attach(MediaParamT<T>* param) {
    param_ = param;
    param->AddControl(this);
    OnParamChanged(nullptr);
  }

  // Gives the parameter the mirrored value when it differs; this control is the source, so
  // every other control is told.
  void ReassertCached() {
    if (!param_ || param_->Value() == cached_) return;
    param_->Value() = cached_;
    param_->NotifyChanged(this);
  }

  T cached_{};
  MediaParamT<T>* param_ = nullptr;
  std::list<T> history_;
  typename std::list<T>::iterator cursor_;
};
