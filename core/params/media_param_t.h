#pragma once
#include <d3dx9math.h>

#include "core/params/media_param.h"
#include "core/params/undo.h"

// The value a parameter starts with when none is given: value-initialised (0, the null
// GUID, an empty string). D3DXVECTOR3's own default constructor leaves it unset.
template <class T>
T ParamDefault() {
  return T();
}
template <>
inline D3DXVECTOR3 ParamDefault<D3DXVECTOR3>() {
  return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// A parameter holding one value, without undo history.
template <class T>
class MediaParamTB : public MediaParam {
 public:
  MediaParamTB() : value_(ParamDefault<T>()) {}
  explicit MediaParamTB(const T& value) : value_(value) {}
  // Copies the value only; see MediaParam.
  MediaParamTB(const MediaParamTB&) = default;
  MediaParamTB& operator=(const MediaParamTB&) = default;

  const T& Value() const { return value_; }
  // Direct access, without notification: for the loaders that read straight into the value.
  T& Value() { return value_; }

  // Assigns and notifies every control but `source`, unless the value is equal to the
  // current one by T's own comparison (so a NaN float always counts as a change).
  void Set(const T& value, MediaControl* source = nullptr) {
    if (value_ == value) return;
    Assign(value, source);
  }

  // Assigns and notifies every control but `source` without comparing first: for callers
  // that must have the controls run even when the value is the one already held.
  void Assign(const T& value, MediaControl* source = nullptr) {
    value_ = value;
    NotifyChanged(source);
  }

 private:
  T value_;
};

// A value parameter whose first control, for its whole life, is its own undo history.
template <class T>
class MediaParamT : public MediaParamTB<T> {
 public:
  MediaParamT() { undo_.Attach(this); }
  explicit MediaParamT(const T& value) : MediaParamTB<T>(value) { undo_.Attach(this); }
  // The copy gets a fresh history that mirrors the copy, and no other control.
  MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other) { undo_.Attach(this); }
  // Copies the value only: no notification, and the history keeps mirroring the old value.
  MediaParamT& operator=(const MediaParamT& other) {
    MediaParamTB<T>::operator=(other);
    return *this;
  }
  // The undo control dies with this part, so it must be off the list before the base part
  // tells the remaining controls that the parameter is gone.
  ~MediaParamT() override { this->RemoveControl(&undo_); }

  // For a shared-object parameter: wraps `object`, newly made, in its own holder and sets it
  // by the set rule with no source. An object already held is left alone, since a second
  // holder of it would delete it under the first.
  template <class Object>
  void SetNew(Object* object) {
    if (object && object == this->Value().Get()) return;
    this->Set(T(object));
  }

  UndoCtrlT<T>& UndoControl() { return undo_; }
  const UndoCtrlT<T>& UndoControl() const { return undo_; }

 private:
  UndoCtrlT<T> undo_;
};
