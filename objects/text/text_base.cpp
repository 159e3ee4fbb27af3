/*
 * Reads and writes the block of text parameters, and chains the QXI_Text block to the
 * DS_ABObj_Constructor block behind it. CreateRenderObject wraps a clone in a QXI_TextObj and
 * readies that clone.
 */
#include "objects/text/text_base.h"

#include "core/params/param_archive.h"

void ReadTextParams(DS_IOF_Archive& archive, TextParams& params) {
  int version = 0, fontVersion = 0;
  // The block version decides below whether the third placement is present.
  archive->ReadInt(version);
  ReadParamValue(archive, params.text.Value());
  archive->ReadInt(fontVersion);
  ReadParamValue(archive, params.face.Value());
  ReadParamValue(archive, params.size.Value());
  ReadParamValue(archive, params.fontValueA.Value());
  ReadParamValue(archive, params.fontValueB.Value());
  params.fontColour.Load(archive);
  ReadParamValue(archive, params.verticalPlacement.Value());
  ReadParamValue(archive, params.horizontalPlacement.Value());
  // Older blocks leave the third placement at its previous value.
  if (version > 1) ReadParamValue(archive, params.thirdPlacement.Value());
}

void WriteTextParams(DS_IOF_Archive& archive, const TextParams& params) {
  // Always writes the current versions, so the third placement is always written.
  archive->WriteInt(TextParams::kVersion);
  archive->WriteWString(params.text.Value());
  archive->WriteInt(TextParams::kFontVersion);
  archive->WriteWString(params.face.Value());
  archive->WriteUInt(params.size.Value());
  archive->WriteInt(params.fontValueA.Value());
  archive->WriteInt(params.fontValueB.Value());
  params.fontColour.Save(archive);
  archive->WriteInt(params.verticalPlacement.Value());
  archive->WriteInt(params.horizontalPlacement.Value());
  archive->WriteInt(params.thirdPlacement.Value());
}

bool QXI_Text::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_Text", kVersion);
  WriteTextParams(archive, params);
  return DS_ABObj_Constructor::Save(archive);
}

// The version argument is unused; the parent block's version is read from the archive instead.
void QXI_Text::Load(DS_IOF_Archive& archive, int) {
  ReadTextParams(archive, params);
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* QXI_Text::CreateRenderObject() {
  QXI_Text* clone = Clone();
  auto* object = new QXI_TextObj(clone);
  // The clone is prepared and restarted only after the run-time object holds it.
  clone->Prepare();
  clone->Restart();
  return object;
}
