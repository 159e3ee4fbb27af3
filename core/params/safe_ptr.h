#pragma once
#include <cstdint>
#include <utility>

#include "core/params/free_list.h"

// Shared ownership of one heap object through a heap holder of the object pointer and a
// reference count. The count is a plain integer: shared objects live on the main thread.
//
// A default-made pointer already has a holder, with no object and count 1; only a
// released pointer has none. Either way it holds no object and compares equal to any
// other pointer that holds none.
template <class T>
class DS_SafePtr {
 public:
  DS_SafePtr() : holder_(new Holder{nullptr, 1}) {}
  // Takes ownership of `object` (which may be null) in a new holder.
  explicit DS_SafePtr(T* object) : holder_(new Holder{object, 1}) {}
  DS_SafePtr(const DS_SafePtr& other) : holder_(other.holder_) { AddRef(); }
  ~DS_SafePtr() { Release(); }

  // The new reference is taken before the old one goes: releasing the old one may destroy
  // an object that owns `other`.
  DS_SafePtr& operator=(const DS_SafePtr& other) {
    if (this == &other) return *this;
    Holder* old = holder_;
    holder_ = other.holder_;
    AddRef();
    ReleaseHolder(old);
    return *this;
  }

  // A pointer with no holder, as a released one: for a link that many objects leave empty,
  // or one its owner fills before anyone looks, so that no holder is made only to be dropped.
  static DS_SafePtr None() { return DS_SafePtr(NoHolder()); }

  // Constructs a T from `args` into a new holder.
  template <class... Args>
  static DS_SafePtr Create(Args&&... args) {
    return DS_SafePtr(new T(std::forward<Args>(args)...));
  }

  // Gives up this reference; the last one deletes the object and its holder.
  void Release() {
    Holder* old = holder_;
    holder_ = nullptr;
    ReleaseHolder(old);
  }

  T* Get() const { return holder_ ? holder_->object : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // References to this holder; 0 when there is none.
  int32_t RefCount() const { return holder_ ? holder_->count : 0; }

  friend void swap(DS_SafePtr& a, DS_SafePtr& b) { std::swap(a.holder_, b.holder_); }

  // Equal when holding the same object, whatever the holders.
  friend bool operator==(const DS_SafePtr& a, const DS_SafePtr& b) { return a.Get() == b.Get(); }
  friend bool operator!=(const DS_SafePtr& a, const DS_SafePtr& b) { return !(a == b); }

 private:
  // Holders come from the free lists: a particle's parent link and transform list make
  // and drop them every frame.
  struct Holder {
    static void* operator new(std::size_t bytes) { return free_list::Allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { free_list::Free(block, bytes); }
    T* object;
    int32_t count;
  };

  struct NoHolder {};
  explicit DS_SafePtr(NoHolder) : holder_(nullptr) {}

  void AddRef() {
    if (holder_) ++holder_->count;
  }
  static void ReleaseHolder(Holder* holder) {
    if (!holder || --holder->count >= 1) return;
    delete holder->object;
    delete holder;
  }

  Holder* holder_;
};
