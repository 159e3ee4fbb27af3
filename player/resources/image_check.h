#pragma once
#include <cstddef>

// Image bytes are read by the platform only after their header has been read here: a
// DDS, BMP, PNG, JPEG, GIF or TGA header whose dimensions lie in 1..kMaxImageSide, whose
// pixel format is one this check knows and, where the header fixes it, whose pixel data
// (every mip level, face and slice, every padded row) fits in the bytes given. Anything else
// counts as a missing image, so no damaged header reaches the platform's decoders.
constexpr unsigned kMaxImageSide = 16384;

bool IsReadableImage(const void* bytes, size_t size);
