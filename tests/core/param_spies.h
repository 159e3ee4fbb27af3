#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/params/media_param.h"

// A control that writes each call into a shared log: its name for a change, its name and
// "~" for the parameter's destruction. `onChange` and `onDestroyed` let a test act from
// inside a notification.
class SpyControl : public MediaControl {
 public:
  SpyControl(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  void OnParamChanged(MediaControl* source) override {
    log_.push_back(name_);
    sources.push_back(source);
    if (onChange) onChange(source);
  }
  void OnParamDestroyed() override {
    log_.push_back(name_ + "~");
    if (onDestroyed) onDestroyed();
  }

  std::vector<MediaControl*> sources;
  std::function<void(MediaControl*)> onChange;
  std::function<void()> onDestroyed;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Any call reaching these means a stale pointer was used after its object was destroyed.
struct TrapHits {
  static inline int count = 0;
};

class TrapControl : public MediaControl {
 public:
  void OnParamDestroyed() override { ++TrapHits::count; }
  bool SuppressesUndo() const override {
    ++TrapHits::count;
    return false;
  }
  void OnParamChanged(MediaControl*) override { ++TrapHits::count; }
};

class TrapParam : public MediaParam {
 public:
  void RemoveControl(MediaControl*) override { ++TrapHits::count; }
  void NotifyChanged(MediaControl*) override { ++TrapHits::count; }
  void DoCommand(int, MediaControl*) override { ++TrapHits::count; }
};

// Storage for a Live object that can be destroyed early and replaced by a Trap sharing its
// base, so that a call through a stale pointer to the dead object is counted instead of
// going unnoticed.
template <class Live, class Trap>
class Poisonable {
 public:
  template <class... Args>
  explicit Poisonable(Args&&... args) : live_(new (storage_) Live(std::forward<Args>(args)...)) {}
  Poisonable(const Poisonable&) = delete;
  Poisonable& operator=(const Poisonable&) = delete;
  ~Poisonable() {
    if (live_) {
      live_->~Live();
    } else {
      std::launder(reinterpret_cast<Trap*>(storage_))->~Trap();
    }
  }

  Live* get() const { return live_; }
  Live* operator->() const { return live_; }
  Live& operator*() const { return *live_; }

  // Destroys the object and leaves a trap where it was.
  void Poison() {
    live_->~Live();
    live_ = nullptr;
    new (storage_) Trap();
  }

 private:
  alignas(std::max_align_t) unsigned char storage_[sizeof(Live) > sizeof(Trap) ? sizeof(Live) : sizeof(Trap)];
  Live* live_;
};
