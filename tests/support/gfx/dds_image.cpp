#include "support/gfx/dds_image.h"

#include <cstdio>

namespace {

void Put(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeDdsImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> bytes;
  Put(bytes, 0x20534444);  // "DDS "
  Put(bytes, 124);         // header size
  Put(bytes, 0x1007);      // caps, height, width, pixel format
  Put(bytes, height);
  Put(bytes, width);
  Put(bytes, 0);  // pitch
  Put(bytes, 0);  // depth
  Put(bytes, 1);  // mip levels
  for (int i = 0; i < 11; ++i) Put(bytes, 0);
  Put(bytes, 32);    // pixel format size
  Put(bytes, 0x41);  // RGB with alpha
  Put(bytes, 0);     // no four-character code
  Put(bytes, 32);    // bits per pixel
  Put(bytes, 0x00FF0000);
  Put(bytes, 0x0000FF00);
  Put(bytes, 0x000000FF);
  Put(bytes, 0xFF000000);
  Put(bytes, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) Put(bytes, 0);
  for (uint32_t pixel : argb) Put(bytes, pixel);
  return bytes;
}

DS_ImageFileLink PictureFile(const std::wstring& path, uint32_t width, uint32_t height, uint32_t argb) {
  const std::vector<uint8_t> bytes = MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return DS_ImageFileLink(path);
}
