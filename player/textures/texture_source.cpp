/*
 * Writes and reads texture sources in an archive and copies them behind the base pointer. Each
 * Save writes its class's block head (its tag, version 1) and then its own fields. It then calls
 * SaveBaseBlock, which writes the "QXI_TextureSRC" head and the linked-file record. Each Load
 * reads the same fields in the same order, then reads the base head through ReadParentVersion and
 * hands over to the base Load. That Load reads the record and ignores the version it is given.
 */
#include "player/textures/texture_source.h"

#include "core/params/param_archive.h"
#include "core/registry/registry.h"

namespace {

// The version in every block head written here, class and base blocks alike; no Load here reads a
// version, so raising it changes no read path.
constexpr int kVersion = 1;

// Copy-constructs the concrete class T, so each Clone returns a copy of its own type, fields
// included; each caller passes *this, which makes T its own class.
template <class T>
std::unique_ptr<QXI_TextureSRC> CloneOf(const T& source) {
  return std::make_unique<T>(source);
}

}  // namespace

// A new source starts with a record of one image link named by MakeGuidNamedImageLink.
QXI_TextureSRC::QXI_TextureSRC() : DS_NamedFileLinkData({MakeGuidNamedImageLink()}) {}

void QXI_TextureSRC::Load(DS_IOF_Archive& archive, int /*version*/) { ReadNamedFileLinkData(archive, *this); }

// Each Save calls this after its own fields, so the base block always follows the class block.
void QXI_TextureSRC::SaveBaseBlock(DS_IOF_Archive& archive) const {
  archive.WriteBlockHead(L"QXI_TextureSRC", kVersion);
  WriteNamedFileLinkData(archive, *this);
}

// ---- Module resource and image file: no fields of their own -------------------------------

std::unique_ptr<QXI_TextureSRC> QXI_ResIDTex::Clone() const { return CloneOf(*this); }

bool QXI_ResIDTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ResIDTex", kVersion);
  SaveBaseBlock(archive);
  return true;
}

// Only the base block follows, since this class stores no fields of its own.
void QXI_ResIDTex::Load(DS_IOF_Archive& archive, int /*version*/) {
  QXI_TextureSRC::Load(archive, archive.ReadParentVersion());
}

std::unique_ptr<QXI_TextureSRC> QXI_ImgFileTex::Clone() const { return CloneOf(*this); }

bool QXI_ImgFileTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ImgFileTex", kVersion);
  SaveBaseBlock(archive);
  return true;
}

void QXI_ImgFileTex::Load(DS_IOF_Archive& archive, int /*version*/) {
  QXI_TextureSRC::Load(archive, archive.ReadParentVersion());
}

// ---- Soft circle ------------------------------------------------------------------------

std::unique_ptr<QXI_TextureSRC> QXI_SoftCircleTex::Clone() const { return CloneOf(*this); }

// Write order is first, second, third, then the base block; Load reads in this order, so a change
// to one must be made to the other.
bool QXI_SoftCircleTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SoftCircleTex", kVersion);
  archive->WriteUInt(first.Value());
  archive->WriteUInt(second.Value());
  archive->WriteInt(third.Value());
  SaveBaseBlock(archive);
  return true;
}

void QXI_SoftCircleTex::Load(DS_IOF_Archive& archive, int /*version*/) {
  archive->ReadUInt(first.Value());
  archive->ReadUInt(second.Value());
  archive->ReadInt(third.Value());
  QXI_TextureSRC::Load(archive, archive.ReadParentVersion());
}

// ---- Text -------------------------------------------------------------------------------

std::unique_ptr<QXI_TextureSRC> QXI_TextTexure::Clone() const { return CloneOf(*this); }

// Six fields, written in the order Load reads them, followed by the base block.
bool QXI_TextTexure::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_TextTexure", kVersion);
  archive->WriteWString(text.Value());
  WriteFontData(archive, font.Value());
  archive->WriteInt(integer.Value());
  archive->WriteInt(static_cast<int>(colour.Value()));
  archive->WriteUInt(first.Value());
  archive->WriteUInt(second.Value());
  SaveBaseBlock(archive);
  return true;
}

void QXI_TextTexure::Load(DS_IOF_Archive& archive, int /*version*/) {
  archive->ReadWString(text.Value());
  ReadFontData(archive, font.Value());
  archive->ReadInt(integer.Value());
  ReadParamValue(archive, colour.Value());
  LoadParam(archive, first);
  archive->ReadUInt(second.Value());
  QXI_TextureSRC::Load(archive, archive.ReadParentVersion());
}

// ---- Polygon ----------------------------------------------------------------------------

std::unique_ptr<QXI_TextureSRC> QXI_PolygonTex::Clone() const { return CloneOf(*this); }

// Five fields in the order Load reads them; scaled is written as an unsigned value.
bool QXI_PolygonTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PolygonTex", kVersion);
  archive->WriteUInt(first.Value());
  archive->WriteUInt(second.Value());
  archive->WriteUInt(scaled.Value());
  archive->WriteInt(fourth.Value());
  archive->WriteInt(fifth.Value());
  SaveBaseBlock(archive);
  return true;
}

void QXI_PolygonTex::Load(DS_IOF_Archive& archive, int /*version*/) {
  archive->ReadUInt(first.Value());
  archive->ReadUInt(second.Value());
  LoadParam(archive, scaled);
  archive->ReadInt(fourth.Value());
  archive->ReadInt(fifth.Value());
  QXI_TextureSRC::Load(archive, archive.ReadParentVersion());
}
