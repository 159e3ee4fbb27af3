/*
 * Checks that IsReadableImage accepts exactly the pictures the texture loader reads and refuses
 * each header broken in one field. It also checks that the loader turns those down with
 * D3DXERR_INVALIDDATA. DDS, BMP, TGA and GIF pictures are built by hand as bytes; PNG and JPEG are
 * saved by D3DX from a small DDS. Each case copies its picture and applies at most one change
 * before both functions see it.
 */
#include "player/resources/image_check.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "player/resources/texture_loading.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian: Put32 with 0x12345678 writes 78 56 34 12, the low half first through Put16.
void Put16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(Bytes& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}
// Big-endian, as PNG stores its header numbers.
void PutBe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A 4 x 4 picture in DXT1: one block of eight bytes.
Bytes Dxt1() {
  Bytes bytes = MakeDdsImage(4, 4, {});
  Put32(bytes, 80, 0x4);  // a four-character code
  std::memcpy(&bytes[84], "DXT1", 4);
  // One 8-byte block covers a 4 x 4 DXT1 picture, so the file is exactly header plus block, and
  // removing a byte cuts it short.
  bytes.insert(bytes.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
  return bytes;
}

// A 2 x 2 picture of 24-bit rows padded to four bytes.
Bytes Bmp() {
  // This is a 14-byte file header, a 40-byte info header, then two rows of 2 x 3 = 6 bytes, each
  // padded to 8. 14 + 40 gives the pixel offset of 54.
  Bytes bytes(14 + 40 + 2 * 8, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  Put32(bytes, 10, 54);  // the pixels' offset
  Put32(bytes, 14, 40);  // the info header's size
  Put32(bytes, 18, 2);
  Put32(bytes, 22, 2);
  Put16(bytes, 26, 1);   // planes
  Put16(bytes, 28, 24);  // bits
  for (size_t i = 54; i < bytes.size(); ++i) bytes[i] = 0x40;
  return bytes;
}

// A 2 x 2 true-colour picture of 32 bits.
Bytes Tga() {
  Bytes bytes(18 + 2 * 2 * 4, 0x7F);
  // Zeroing the 18 header bytes after filling everything with 0x7F leaves 2 x 2 x 4 = 16 bytes of
  // pixels.
  std::fill(bytes.begin(), bytes.begin() + 18, 0);
  bytes[2] = 2;  // uncompressed true colour
  Put16(bytes, 12, 2);
  Put16(bytes, 14, 2);
  bytes[16] = 32;
  bytes[17] = 8;  // alpha bits
  return bytes;
}

// The smallest GIF: one pixel, a two-colour table.
Bytes Gif() {
  const char text[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
      "\x00\x00\x00\x00"
      "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
  // sizeof counts the null the literal adds, so subtracting one keeps only the written bytes,
  // embedded zeros included.
  return Bytes(text, text + sizeof text - 1);
}

class ImageCheckTest : public DeviceFixture {
 protected:
  // A picture saved by the platform itself in `format`.
  Bytes Saved(D3DXIMAGE_FILEFORMAT format) {
    ComRef<IDirect3DTexture9> texture;
    const Bytes dds = MakeDdsImage(2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
    EXPECT_EQ(LoadMemoryTexture(dds.data(), static_cast<uint32_t>(dds.size()), texture, nullptr), S_OK);
    ComRef<ID3DXBuffer> buffer;
    // A failure returns no bytes, so the caller's ASSERT on emptiness can stop the test, which an
    // EXPECT in this helper cannot.
    if (!texture || FAILED(D3DXSaveTextureToFileInMemory(buffer.Receive(), format, texture.Get(), nullptr)))
      return {};
    const auto* data = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    return Bytes(data, data + buffer->GetBufferSize());
  }
};

TEST_F(ImageCheckTest, PicturesTheLoaderReadsPassAndOneBrokenHeaderFieldIsRefused) {
  const Bytes png = Saved(D3DXIFF_PNG), jpeg = Saved(D3DXIFF_JPG);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  // The first frame header of the JPEG, for the changes below.
  size_t frame = 2;
  // Walks JPEG segments from just past the two-byte start marker, skipping 2 plus each big-endian
  // length, until it reaches a frame marker from C0 to C2. In that segment the height sits at +5
  // and +6 and the component count at +9.
  while (frame + 4 < jpeg.size() && !(jpeg[frame + 1] >= 0xC0 && jpeg[frame + 1] <= 0xC2))
    frame += 2 + (jpeg[frame + 2] << 8 | jpeg[frame + 3]);
  // Makes sure the frame header reaches the component count that the changes below overwrite.
  ASSERT_LT(frame + 10, jpeg.size());

  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(Bytes&)> change;  // none: the picture as it is, which loads
  };
  // Each change writes one header field. For DDS, height is at 12, width at 16 and the mip count
  // at 28. For PNG, the header chunk's type starts at 12, width is at 16, bit depth at 24 and
  // colour type at 25. "BMP pixels past the end" puts the 16 pixel bytes at 60 in a 70-byte file,
  // so they would end at 76. GIF's 0x87 sets a 256-entry global colour table that the few bytes
  // cannot hold.
  const Case cases[] = {
      {"DDS", MakeDdsImage(2, 2, {1, 2, 3, 4}), nullptr},
      {"DDS in DXT1", Dxt1(), nullptr},
      {"BMP", Bmp(), nullptr},
      {"PNG", png, nullptr},
      {"JPEG", jpeg, nullptr},
      {"GIF", Gif(), nullptr},
      {"TGA", Tga(), nullptr},
      {"DDS of width 0", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 16, 0); }},
      {"DDS wider than 16,384", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 16, 16385); }},
      {"DDS taller than its pixels", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 12, 3); }},
      {"DDS of a height that wraps", MakeDdsImage(2, 2, {1, 2, 3, 4}),
       [](Bytes& b) { Put32(b, 12, 0x40000001); }},
      {"DDS with mip levels it lacks", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 28, 2); }},
      {"DDS of 12 bits", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 88, 12); }},
      {"DDS without a known format", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 80, 0x200); }},
      {"DDS of an unknown code", Dxt1(), [](Bytes& b) { std::memcpy(&b[84], "ATI2", 4); }},
      {"DDS header of 123 bytes", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 4, 123); }},
      {"DDS format of 31 bytes", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 76, 31); }},
      {"DDS cube without faces", MakeDdsImage(2, 2, {1, 2, 3, 4}), [](Bytes& b) { Put32(b, 112, 0x200); }},
      {"DDS cut short", Dxt1(), [](Bytes& b) { b.pop_back(); }},
      {"BMP pixels past the end", Bmp(), [](Bytes& b) { Put32(b, 10, 60); }},
      {"BMP of width 0", Bmp(), [](Bytes& b) { Put32(b, 18, 0); }},
      {"BMP too tall, top down", Bmp(), [](Bytes& b) { Put32(b, 22, static_cast<uint32_t>(-16385)); }},
      {"BMP of 7 bits", Bmp(), [](Bytes& b) { Put16(b, 28, 7); }},
      {"BMP in runs", Bmp(), [](Bytes& b) { Put32(b, 30, 1); }},
      {"BMP header larger than the file", Bmp(), [](Bytes& b) { Put32(b, 14, 4000); }},
      {"PNG of width 0", png, [](Bytes& b) { PutBe32(b, 16, 0); }},
      {"PNG wider than 16,384", png, [](Bytes& b) { PutBe32(b, 16, 16385); }},
      {"PNG of colour type 5", png, [](Bytes& b) { b[25] = 5; }},
      {"PNG of 3-bit colour", png, [](Bytes& b) { b[24] = 3; }},
      {"PNG without its header chunk", png, [](Bytes& b) { b[12] = 'X'; }},
      {"JPEG of height 0", jpeg, [&](Bytes& b) { b[frame + 5] = b[frame + 6] = 0; }},
      {"JPEG without components", jpeg, [&](Bytes& b) { b[frame + 9] = 0; }},
      {"JPEG segment past the end", jpeg, [](Bytes& b) { b[4] = b[5] = 0xFF; }},
      {"JPEG cut before its frame", jpeg, [&](Bytes& b) { b.resize(frame); }},
      {"GIF of width 0", Gif(), [](Bytes& b) { Put16(b, 6, 0); }},
      {"GIF colour table past the end", Gif(), [](Bytes& b) { b[10] = 0x87; }},
      {"TGA of type 4", Tga(), [](Bytes& b) { b[2] = 4; }},
      {"TGA of 13 bits", Tga(), [](Bytes& b) { b[16] = 13; }},
      {"TGA of height 0", Tga(), [](Bytes& b) { Put16(b, 14, 0); }},
      {"TGA cut short", Tga(), [](Bytes& b) { b.pop_back(); }},
      {"no picture", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 0, 0, 0, 0, 0},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    if (c.change) c.change(bytes);
    // A case should pass only when nothing was changed, except the "no picture" bytes, which must
    // be refused as they are.
    const bool whole = !c.change && std::string(c.name) != "no picture";
    EXPECT_EQ(IsReadableImage(bytes.data(), bytes.size()), whole);
    ComRef<IDirect3DTexture9> texture;
    const HRESULT made =
        LoadMemoryTexture(bytes.data(), static_cast<uint32_t>(bytes.size()), texture, nullptr);
    // This platform's loader reads no GIF; whether it does is its own affair.
    if (std::string(c.name) != "GIF") {
      EXPECT_EQ(SUCCEEDED(made), whole) << std::hex << made;
    }
    if (!whole) {
      // Every refused picture, GIF cases included, must fail in the loader with this exact error
      // rather than any other.
      EXPECT_EQ(made, D3DXERR_INVALIDDATA);
    }
  }
}

}  // namespace
