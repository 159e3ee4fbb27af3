#pragma once
#include "core/params/media_param_t.h"

// A control that listens to at most one parameter at a time. Attaching it elsewhere leaves
// the old parameter first; when the parameter dies first the control only forgets it, and
// when the control dies first it takes itself off the parameter's list.
class ParamControl : public MediaControl {
 public:
  ~ParamControl() override { Detach(); }

  void OnParamDestroyed() override { param_ = nullptr; }

  MediaParam* AttachedParam() const { return param_; }

 protected:
  ParamControl() = default;

  // Appends this control to `param`'s list; a null `param` leaves it unattached.
  void AttachTo(MediaParam* param) {
    Detach();
    param_ = param;
    if (param_) param_->AddControl(this);
  }

 private:
  void Detach() {
    MediaParam* old = param_;
    param_ = nullptr;
    if (old) old->RemoveControl(this);
  }

  MediaParam* param_ = nullptr;
};

// Calls a method of its owner, without arguments, on every change; the source is ignored.
template <class T>
class SmartCalbackCtrl final : public ParamControl {
 public:
  using Method = void (T::*)();

  explicit SmartCalbackCtrl(Method method) : method_(method) {}

  // Does not call the method.
  void Attach(MediaParam* param, T* owner) {
    owner_ = owner;
    AttachTo(param);
  }

  void OnParamChanged(MediaControl*) override { (owner_->*method_)(); }

 private:
  Method method_;
  T* owner_ = nullptr;
};

// Calls a method of its owner with the source of each change.
template <class T>
class QXI_SmartCalbackCtrl final : public ParamControl {
 public:
  using Method = void (T::*)(MediaControl* source);

  explicit QXI_SmartCalbackCtrl(Method method) : method_(method) {}

  // Does not call the method.
  void Attach(MediaParam* param, T* owner) {
    owner_ = owner;
    AttachTo(param);
  }

  void OnParamChanged(MediaControl* source) override { (owner_->*method_)(source); }

 private:
  Method method_;
  T* owner_ = nullptr;
};

// A control that knows its parameter's concrete type P. Reacts to nothing itself; derived
// controls override OnParamChanged.
template <class P>
class MediaControlT : public ParamControl {
 public:
  // Attaches to `param` and lets the control act on its current value at once.
  void SetParam(P* param) {
    AttachTo(param);
    if (param) OnParamChanged(nullptr);
  }

  P* Param() const { return static_cast<P*>(AttachedParam()); }

  void OnParamChanged(MediaControl*) override {}
};

// Passes the parameter's value to a method of a target on every change.
template <class V, class T>
class DS_FunLightCtrl final : public MediaControlT<MediaParamTB<V>> {
 public:
  using Method = void (T::*)(V);

  DS_FunLightCtrl(Method method, T* target) : method_(method), target_(target) {}

  void OnParamChanged(MediaControl*) override { (target_->*method_)(this->Param()->Value()); }

 private:
  Method method_;
  T* target_;
};
