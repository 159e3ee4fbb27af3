/*
 * Draws text as a single sprite for the constructor objects. Static text sizes its sprite from a
 * centre and a box, looks up its text texture in the document's store under a GUID key, and draws
 * it modulated by the vertex colour. Scrolling text adds per-frame offsets along one axis and
 * turns them into a shift for the "ScrollText" technique, repeating the texture over the box. Link
 * text hit-tests the box around the centre and opens a slide on click. Each Load reads its own
 * fields in the order Save writes them, then the parent's block.
 */
#include "objects/text/sprite_text.h"

#include <objbase.h>

#include <cmath>

#include "core/params/param_archive.h"
#include "objects/effect_sprites/legacy_timing.h"
#include "objects/sprites/particle_geom_array.h"
#include "objects/text/text_link.h"
#include "objects/text/text_support.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

TextImageKey TextImageKey::Fresh() {
  TextImageKey key;
  // Each call makes a new GUID, so each fresh key names a different stored texture.
  CoCreateGuid(&key.guid);
  return key;
}

// ---- DS_StaticTextConstructor -----------------------------------------------------------

DS_StaticTextConstructor::DS_StaticTextConstructor() {
  colour.Set(0x0000FF);
  textColour.Set(0);
  timing.flags |= 1;
  timing.applyMode.Set(1);
  category = 2;
}

bool DS_StaticTextConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StaticTextConstructor", kVersion);
  archive->WriteInt(textA.Value());
  archive->WriteInt(textB.Value());
  archive->WriteWString(text.Value());
  const FontData& f = font.Value();
  archive->WriteInt(f.height);
  archive->WriteUInt(f.weight);
  archive->WriteInt(f.third);
  archive->WriteWString(f.face);
  archive.WriteGuid(imageKey.guid);
  archive->WriteWString(imageKey.name);
  // The flag is stored as a bool, so any nonzero value is saved as true and loads back as 1.
  archive->WriteBool(imageKey.flag != 0);
  return DS_StatBaseFXCtrl::Save(archive);
}

void DS_StaticTextConstructor::Load(DS_IOF_Archive& archive, int version) {
  ReadParamValue(archive, textA.Value());
  ReadParamValue(archive, textB.Value());
  ReadParamValue(archive, text.Value());
  FontData& f = font.Value();
  archive->ReadInt(f.height);
  archive->ReadUInt(f.weight);
  archive->ReadInt(f.third);
  archive->ReadWString(f.face);
  // Blocks before version 2 carry four extra values. Version 2 carries neither those values nor
  // the image key, and from version 3 the key follows the font.
  unsigned int legacy[4] = {};
  if (version < 2)
    for (unsigned int& value : legacy) archive->ReadUInt(value);
  if (version >= 3) {
    archive.ReadGuid(imageKey.guid);
    archive->ReadWString(imageKey.name);
    bool flag = imageKey.flag != 0;
    archive->ReadBool(flag);
    imageKey.flag = flag ? 1 : 0;
  }
  DS_StatBaseFXCtrl::Load(archive, archive.ReadParentVersion());
  const unsigned int a = legacy[0], b = legacy[1], c = legacy[2], d = legacy[3];
  // The legacy timeline is installed after the parent's Load, and only when the third value is
  // nonzero. Each value is divided by 10 in integer division, so 25 becomes 2, and they are passed
  // in the order fourth, third, first, second.
  if (version < 2 && c != 0) InstallLegacyRandomTimeline(timing, d / 10, c / 10, a / 10, b / 10);
}

void DS_StaticTextConstructor::UpdateParticle(SpriteParticle& sprite) {
  sprite.position = centre.Value();
  // A box 201 wide gives a half width of 100.5.
  sprite.halfWidth = static_cast<float>(boxWidth.Value()) * 0.5f;
  sprite.halfHeight = static_cast<float>(boxHeight.Value()) * 0.5f;
  sprite.colour = SpriteColour(sprite.pulse);
}

void DS_StaticTextConstructor::AcquireEffect() {
  // Unless keepId is set, each acquire draws a new key before the stored texture is looked up.
  if (!keepId) imageKey = TextImageKey::Fresh();
  DS_StatBaseFXCtrl::AcquireEffect();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  ComRef<IDirect3DTexture9> stored = document ? document->GetStoredTexture(imageKey.guid) : nullptr;
  // Without a document the lookup yields null, which replaces any texture held. The reference is
  // reassigned only when the pointer differs.
  if (stored.Get() != textTexture.Get()) textTexture = stored;
}

bool DS_StaticTextConstructor::PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) {
  ID3DXEffect* e = effectObject.Get();
  if (!e) return false;
  IDirect3DDevice9* device = CurrentDevice();
  // Stage 0 multiplies the texture by the diffuse vertex colour in both colour and alpha, and the
  // destination blend uses inverse source alpha. This lets the sprite colour set in UpdateParticle
  // tint and fade the text.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  e->SetTechnique("CommonVretexColor");
  e->SetTexture("Texture1", textTexture.Get());
  renderer.DrawIndexedPCT(mesh, e);
  // The mesh is drawn here, and false is returned both after drawing and when there is no effect.
  return false;
}

// ---- DS_ScrollingTextConstructor --------------------------------------------------------

namespace {

// The shift of a scroll offset: its fraction f mapped to 3f - 1 above 0, 3f + 1 otherwise.
float ScrollShift(float offset) {
  const float f = offset - std::trunc(offset);
  // An offset of 1.25 has fraction 0.25 and gives -0.25, while -0.25 gives 0.25. A whole offset
  // has fraction 0 and gives 1.
  return f > 0 ? 3 * f - 1 : 3 * f + 1;
}

}  // namespace

bool DS_ScrollingTextConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ScrollingTextConstructor", kVersion);
  archive->WriteUInt(speed.Value());
  archive->WriteInt(direction.Value());
  archive->WriteFloat(repeatV);
  archive->WriteFloat(repeatH);
  return DS_StaticTextConstructor::Save(archive);
}

void DS_ScrollingTextConstructor::Load(DS_IOF_Archive& archive, int version) {
  ReadParamValue(archive, speed.Value());
  ReadParamValue(archive, direction.Value());
  // Version 1 blocks have no repeat sizes, so those keep their current values.
  if (version >= 2) {
    archive->ReadFloat(repeatV);
    archive->ReadFloat(repeatH);
  }
  DS_StaticTextConstructor::Load(archive, archive.ReadParentVersion());
}

void DS_ScrollingTextConstructor::UpdateParticle(SpriteParticle& sprite) {
  DS_StaticTextConstructor::UpdateParticle(sprite);
  // An off timeline puts both offsets back to 0.
  if (timing.Current()->GetState() == kTimelineOff) {
    offsetH = offsetV = 0;
  } else {
    // The offset moves by the frame step divided by the speed, or 0 when the speed is 0. A step of
    // 0.02 at speed 10 moves 0.002 per update.
    const float step = DivideOrZero(frameStep, static_cast<float>(speed.Value()));
    switch (direction.Value()) {
      case 0:
        offsetV += step;
        break;
      case 1:
        offsetV -= step;
        break;
      case 2:
        offsetH += step;
        break;
      case 3:
        offsetH -= step;
        break;
      default:
        break;
    }
  }
  // Only the scroll axis gets a shift; the other axis is held at 0.
  if (direction.Value() < 2) {
    shiftH = 0;
    shiftV = ScrollShift(offsetV);
  } else {
    shiftV = 0;
    shiftH = ScrollShift(offsetH);
  }
  const auto repeats = [](unsigned int size, float divisor) {
    return divisor == 0 ? 1.0f : static_cast<float>(size) / divisor;
  };
  sprite.texRect.vMinus = 0;
  // The texture repeats once per repeat size across the box, so a box 300 wide with repeatH 100
  // gives u from 0 to 3. A repeat size of 0 gives a single copy.
  sprite.texRect.vPlus = repeats(boxHeight.Value(), repeatV);
  sprite.texRect.uMinus = 0;
  sprite.texRect.uPlus = repeats(boxWidth.Value(), repeatH);
}

bool DS_ScrollingTextConstructor::PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) {
  ID3DXEffect* e = effectObject.Get();
  if (!e) return false;
  e->SetTechnique("ScrollText");
  e->SetTexture("Texture1", textTexture.Get());
  // The shift goes to the effect horizontal first, then vertical.
  const float shift[2] = {shiftH, shiftV};
  e->SetFloatArray("Shift", shift, 2);
  renderer.DrawIndexedPCT(mesh, e);
  return false;
}

// ---- DS_TextLinkConstructor -------------------------------------------------------------

bool DS_TextLinkConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_TextLinkConstructor", kVersion);
  archive->WriteUInt(targetSlide.Value());
  return DS_StaticTextConstructor::Save(archive);
}

void DS_TextLinkConstructor::Load(DS_IOF_Archive& archive, int) {
  ReadParamValue(archive, targetSlide.Value());
  DS_StaticTextConstructor::Load(archive, archive.ReadParentVersion());
}

bool DS_TextLinkConstructor::HitTest(float x, float y) {
  const SceneContext* context = SceneContext::Current();
  const std::optional<D3DXVECTOR2> p = context ? context->ClientToScene(x, y) : std::nullopt;
  if (!p) return false;
  // The half sizes are integer halves, so a box 201 wide gives 100 here, while UpdateParticle's
  // sprite reaches 100.5. Points on the edges count as inside.
  const float hw = static_cast<float>(boxWidth.Value() >> 1);
  const float hh = static_cast<float>(boxHeight.Value() >> 1);
  const D3DXVECTOR3& c = centre.Value();
  return c.x - hw <= p->x && p->x <= c.x + hw && c.y - hh <= p->y && p->y <= c.y + hh;
}

int DS_TextLinkConstructor::OnMouseOver(int x, int y) {
  // Returns 1, after showing the link cursor, only for a live link under the point.
  if (!LinkIsLive(timing) || !HitTest(static_cast<float>(x), static_cast<float>(y))) return 0;
  ShowLinkCursor();
  return 1;
}

void DS_TextLinkConstructor::OnClick(int x, int y) {
  if (LinkIsLive(timing) && HitTest(static_cast<float>(x), static_cast<float>(y)))
    GoToLinkedSlide(targetSlide.Value());
}
