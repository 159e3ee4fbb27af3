#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Where the holders of a DS_SafePtr<T> come from: the heap, unless T's header specialises
// this with kFromHeap false and its own Allocate (size) and Release (block, size); per-frame
// particle work takes them from free lists that way.
template <class T>
struct SafePtrHolderSource {
  static constexpr bool kFromHeap = true;
};

// Shared ownership of one heap object through a heap holder of the object pointer and a
// reference count. The count is a plain integer: shared objects live on the main thread.
//
// A default-made pointer already has a holder, with no object and count 1; only a
// released pointer has none. Either way it holds no object and compares equal to any
// other pointer that holds none.
template <class T>
class DS_SafePtr {
 public:
  DS_SafePtr() : holder_(NewHolder(nullptr)) {}
  // Takes ownership of `object` (which may be null) in a new holder.
  explicit DS_SafePtr(T* object) : holder_(NewHolder(object)) {}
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
  struct Holder {
    T* object;
    int32_t count;
  };

  using Source = SafePtrHolderSource<T>;

  static Holder* NewHolder(T* object) {
    if constexpr (Source::kFromHeap) {
      return new Holder{object, 1};
    } else {
      return new (Source::Allocate(sizeof(Holder))) Holder{object, 1};
    }
  }
  void AddRef() {
    if (holder_) ++holder_->count;
  }
  static void ReleaseHolder(Holder* holder) {
    if (!holder || --holder->count >= 1) return;
    delete holder->object;
    if constexpr (Source::kFromHeap) {
      delete holder;
    } else {
      Source::Release(holder, sizeof(Holder));
    }
  }

  Holder* holder_;
};
