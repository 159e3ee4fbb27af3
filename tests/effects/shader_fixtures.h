/*
 * Writers that lay down the stored block of each picture effect, own fields first and then the
 * shared base block that WriteFxBlock writes at version 4, so the derived tag always comes before
 * its parent's fields. ReadFx turns such bytes back into an effect, and ExpectFxTail checks the
 * base fields that follow any of these blocks. Some writers take a version or a few chosen values,
 * so one writer can build the variants a reader must accept.
 */
#pragma once
#include "effects/base/fx_constructor.h"
#include "fx_fixtures.h"

// Stored blocks of the picture effects, each field with a value of its own.
namespace fx_fixtures {

// Reads the effect in `bytes` by its tag, with a sentinel after it.
template <class T>
std::unique_ptr<T> ReadFx(const std::vector<uint8_t>& bytes) {
  // The reader is picked from the class name stored in the archive, not from T, so one template
  // serves every effect type here.
  return ReadWhole<T>(bytes, [](DS_IOF_Archive& a) { return IOF_Virtual_Reader::ReadByClassName(a); });
}

// The base and scene-object fields that WriteFxBlock stores at version 4.
inline void ExpectFxTail(const DS_FX_Constructor& fx) {
  EXPECT_EQ(fx.speed.Value(), 70u);
  EXPECT_EQ(fx.maskMode.Value(), 2);
  EXPECT_EQ(fx.effectLink.Value(), (FileLinkKey{L"effect.fxo", 31}));
  EXPECT_EQ(fx.phase.Value(), 25u);
  EXPECT_EQ(fx.name, L"fx");
  EXPECT_EQ(fx.depth.Value(), 120);
}

// Every part of this GUID is non-zero, so a read that drops or reorders any of its parts yields a
// different value.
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
  // With secondTag an extra DS_PatternBrushC header, with no fields of its own, comes before the
  // usual DS_PatternBrush block.
  if (secondTag) w.Block(L"DS_PatternBrushC", 1);
  w.Block(L"DS_PatternBrush", 1).WString(p.pattern.name).Int64(p.pattern.id);
  // A reader must take the six numbers in this order: flipY, flipX, angle, scale, offsetX,
  // offsetY.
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
  // The source GUID exists only from version 2; a version 1 block goes straight from the two wrap
  // flags to the base block.
  if (version >= 2) w.Guid(c.source);
  WriteFxBlock(w, 4, v);
}

inline void WriteWavesBlock(ArchiveWriter& w, uint32_t angle = 90, int32_t reverse = 1,
                            const FxValues& v = {}) {
  // The values 60 and 80 are fixed; only the angle and the reverse flag can be chosen.
  w.Block(L"DS_WavesFX", 1).UInt(60).UInt(80).UInt(angle).Int(reverse);
  WriteFxBlock(w, 4, v);
}

inline void WriteLightFxBlock(ArchiveWriter& w, const FxValues& v = {}) {
  w.Block(L"DS_LightFX", 1).UInt(70).Int(2);
  WriteFxBlock(w, 4, v);
}

// Opacity 30, wave 2, the given blend, colour 0x00405060, mask choice 1 (version 3).
inline void WriteBlendLightFields(ArchiveWriter& w, int version, int32_t blend = 3) {
  w.UInt(30).Int(2).Int(blend).Int(0x00405060);
  if (version >= 3) w.Int(1);
}

inline void WriteBlendLightBlock(ArchiveWriter& w, int version, int32_t blend = 3, const FxValues& v = {}) {
  w.Block(L"DS_LightFX_II", version);
  WriteBlendLightFields(w, version, blend);
  WriteFxBlock(w, 4, v);
}

inline void WriteLightWaveBlock(ArchiveWriter& w, int parentVersion = 3, const FxValues& v = {}) {
  // The wave's own seven fields come first, then a whole blend light block at parentVersion, so
  // the wave effect is read with the blend light's fields beneath it.
  w.Block(L"DS_LightWaveFX", 1).Float(10).Float(20).Float(1).Float(50).Float(80).Float(2).UInt(16);
  WriteBlendLightBlock(w, parentVersion, 3, v);
}

inline void WriteBlurBlock(ArchiveWriter& w, const FxValues& v = {}) {
  w.Block(L"DS_BlureFX", 1).UInt(12).Int(2);
  WriteFxBlock(w, 4, v);
}

inline void WriteWaterBlock(ArchiveWriter& w, uint32_t angle = 90, const FxValues& v = {}) {
  w.Block(L"DS_WaterFX", 1).UInt(5000).UInt(40).UInt(80).UInt(30).UInt(angle).UInt(50).UInt(100);
  // A colour and then a bump image link, written as its name followed by its 64-bit id, close the
  // water's own fields.
  w.Int(0x00102030).WString(L"bump.dds").Int64(88);
  WriteFxBlock(w, 4, v);
}

inline void WriteDirectionBlock(ArchiveWriter& w, uint32_t amount = 150, uint32_t angle = 90,
                                const FxValues& v = {}) {
  w.Block(L"DS_DirectionBased", 1).UInt(amount).UInt(angle);
  WriteFxBlock(w, 4, v);
}

inline void WriteCentreBlock(ArchiveWriter& w, const FxValues& v = {}) {
  w.Block(L"DS_CentralBased", 1).Float(12).Float(34).Float(5);
  WriteFxBlock(w, 4, v);
}

// Axis 30, centre (12, 34, 5): a line effect's block holds the centre itself.
inline void WriteLineBlock(ArchiveWriter& w, const FxValues& v = {}) {
  w.Block(L"DS_LineBased", 1).UInt(30).Float(12).Float(34).Float(5);
  WriteFxBlock(w, 4, v);
}

}  // namespace fx_fixtures
