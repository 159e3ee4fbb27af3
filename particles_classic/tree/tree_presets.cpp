/*
 * Stores and restores a preset root's extra numbers ahead of the root block, and copies its
 * parameter list into new parameter objects. It also draws the balloon leaf with three texture
 * sets and two light-map opacities.
 */
#include "particles_classic/tree/tree_presets.h"

#include "core/params/param_archive.h"

// ---- preset

QXI_PtclSysPreset::QXI_PtclSysPreset(const QXI_PtclSysPreset& other)
    : QXI_PSTree_Root(other), presetNumber(other.presetNumber), presetValues(other.presetValues) {
  // Each parameter is rebuilt from its value, so the copy owns parameters separate from the
  // original's.
  for (const auto& param : other.presetParameters)
    presetParameters.push_back(std::make_unique<MediaParamT<unsigned int>>(param->Value()));
}

bool QXI_PtclSysPreset::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPreset", 3);
  archive->WriteUInt(presetNumber);
  archive->WriteInt(static_cast<int>(presetValues.size()));
  for (float value : presetValues) archive->WriteFloat(value);
  WriteUIntParamVector(archive, presetParameters);
  return QXI_PSTree_Root::Save(archive);
}

void QXI_PtclSysPreset::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetNumber);
  // Before version 2 there are no values, and before version 3 no parameters; those keep what they
  // held.
  if (version >= 2) ReadFloatVector(archive, presetValues);
  if (version >= 3) ReadUIntParamVector(archive, presetParameters);
  QXI_PSTree_Root::Load(archive, archive.ReadParentVersion());
}

// ---- party balloon

void QXI_PartyBalloon::Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* e, DS_ABRender&, int&) {
  // The record is taken before any early return, so the cursor stays in step with BuildVertices
  // even with a null effect.
  DS_IndexedMesh<DX_V::PCT>* record = TakeRecord(mesh, cursor);
  if (!record || !e) return;
  const char* names[3] = {"Texture0", "Texture1", "Texture2"};
  for (size_t i = 0; i < 3; ++i) {
    const TextureSet* set = texture.FindTextureSet(i);
    // A missing texture set binds a null texture to that slot.
    e->SetTexture(names[i], set ? set->CurrentTexture() : nullptr);
  }
  // The base image is always drawn at full opacity; only the two light maps vary.
  const float opacities[3] = {1.0f, lightMap1.ScaledValue(), lightMap2.ScaledValue()};
  e->SetFloatArray("LightMapsOpacity", opacities, 3);
  record->Draw(e, "PartyBalloon");
}

bool QXI_PartyBalloon::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PartyBalloon", 1);
  SaveParam(archive, lightMap1);
  SaveParam(archive, lightMap2);
  return QXI_PSTree_Leaf::Save(archive);
}

void QXI_PartyBalloon::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, lightMap1);
  LoadParam(archive, lightMap2);
  QXI_PSTree_Leaf::Load(archive, archive.ReadParentVersion());
}
