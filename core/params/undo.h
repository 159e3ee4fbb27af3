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

 protected:
  // Hands a change made through `source` to the installed recorder; nothing without a
  // recorder, without a source, or from a source that keeps its changes out of the record.
  // Called before the new value is mirrored, so that a state the recorder saves is the old one.
  void ReportChange(MediaControl* source);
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

// The history that undo controls step through: a mirror of the value and up to 20 earlier
// values, newest first. Undo and Redo swap the mirror with the entry at the cursor, so the
// history always holds the values one step away. Any value type with copy and swap works.
template <class T>
class UndoHistory {
 public:
  static constexpr size_t kMaxHistory = 20;

  UndoHistory() : cursor_(entries_.end()) {}
  // The cursor points into this object's own list.
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  T& Mirror() { return mirror_; }
  const T& Mirror() const { return mirror_; }
  const std::list<T>& Entries() const { return entries_; }
  // Index of the cursor's entry; the number of entries when it is at the end.
  size_t CursorIndex() const {
    typename std::list<T>::const_iterator cursor = cursor_;
    return static_cast<size_t>(std::distance(entries_.begin(), cursor));
  }

  // One entry older; nothing at the end.
  void StepBack() {
    if (cursor_ == entries_.end()) return;
    auto entry = cursor_++;
    using std::swap;
    swap(mirror_, *entry);
  }

  // One entry newer; nothing at the newest.
  void StepForward() {
    if (cursor_ == entries_.begin()) return;
    --cursor_;
    using std::swap;
    swap(mirror_, *cursor_);
  }

  // Drops the entries a step forward could still reach, then pushes the mirror.
  void Save() {
    entries_.erase(entries_.begin(), cursor_);
    entries_.push_front(mirror_);
    if (entries_.size() > kMaxHistory) entries_.pop_back();
    cursor_ = entries_.begin();
  }

 private:
  T mirror_{};
  std::list<T> entries_;
  typename std::list<T>::iterator cursor_;
};

template <class T>
class MediaParamT;

// The undo history of one MediaParamT<T>, its first control: it mirrors the value and steps
// the parameter through the earlier values.
template <class T>
class UndoCtrlT final : public UndoCtrl {
 public:
  UndoCtrlT() = default;
  // Lives inside its parameter, which takes it off the list itself.
  ~UndoCtrlT() override = default;

  void OnParamDestroyed() override { param_ = nullptr; }
  bool SuppressesUndo() const override { return false; }

  void OnParamChanged(MediaControl* source) override {
    ReportChange(source);
    if (param_) history_.Mirror() = param_->Value();
  }

  void Undo() override {
    history_.StepBack();
    ReassertCached();
  }

  void Redo() override {
    history_.StepForward();
    ReassertCached();
  }

  void SaveState() override { history_.Save(); }

  const T& Cached() const { return history_.Mirror(); }
  const std::list<T>& History() const { return history_.Entries(); }
  // Index of the cursor's entry; the history's size when it is at the end.
  size_t CursorIndex() const { return history_.CursorIndex(); }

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
    if (!param_ || param_->Value() == history_.Mirror()) return;
    param_->Value() = history_.Mirror();
    param_->NotifyChanged(this);
  }

  UndoHistory<T> history_;
  MediaParamT<T>* param_ = nullptr;
};
