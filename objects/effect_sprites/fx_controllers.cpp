/*
 * Saves, loads and fetches resources for the effect-drawn sprite controllers. Each Save writes its
 * own block head and version and then calls its parent's Save, so the blocks run from the most
 * derived class outward. Each Load reads its own fields and then hands the parent the version read
 * from the archive. Effects and pictures are taken from the current document, so without a
 * document these members become null.
 */
#include "objects/effect_sprites/fx_controllers.h"

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "objects/effect_sprites/fx_objects.h"
#include "objects/link_writing.h"
#include "player/document/doc_res_manager.h"

ComRef<IDirect3DTexture9> FirstImageTexture(const DS_ImageFileLink& link) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return nullptr;
  const LoadedImage& image = document->GetImageTextures(link);
  // An image with no textures gives null. Otherwise only its first frame is used.
  return image.textures.empty() ? ComRef<IDirect3DTexture9>() : image.textures.front();
}

// ---- DS_FXParticleSystemCtrl ------------------------------------------------------------

bool DS_FXParticleSystemCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FXParticleSystemCtrl", kVersion);
  WriteResourceLink(archive, effect);
  return DS_BaseSpriteProp::Save(archive);
}

// This class has a single layout, so the version is ignored.
void DS_FXParticleSystemCtrl::Load(DS_IOF_Archive& archive, int) {
  ReadFileLink(archive, effect);
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_FXParticleSystemCtrl::AcquireEffect() {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Having no document gives a null effect, and that null replaces the effect already held.
  ComRef<ID3DXEffect> current = document ? document->GetEffect(effect) : ComRef<ID3DXEffect>();
  // The assignment happens only when the fetched effect differs from the one already held.
  if (current.Get() != effectObject.Get()) effectObject = current;
}

// ---- DS_GlowEffectCtrl ------------------------------------------------------------------

DS_GlowEffectCtrl::DS_GlowEffectCtrl() { glowColour.Set(0); }

bool DS_GlowEffectCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_GlowEffectCtrl", kVersion);
  // The colour is written as an int and the strength as its raw stored value. Load reads both in
  // the same order.
  archive->WriteInt(static_cast<int>(glowColour.Value()));
  archive->WriteUInt(glowStrength.Value());
  return DS_FXParticleSystemCtrl::Save(archive);
}

void DS_GlowEffectCtrl::Load(DS_IOF_Archive& archive, int) {
  // The colour is read straight into the parameter's value.
  ReadParamValue(archive, glowColour.Value());
  LoadParam(archive, glowStrength);
  DS_FXParticleSystemCtrl::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* DS_GlowEffectCtrl::CreateRenderObject() {
  // The clone belongs to the new run-time object. The cast relies on a glow controller's Clone
  // returning its own type.
  return new DS_GlowingObj(static_cast<DS_GlowEffectCtrl*>(Clone()));
}

void DS_GlowEffectCtrl::AcquireEffect() {
  DS_FXParticleSystemCtrl::AcquireEffect();
  AcquireTextures();
}

void DS_GlowEffectCtrl::AcquireTextures() {
  // The second picture supplies the glow texture and the first supplies the sprite texture.
  glowTexture = FirstImageTexture(secondImage);
  spriteTexture = FirstImageTexture(image);
}

// ---- DS_BaseFXCtrl ----------------------------------------------------------------------

bool DS_BaseFXCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BaseFXCtrl", kVersion);
  return DS_FXParticleSystemCtrl::Save(archive);
}

void DS_BaseFXCtrl::Load(DS_IOF_Archive& archive, int) {
  DS_FXParticleSystemCtrl::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* DS_BaseFXCtrl::CreateRenderObject() { return new DS_FXObj(static_cast<DS_BaseFXCtrl*>(Clone())); }

// ---- DS_StatBaseFXCtrl ------------------------------------------------------------------

DS_StatBaseFXCtrl::DS_StatBaseFXCtrl() : centre(D3DXVECTOR3(SceneWidth() / 2, SceneHeight() / 2, 0)) {}

// The centre is written as three floats, followed by the box height and then its width.
bool DS_StatBaseFXCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StatBaseFXCtrl", kVersion);
  const D3DXVECTOR3& c = centre.Value();
  archive->WriteFloat(c.x);
  archive->WriteFloat(c.y);
  archive->WriteFloat(c.z);
  archive->WriteUInt(boxHeight.Value());
  archive->WriteUInt(boxWidth.Value());
  return DS_BaseFXCtrl::Save(archive);
}

void DS_StatBaseFXCtrl::Load(DS_IOF_Archive& archive, int version) {
  D3DXVECTOR3& c = centre.Value();
  archive->ReadFloat(c.x);
  archive->ReadFloat(c.y);
  archive->ReadFloat(c.z);
  // Version 1 archives carry no box, so both box sizes keep their current values.
  if (version > 1) {
    ReadParamValue(archive, boxHeight.Value());
    ReadParamValue(archive, boxWidth.Value());
  }
  DS_BaseFXCtrl::Load(archive, archive.ReadParentVersion());
}

void DS_StatBaseFXCtrl::AcquireEffect() {
  DS_BaseFXCtrl::AcquireEffect();
  // The first acquisition with keepId unset centres the object and sets keepId. Every later
  // acquisition keeps whatever centre the object has by then.
  if (keepId) return;
  centre.Value() = D3DXVECTOR3(SceneWidth() / 2, SceneHeight() / 2, 0);
  keepId = true;
}
