/*
 * Decides from the leading bytes which of six image formats a blob claims to be and reads that
 * format's header, refusing any that would make the platform read outside the blob or meet a
 * layout it cannot take. IsReadableImage picks the format by its mark and falls back to TGA, which
 * has no mark. Each format reader reads its fixed fields only after a size test, using the endian
 * helpers. It accepts a side only within SideFits, and where the header fixes the pixel data's
 * size it checks that the data fits. DDS and BMP sum that data exactly; PNG, JPEG and GIF stop at
 * their header.
 */
#include "player/resources/image_check.h"

#include <cstdint>
#include <cstring>

namespace {

// Little- and big-endian fields at an offset the caller has checked.
uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

// Taking a 64-bit side lets 16- and 32-bit fields and BMP's widened magnitudes share one range
// test without narrowing.
bool SideFits(uint64_t side) { return side >= 1 && side <= kMaxImageSide; }

bool StartsWith(const uint8_t* bytes, size_t size, const char* mark) {
  // The mark's length comes from strlen, so a mark ends at its first zero byte.
  const size_t length = std::strlen(mark);
  return size >= length && std::memcmp(bytes, mark, length) == 0;
}

// ---- DDS ----------------------------------------------------------------------------------

constexpr size_t kDdsHeaderSize = 128;  // the mark and the 124-byte header
constexpr uint32_t kDdsPfAlphaOnly = 0x2, kDdsPfFourCc = 0x4, kDdsPfRgb = 0x40, kDdsPfLuminance = 0x20000,
                   kDdsPfBumpLuminance = 0x40000, kDdsPfBumpDuDv = 0x80000;
constexpr uint32_t kDdsCubeMap = 0x200, kDdsCubeFaces = 0xFC00, kDdsVolume = 0x200000;
constexpr uint32_t kMaxMipLevels = 15;  // 16,384 down to 1

// A surface's bytes per block of blockSide x blockSide pixels.
struct DdsLayout {
  uint32_t blockSide = 1;
  uint32_t blockBytes = 0;
};

uint32_t FourCc(const char* code) { return Le32(reinterpret_cast<const uint8_t*>(code)); }

// `format` points at the pixel-format block inside the header: its own size at +0 (which must read
// 32), flags at +4, the four-character code at +8 and the bit count at +12.
bool DdsLayoutOf(const uint8_t* format, DdsLayout& layout) {
  if (Le32(format) != 32) return false;
  const uint32_t flags = Le32(format + 4);
  if (flags & kDdsPfFourCc) {
    const uint32_t code = Le32(format + 8);
    if (code == FourCc("DXT1")) {
      layout = {4, 8};
    } else if (code == FourCc("DXT2") || code == FourCc("DXT3") || code == FourCc("DXT4") ||
               code == FourCc("DXT5")) {
      layout = {4, 16};
    } else {
      // Formats stored by their number: 16-bit and float channels.
      switch (code) {
        case 111:  // R16F
          layout = {1, 2};
          break;
        case 112:  // G16R16F
        case 114:  // R32F
          layout = {1, 4};
          break;
        case 36:   // A16B16G16R16
        case 113:  // A16B16G16R16F
        case 115:  // G32R32F
          layout = {1, 8};
          break;
        case 116:  // A32B32G32R32F
          layout = {1, 16};
          break;
        default:
          return false;
      }
    }
    return true;
  }
  // Without a four-character code, only these channel kinds are taken, each stored as one pixel
  // per block of 8 to 32 bits. For example, a 24-bit RGB format gives {1, 3}.
  if (!(flags & (kDdsPfRgb | kDdsPfLuminance | kDdsPfAlphaOnly | kDdsPfBumpDuDv | kDdsPfBumpLuminance)))
    return false;
  const uint32_t bits = Le32(format + 12);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  layout = {1, bits / 8};
  return true;
}

bool IsReadableDds(const uint8_t* bytes, size_t size) {
  // The 128 bytes must hold the mark and a header whose own size field reads 124. This also makes
  // every fixed read below land inside the blob.
  if (size < kDdsHeaderSize || Le32(bytes + 4) != 124) return false;
  const uint32_t height = Le32(bytes + 12), width = Le32(bytes + 16);
  const uint32_t caps2 = Le32(bytes + 112);
  uint32_t depth = 1, faces = 1;
  if (caps2 & kDdsVolume) {
    depth = Le32(bytes + 24);
  } else if (caps2 & kDdsCubeMap) {
    faces = 0;
    // Each set bit among the six face flags counts as one face, so a cube map that names no face
    // ends with faces == 0 and is refused.
    for (uint32_t face = caps2 & kDdsCubeFaces; face; face &= face - 1) ++faces;
  }
  // A level count of 0 means a single level.
  const uint32_t levels = Le32(bytes + 28) ? Le32(bytes + 28) : 1;
  DdsLayout layout;
  if (!SideFits(width) || !SideFits(height) || !SideFits(depth) || faces == 0 || levels > kMaxMipLevels ||
      !DdsLayoutOf(bytes + 76, layout))
    return false;
  // Even at the largest sizes the sum cannot wrap, since 16,384 cubed times 16 bytes is 2^46, and
  // the halving levels and six faces add little more.
  uint64_t total = 0;
  uint64_t w = width, h = height, d = depth;
  // For an 8 x 8 DXT5 surface with 4 levels, the blocks come to 2x2, 1x1, 1x1 and 1x1. The level
  // sizes are 64, 16, 16 and 16 bytes, for 112 in all, or 672 for six faces.
  for (uint32_t level = 0; level < levels; ++level) {
    const uint64_t columns = (w + layout.blockSide - 1) / layout.blockSide;
    const uint64_t rows = (h + layout.blockSide - 1) / layout.blockSide;
    total += columns * layout.blockBytes * rows * d;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    d = d > 1 ? d / 2 : 1;
  }
  // The subtraction cannot wrap because size >= 128 was tested first.
  return total * faces <= size - kDdsHeaderSize;
}

// ---- BMP ----------------------------------------------------------------------------------

bool IsReadableBmp(const uint8_t* bytes, size_t size) {
  constexpr size_t kFileHeader = 14;
  if (size < kFileHeader + 12) return false;
  const uint32_t dataAt = Le32(bytes + 10);
  const uint32_t infoSize = Le32(bytes + 14);
  // Keeping the info header inside the blob also covers every later fixed read. The core header's
  // reads end at byte 26, and the larger header's reads end at byte 50, within its 40 or more
  // bytes.
  if (infoSize < 12 || infoSize > size - kFileHeader) return false;
  uint64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0, colours = 0;
  if (infoSize == 12) {  // the old core header: 16-bit sides
    width = Le16(bytes + 18);
    height = Le16(bytes + 20);
    bits = Le16(bytes + 24);
  } else {
    if (infoSize < 40) return false;
    const auto signedHeight = static_cast<int32_t>(Le32(bytes + 22));
    // A negative width becomes 0 and fails SideFits. A negative height marks top-down rows, so its
    // magnitude is used.
    width = static_cast<int32_t>(Le32(bytes + 18)) > 0 ? Le32(bytes + 18) : 0;
    height = signedHeight < 0 ? 0 - static_cast<int64_t>(signedHeight) : signedHeight;
    bits = Le16(bytes + 28);
    compression = Le32(bytes + 30);
    colours = Le32(bytes + 46);
  }
  // Uncompressed rows, with or without channel masks; run-length data is not taken.
  if (!SideFits(width) || !SideFits(height) || (compression != 0 && compression != 3)) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression == 3 && bits != 16 && bits != 32) return false;
  const uint64_t entrySize = infoSize == 12 ? 3 : 4;
  // An 8-bit image with a colour count of 0 uses the full 256 entries, and a 4-bit one uses 16. A
  // stated count above 256 is refused.
  const uint64_t paletteEntries = bits <= 8 ? (colours ? colours : 1u << bits) : 0;
  if (paletteEntries > 256) return false;
  // With channel masks and the 40-byte header, the three 4-byte masks follow the header, so the
  // pixel data must start 12 bytes later.
  const uint64_t masks = compression == 3 && infoSize == 40 ? 12 : 0;
  if (dataAt < kFileHeader + infoSize + masks + paletteEntries * entrySize) return false;
  // Rows are padded to 4 bytes. For example, width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
  // bytes.
  const uint64_t pitch = (width * bits + 31) / 32 * 4;
  return dataAt <= size && pitch * height <= size - dataAt;
}

// ---- PNG, JPEG, GIF -----------------------------------------------------------------------

bool IsReadablePng(const uint8_t* bytes, size_t size) {
  // The signature, then the header chunk: length 13, "IHDR", its fields and their check sum.
  if (size < 8 + 25 || Be32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  const uint8_t* header = bytes + 16;
  const uint32_t depth = header[8], colour = header[9];
  // Bytes 10 and 11 of the header hold the compression and filter methods, which must be 0. Byte
  // 12 holds the interlace method, which may be 0 or 1.
  if (!SideFits(Be32(header)) || !SideFits(Be32(header + 4)) || header[10] != 0 || header[11] != 0 ||
      header[12] > 1)
    return false;
  switch (colour) {
    case 0:  // grey
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGB and alpha
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

bool IsReadableJpeg(const uint8_t* bytes, size_t size) {
  // Segments after the start mark, up to the first frame header.
  size_t at = 2;
  // Each pass needs the marker pair and its 2-byte length. The length counts itself, so the whole
  // segment fits when the length is at most size - at - 2.
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return false;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const uint32_t length = Be16(bytes + at + 2);
    if (length < 2 || length > size - at - 2) return false;
    // Markers C0 to CF are start-of-frame codes, except C4, C8 and CC, which are not frame
    // headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return false;
      const uint8_t* header = bytes + at + 4;
      const uint32_t components = header[5];
      // The frame header holds the sample precision, the height and width as 16-bit fields, and
      // the component count. Each component adds 3 bytes, so 3 components need a length of at
      // least 17.
      return (header[0] == 8 || header[0] == 12) && SideFits(Be16(header + 1)) &&
             SideFits(Be16(header + 3)) && components >= 1 && components <= 4 && length >= 8 + 3 * components;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // the end or the scan before any frame
    at += 2 + length;
  }
  return false;
}

bool IsReadableGif(const uint8_t* bytes, size_t size) {
  if (size < 13) return false;
  const uint32_t flags = bytes[10];
  // The low three flag bits give a global table of 2^(n+1) three-byte entries. For example, 7
  // gives 3 << 8 = 768 bytes, and the blob must hold more than 13 + 768 bytes.
  const uint64_t table = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
  return SideFits(Le16(bytes + 6)) && SideFits(Le16(bytes + 8)) && 13 + table < size;
}

// ---- TGA ----------------------------------------------------------------------------------

// TGA has no mark: its header must make sense field by field.
bool IsReadableTga(const uint8_t* bytes, size_t size) {
  constexpr size_t kHeader = 18;
  if (size < kHeader) return false;
  const uint32_t idLength = bytes[0], mapType = bytes[1], type = bytes[2];
  const uint32_t mapLength = Le16(bytes + 5), mapBits = bytes[7];
  const uint32_t width = Le16(bytes + 12), height = Le16(bytes + 14), bits = bytes[16];
  const bool mapped = type == 1 || type == 9;
  const bool truecolour = type == 2 || type == 10;
  const bool grey = type == 3 || type == 11;
  if (!mapped && !truecolour && !grey) return false;
  // A colour-mapped image must carry a map and 8-bit indices. Other types may still carry a map,
  // but its entry size is then checked too.
  if (mapType > 1 || (mapped && (mapType != 1 || bits != 8))) return false;
  if (truecolour && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  if (grey && bits != 8 && bits != 16) return false;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
  if (!SideFits(width) || !SideFits(height)) return false;
  // A map of 256 entries at 15 bits takes 256 * 2 = 512 bytes.
  const uint64_t map = mapType == 1 ? static_cast<uint64_t>(mapLength) * ((mapBits + 7) / 8) : 0;
  const uint64_t before = kHeader + idLength + map;
  if (before > size) return false;
  // Run-length pixels may take fewer bytes; plain ones take exactly their rows.
  const bool runLength = type >= 9;
  return runLength || static_cast<uint64_t>(width) * height * ((bits + 7) / 8) <= size - before;
}

}  // namespace

bool IsReadableImage(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A null pointer or an empty blob is refused before any mark is read.
  if (!bytes || size == 0) return false;
  if (StartsWith(bytes, size, "DDS ")) return IsReadableDds(bytes, size);
  if (StartsWith(bytes, size, "BM")) return IsReadableBmp(bytes, size);
  if (StartsWith(bytes, size, "\x89PNG\r\n\x1A\n")) return IsReadablePng(bytes, size);
  if (StartsWith(bytes, size, "\xFF\xD8")) return IsReadableJpeg(bytes, size);
  if (StartsWith(bytes, size, "GIF87a") || StartsWith(bytes, size, "GIF89a"))
    return IsReadableGif(bytes, size);
  // Any blob without one of the marks above is judged as TGA.
  return IsReadableTga(bytes, size);
}
