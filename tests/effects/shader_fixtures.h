#pragma once
#include "fx_fixtures.h"

// Stored blocks of the picture effects, each field with a value of its own.
namespace fx_fixtures {

constexpr GUID kSourceGuid = {0x5005CE00, 0x3, 0x4, {8, 7, 6, 5, 4, 3, 2, 1}};

struct PatternValues {
  FileLinkKey pattern{L"tiles.dds", 44};
  int32_t flipY = 1;
  int32_t flipX = 2;
  uint32_t angle = 30;
  uint32_t scale = 200;
  uint32_t offsetX = 25;
  uint32_t offsetY = 40;
};

inline void WritePatternBlock(ArchiveWriter& w, bool secondTag = false, const PatternValues& p = {},
                              const FxValues& v = {}) {
  if (secondTag) w.Block(L"DS_PatternBrushC", 1);
  w.Block(L"DS_PatternBrush", 1).WString(p.pattern.name).Int64(p.pattern.id);
  w.Int(p.flipY).Int(p.flipX).UInt(p.angle).UInt(p.scale).UInt(p.offsetX).UInt(p.offsetY);
  WriteFxBlock(w, 4, v);
}

struct CopyValues {
  int32_t area[6] = {1, 2, 3, 4, 16, -8};  // left, right, top, bottom, offset x, offset y
  int32_t wrapY = 0;
  int32_t wrapX = 1;
  GUID source = kSourceGuid;
};

inline void WriteCopyBlock(ArchiveWriter& w, int version, const CopyValues& c = {}, const FxValues& v = {}) {
  w.Block(L"DS_BackgroundCopy", version);
  for (int32_t a : c.area) w.Int(a);
  w.Int(c.wrapY).Int(c.wrapX);
  if (version >= 2) w.Guid(c.source);
  WriteFxBlock(w, 4, v);
}

}  // namespace fx_fixtures
