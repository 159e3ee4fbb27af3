#pragma once
#include <cstdint>
#include <vector>

// The bytes of an uncompressed A8R8G8B8 DDS file of width x height pixels, row by row.
std::vector<uint8_t> MakeDdsImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
