#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "core/text/qxi_string.h"

// The bytes a project is read from: an open file, or a memory block that stays valid for
// the buffer's life (a locked module resource, a document's byte block).
//
// Reading is bounded in both modes. A read asks for an exact number of bytes and either
// gets all of them or nothing; asking for more than remains puts the buffer into its end
// state, after which every read delivers nothing and leaves its destination unchanged.
// That makes any length or count in a damaged project harmless.
class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  ResourceBuffer(const ResourceBuffer&) = delete;
  ResourceBuffer& operator=(const ResourceBuffer&) = delete;

  // File mode. Afterwards IsFileOpen tells whether it worked.
  void OpenFile(const qxi_string& path);
  bool IsFileOpen() const { return file_.is_open(); }
  // Closes the file; with no file open, or when closing fails, the stream fails.
  void Close();

  // Memory mode over `size` bytes at `data`, which the buffer does not own. A `keeper`
  // holds the block for as long as anything read from it needs it: stored records then
  // refer to their bytes where they lie instead of copying them. Without one, whatever is
  // read is copied, so the block need only outlive the reading.
  void SetMemory(const void* data, size_t size, std::shared_ptr<const void> keeper = nullptr);
  bool IsMemory() const { return cursor_ != nullptr; }
  // The keeper of the memory block; null in file mode or when none was given.
  const std::shared_ptr<const void>& Keeper() const { return keeper_; }
  // A keeper for a block that stays mapped as long as the process (the program's own
  // resources): it holds nothing and costs nothing to copy.
  static std::shared_ptr<const void> PinnedBlock(const void* data);

  // Copies exactly `count` bytes into `destination`, or nothing when fewer remain.
  bool Read(void* destination, size_t count);
  // In memory mode, consumes the next `count` bytes and gives them where they lie; null
  // when fewer remain (the buffer then ends). In file mode, null and nothing consumed: the
  // caller reads them with Read.
  const uint8_t* ReadInPlace(size_t count);

  // Bytes left before the end; 0 once ended or when neither mode is set.
  uint64_t Remaining() const;
  bool Ended() const { return ended_; }
  void End() { ended_ = true; }

  // Checks that `count` elements of at least `bytesEach` bytes can still follow (a size of
  // 0 counts as 1). If not, the buffer ends and false is returned: the caller must then
  // read none of them.
  bool Admit(uint64_t count, uint64_t bytesEach);

  // A 4-byte count n, then n 4-byte values. A count of zero or below leaves the vector
  // empty; a count larger than what remains ends the buffer and leaves the vector alone.
  void ReadUInt32Vector(std::vector<uint32_t>& values);

 private:
  std::ifstream file_;
  uint64_t fileRemaining_ = 0;
  const uint8_t* cursor_ = nullptr;
  const uint8_t* end_ = nullptr;
  std::shared_ptr<const void> keeper_;
  bool ended_ = false;
};
