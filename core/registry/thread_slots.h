#pragma once
#include <windows.h>

class SceneContext;
class DS_DocResManager;

// A thread-local pointer, allocated with the process and freed at exit.
template <class T>
class ThreadSlot {
 public:
  ThreadSlot() : index_(TlsAlloc()) {}
  ~ThreadSlot() { TlsFree(index_); }
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  T* Get() const { return static_cast<T*>(TlsGetValue(index_)); }
  void Set(T* value) { TlsSetValue(index_, value); }

 private:
  DWORD index_;
};

// The current thread's render context and document resources.
ThreadSlot<SceneContext>& CurrentSceneContextSlot();
ThreadSlot<DS_DocResManager>& CurrentDocResourcesSlot();
