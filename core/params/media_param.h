#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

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
//
// Removal takes constant time however long the list: past a few entries the parameter
// keeps where each control stands, since one parameter may be followed by every instance of
// an array, and tearing those down one scan at a time would be quadratic.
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
  void AddControl(MediaControl* control);
  size_t ControlCount() const { return controls_.size() - blanks_; }

  // Lists up to this long are scanned on removal; longer ones are indexed.
  static constexpr size_t kScannedControls = 16;

 private:
  using Entry = std::list<MediaControl*>::iterator;
  using Index = std::unordered_multimap<MediaControl*, Entry>;

  template <class Visit>
  void Walk(Visit&& visit);
  // Takes one entry off the list, or blanks it while a walk runs.
  void Drop(Entry entry);

  std::list<MediaControl*> controls_;
  std::unique_ptr<Index> index_;  // the entries of every control, once the list is long
  int walks_ = 0;
  size_t blanks_ = 0;
};
