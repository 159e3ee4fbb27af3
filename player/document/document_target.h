#pragma once
#include <d3d9.h>
#include <guiddef.h>

class PingPongTarget;

// A render-target pair that the current document keeps for one holder, filed under a key of
// the holder's own (the document releases and restores it around a device reset). It is
// made only when the holder asks for it, and given back to the document with the holder: a
// scene object's targets live no longer than its run-time object. A copy has a key of its
// own and no target yet.
class DocumentTarget {
 public:
  DocumentTarget();
  DocumentTarget(const DocumentTarget&);
  DocumentTarget& operator=(const DocumentTarget&) = delete;
  ~DocumentTarget();

  // The current document's pair under the key, made again at width x height; null without
  // a document.
  PingPongTarget* Make(UINT width, UINT height);
  PingPongTarget* Get() const { return target_; }
  const GUID& Key() const { return key_; }

 private:
  GUID key_{};
  PingPongTarget* target_ = nullptr;  // the document's
};
