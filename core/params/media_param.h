#pragma once
#include <cstddef>
#include <list>

// Listens to one parameter: told of every change of its value and of its destruction.
class MediaControl {
 public:
  MediaControl() = default;
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;
  virtual ~MediaControl() = default;

  // The parameter listened to is going away; concrete controls forget it.
  virtual void OnParamDestroyed() {}
  // Whether a change made through this control stays out of the undo record.
  virtual bool SuppressesUndo() const { return false; }
  // The value changed. `source` made the change, or is null.
  virtual void OnParamChanged(MediaControl* source) = 0;
};

// Base of every parameter: the controls attached to it, in attachment order. The list does
// not own them.
//
// Controls may attach, detach or delete controls (themselves included) while they are
// being told of a change or of the destruction: a walk only visits the entries that
// existed when it began, and an entry removed during a walk is blanked rather than erased,
// so a removed control is never called and the walk never loses its place. The blanks go
// when the outermost walk ends.
class MediaParam {
 public:
  MediaParam() = default;
  // A copy starts without controls: listeners belong to the object they were attached to.
  MediaParam(const MediaParam&) {}
  // Keeps this parameter's controls.
  MediaParam& operator=(const MediaParam&) { return *this; }
  // Tells every control, in order, that the parameter is gone.
  virtual ~MediaParam();

  // Removes every entry of `control`; nothing when it is not attached.
  virtual void RemoveControl(MediaControl* control);
  // Tells every control but `source` that the value changed; a null source reaches all.
  virtual void NotifyChanged(MediaControl* source);
  // A numbered editing command on the value; none here.
  virtual void DoCommand(int command, MediaControl* source) {}

  // Appends without notifying.
  void AddControl(MediaControl* control) {
    if (control) controls_.push_back(control);
  }
  size_t ControlCount() const { return controls_.size() - blanks_; }

 private:
  template <class Visit>
  void Walk(Visit&& visit);

  std::list<MediaControl*> controls_;
  int walks_ = 0;
  size_t blanks_ = 0;
};
