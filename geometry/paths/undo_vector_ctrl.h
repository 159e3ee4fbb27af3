#pragma once
#include <vector>

#include "core/params/undo.h"

// The undo history of a path's point vector, attached to the path as one of its controls.
// Owner offers PointVector() and notifies through its parameter base; the history holds
// whole vectors, so a point removed from the path lives on while an entry holds it.
template <class E, class Owner>
class UndoVectorCtrl final : public UndoCtrl {
 public:
  UndoVectorCtrl() = default;

  // Attaches to `owner` and mirrors its vector.
  void Attach(Owner* owner) {
    owner_ = owner;
    owner->AddControl(this);
    history_.Mirror() = owner->PointVector();
  }
  // Off the owner's list; for the owner's destructor.
  void Detach() {
    if (owner_) owner_->RemoveControl(this);
    owner_ = nullptr;
  }

  void OnParamDestroyed() override { owner_ = nullptr; }

  void OnParamChanged(MediaControl* source) override {
    ReportChange(source);
    if (owner_) history_.Mirror() = owner_->PointVector();
  }

  void Undo() override {
    history_.StepBack();
    Reassert();
  }
  void Redo() override {
    history_.StepForward();
    Reassert();
  }
  void SaveState() override { history_.Save(); }

  const std::list<std::vector<E>>& History() const { return history_.Entries(); }
  size_t CursorIndex() const { return history_.CursorIndex(); }

 private:
  // Gives the owner the mirrored vector when a step changed it; this control is the
  // source, so every other control is told.
  void Reassert() {
    if (!owner_ || owner_->PointVector() == history_.Mirror()) return;
    owner_->PointVector() = history_.Mirror();
    owner_->NotifyChanged(this);
  }

  UndoHistory<std::vector<E>> history_;
  Owner* owner_ = nullptr;
};
