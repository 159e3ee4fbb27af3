/*
 * Reads and writes a font's four fields in one fixed order: face, height, weight, third. Both
 * functions must keep that order.
 */
#include "core/params/font_data.h"

#include "core/archive/archive.h"

void ReadFontData(DS_IOF_Archive& archive, FontData& font) {
  archive->ReadWString(font.face);
  archive->ReadInt(font.height);
  archive->ReadUInt(font.weight);
  archive->ReadInt(font.third);
}

void WriteFontData(DS_IOF_Archive& archive, const FontData& font) {
  archive->WriteWString(font.face);
  archive->WriteInt(font.height);
  archive->WriteUInt(font.weight);
  archive->WriteInt(font.third);
}
