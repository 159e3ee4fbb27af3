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

  // The head of a stored block: the class tag and the version. A parent block's tag is
  // read and not checked; its version is returned (0 when nothing could be read).
  int ReadParentVersion();
  void WriteBlockHead(const qxi_string& tag, int version);

  // A GUID travels as its braced text; text that does not parse gives the null GUID.
  void ReadGuid(GUID& guid);
  void WriteGuid(const GUID& guid);

 private:
  std::unique_ptr<DS_IOF_Virtual> stream_;
};
