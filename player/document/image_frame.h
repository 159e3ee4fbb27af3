#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/qxi_string.h"

// One frame of a stored image. Copies share the bytes.
struct ImageFrame {
  uint32_t byteCount = 0;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  float delay = 0.0f;  // seconds
  // Empty for frames from an image archive or from the stored form.
  qxi_string name;

  const uint8_t* Data() const { return bytes && !bytes->empty() ? bytes->data() : nullptr; }
};

// A frame holding a copy of `size` bytes.
ImageFrame MakeImageFrame(const void* data, uint32_t size, float delay = 0.0f,
                          qxi_string name = qxi_string());
// A frame that takes `bytes` over, without copying them.
ImageFrame MakeImageFrame(std::vector<uint8_t>&& bytes, float delay, qxi_string name);
