#pragma once
#include <memory>
#include <vector>

#include "core/params/controls.h"

// The controls an object creates to follow its parameters, all calling methods of one
// target. The list owns its controls and, when told so, the target.
template <class T>
class ParamBindings {
 public:
  explicit ParamBindings(T* target, bool ownsTarget = false) : target_(target), ownsTarget_(ownsTarget) {}
  // Bound to the original's target: an owner's copy makes its own list.
  ParamBindings(const ParamBindings&) = delete;
  ParamBindings& operator=(const ParamBindings&) = delete;
  ~ParamBindings() {
    ClearControls();
    if (ownsTarget_) delete target_;
  }

  // `method` runs on every change of `param`; not now.
  void Bind(void (T::*method)(), MediaParam* param) {
    auto control = std::make_unique<SmartCalbackCtrl<T>>(method);
    control->Attach(param, target_);
    controls_.push_back(std::move(control));
  }

  // `method` gets `param`'s value now and on every change: unsigned values, and the int
  // edges of a view rectangle.
  template <class V>
  void BindValue(void (T::*method)(V), MediaParamTB<V>* param) {
    auto control = std::make_unique<DS_FunLightCtrl<V, T>>(method, target_);
    DS_FunLightCtrl<V, T>* raw = control.get();
    // Listed first, so that it is deleted even if the first call throws.
    controls_.push_back(std::move(control));
    raw->SetParam(param);
  }

  // Deletes every control; each leaves its parameter, if that is still alive.
  void ClearControls() { controls_.clear(); }

 private:
  T* target_;
  bool ownsTarget_;
  std::vector<std::unique_ptr<MediaControl>> controls_;
};
