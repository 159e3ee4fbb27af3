#pragma once
#include <guiddef.h>

#include <memory>

#include "core/archive/stream.h"

// The reading context handed to every reader and Load body. Owns its stream.
class DS_IOF_Archive {
 public:
  explicit DS_IOF_Archive(std::unique_ptr<DS_IOF_Virtual> stream) : stream_(std::move(stream)) {}

  DS_IOF_Virtual& Stream() { return *stream_; }
  DS_IOF_Virtual* operator->() { return stream_.get(); }

  // The head of a stored block: the class tag and the version (0 when nothing could be
  // read). The tag is read into the archive's own text, which is reused from head to head,
  // and stays valid until the next head or GUID is read.
  const qxi_string& ReadBlockHead(int& version);
  // A parent block's tag is read and not checked; its version is returned.
  int ReadParentVersion();
  void WriteBlockHead(const qxi_string& tag, int version);

  // A GUID travels as its braced text; text that does not parse gives the null GUID.
  void ReadGuid(GUID& guid);
  void WriteGuid(const GUID& guid);

  // Tagged objects are read inside one another, one call level each. No authored tree
  // comes near this depth; a deeper one would only exhaust the stack, so it ends the stream.
  static constexpr int kMaxNesting = 256;

  // Marks one tagged object as being read for the guard's life. Admitted() is false, and
  // the stream ended, when that object would lie deeper than kMaxNesting.
  class NestedRead {
   public:
    explicit NestedRead(DS_IOF_Archive& archive);
    ~NestedRead() { --archive_.nesting_; }
    NestedRead(const NestedRead&) = delete;
    NestedRead& operator=(const NestedRead&) = delete;
    bool Admitted() const { return archive_.nesting_ <= kMaxNesting; }

   private:
    DS_IOF_Archive& archive_;
  };

 private:
  std::unique_ptr<DS_IOF_Virtual> stream_;
  qxi_string text_;
  int nesting_ = 0;
};
