#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/links/image_file_link.h"

// The bytes of an uncompressed A8R8G8B8 DDS file of width x height pixels, row by row.
std::vector<uint8_t> MakeDdsImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// A picture file of one colour at `path`, linked by its path: texture sets are made from
// the linked file.
DS_ImageFileLink PictureFile(const std::wstring& path, uint32_t width, uint32_t height, uint32_t argb);
