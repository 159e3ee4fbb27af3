/*
 * Reads and writes the text parameters shared by the single-particle text objects, and implements
 * three of those objects. Static text draws an optional picture from the second texture set, then
 * the text from the first, each through DrawBuffer under "Main", with an optional shadow pass
 * shifted by the shadow direction and distance. Scrolling text derives a texture window from the
 * quad and picture sizes in FillScrollQuad and moves an offset along one axis in Update. It then
 * hands that offset to DrawTextPass as the shift. Link text tests client points against its quad
 * in scene coordinates and opens a slide on click.
 */
#include "objects/text/particle_text.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "objects/text/text_link.h"
#include "objects/text/text_support.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"
#include "player/render/scene_context.h"
#include "player/scene/effect_color.h"

namespace {

// The resource id that Attach pairs with the library name to key the effect of these texts.
constexpr int32_t kTextEffectId = 198;

void SetShift(ID3DXEffect* effect, const D3DXVECTOR2& shift) {
  const float values[2] = {shift.x, shift.y};
  // Both components go into the effect's two-float "Shift" parameter, which DrawTextPass sets
  // before each DrawBuffer.
  effect->SetFloatArray("Shift", values, 2);
}

// Text pictures take the capture pass they may have announced and draw nothing else in it.
void TakeAnnouncedPass(const ParticleSystemParams& params, DS_ABRender& renderer, int& pass) {
  if (params.GlowReadsBackground()) renderer.PassControl(pass, false);
}

}  // namespace

void ReadTextObjectParams(DS_IOF_Archive& archive, TextObjectParams& p) {
  ReadParamValue(archive, p.text.Value());
  ReadParamValue(archive, p.face.Value());
  ReadParamValue(archive, p.fontValue.Value());
  ReadParamValue(archive, p.fontValueA.Value());
  ReadParamValue(archive, p.fontValueB.Value());
  ReadParamValue(archive, p.fontColour.Value());
  // The field order here matches WriteTextObjectParams exactly. A field added to one must be added
  // at the same place in the other, or every later value is read from the wrong position.
  for (MediaParamT<int>& value : p.values) ReadParamValue(archive, value.Value());
  ReadParamValue(archive, p.colour1.Value());
  for (MediaParamT<unsigned int>& value : p.values2) ReadParamValue(archive, value.Value());
  ReadParamValue(archive, p.value3.Value());
  ReadParamValue(archive, p.colour2.Value());
  ReadParamValue(archive, p.value4.Value());
}

void WriteTextObjectParams(DS_IOF_Archive& archive, const TextObjectParams& p) {
  archive->WriteWString(p.text.Value());
  archive->WriteWString(p.face.Value());
  archive->WriteUInt(p.fontValue.Value());
  archive->WriteInt(p.fontValueA.Value());
  archive->WriteInt(p.fontValueB.Value());
  // Colours are cast to int for storage.
  archive->WriteInt(static_cast<int>(p.fontColour.Value()));
  for (const MediaParamT<int>& value : p.values) archive->WriteInt(value.Value());
  archive->WriteInt(static_cast<int>(p.colour1.Value()));
  for (const MediaParamT<unsigned int>& value : p.values2) archive->WriteUInt(value.Value());
  archive->WriteInt(p.value3.Value());
  archive->WriteInt(static_cast<int>(p.colour2.Value()));
  archive->WriteUInt(p.value4.Value());
}

// ---- DS_StaticText ----------------------------------------------------------------------

bool DS_StaticText::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StaticText", kVersion);
  // The block head comes first, then this class's fields, then the parent's block, which is the
  // order Load follows.
  WriteTextObjectParams(archive, textParams);
  archive->WriteInt(shadowOn.Value());
  shadowColour.Save(archive);
  archive->WriteUInt(shadowDistance.Value());
  archive->WriteUInt(shadowDirection.Value());
  secondColour.Save(archive);
  thirdColour.Save(archive);
  archive->WriteUInt(valueE.Value());
  archive->WriteUInt(valueF.Value());
  return QXI_StaticObject::Save(archive);
}

void DS_StaticText::Load(DS_IOF_Archive& archive, int) {
  ReadTextObjectParams(archive, textParams);
  ReadParamValue(archive, shadowOn.Value());
  shadowColour.Load(archive);
  ReadParamValue(archive, shadowDistance.Value());
  ReadParamValue(archive, shadowDirection.Value());
  // Update runs right after the raw read of the direction; DrawTextPass later takes its UnitX
  // vector.
  shadowDirection.Update();
  secondColour.Load(archive);
  thirdColour.Load(archive);
  ReadParamValue(archive, valueE.Value());
  ReadParamValue(archive, valueF.Value());
  LoadParentPart(archive, [&](int version) { QXI_StaticObject::Load(archive, version); });
}

void DS_StaticText::Attach(QXI_ParticleSystemMech* owner) {
  // The effect key is set before the parent's Attach runs, so that attach already sees it.
  params.effect.Set(FileLinkKey{L"assetpak.dll", kTextEffectId});
  QXI_StaticObject::Attach(owner);
}

void DS_StaticText::Draw(DS_ABRender& renderer, int& pass) {
  // The announced pass is taken before the early return, so it is taken even when nothing is
  // drawn.
  TakeAnnouncedPass(params, renderer, pass);
  ID3DXEffect* e = params.effectRef.Get();
  if (!mech || !e) return;
  // When the second texture set has a current texture, its picture is drawn first with no shift,
  // so the text lands over it.
  if (IDirect3DTexture9* second = CurrentTextureOf(params.textureSets, 1)) {
    e->SetTexture("Texture", second);
    SetShift(e, D3DXVECTOR2(0, 0));
    mech->DrawBuffer(0, e, "Main");
  }
  DrawTextPass(D3DXVECTOR2(0, 0));
}

void DS_StaticText::DrawTextPass(const D3DXVECTOR2& shift) {
  ID3DXEffect* e = params.effectRef.Get();
  IDirect3DTexture9* text = CurrentTextureOf(params.textureSets, 0);
  if (!mech || !e || !text) return;
  e->SetTexture("Texture", text);
  if (shadowOn.Value() != 0) {
    const TextureSet& set = params.textureSets.front();
    const D3DXVECTOR4& direction = shadowDirection.UnitX();
    const float d = static_cast<float>(shadowDistance.Value());
    // The shadow's pixel offset is turned into texture units by dividing by the texture size, and
    // its y is subtracted. With distance 4, direction (1, 0) and a texture 256 wide, u shifts by 4
    // / 256 = 0.015625.
    const D3DXVECTOR2 shadow(shift.x + DivideOrZero(direction.x * d, static_cast<float>(set.textureWidth)),
                             shift.y - DivideOrZero(direction.y * d, static_cast<float>(set.textureHeight)));
    SetEffectColor(e, shadowColour.Value(), shadowColour.Alpha());
    SetShift(e, shadow);
    mech->DrawBuffer(0, e, "Shadow");
  }
  // The shift is set again because the shadow pass left its own shift in the effect.
  SetShift(e, shift);
  mech->DrawBuffer(0, e, "Main");
}

// ---- DS_ScrollingTex --------------------------------------------------------------------

bool DS_ScrollingTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ScrollingTex", kVersion);
  // This class's direction is written before the parent's block, and Load reads it from the same
  // place.
  archive->WriteInt(direction.Value());
  return DS_StaticText::Save(archive);
}

void DS_ScrollingTex::Load(DS_IOF_Archive& archive, int) {
  ReadParamValue(archive, direction.Value());
  LoadParentPart(archive, [&](int version) { DS_StaticText::Load(archive, version); });
}

void DS_ScrollingTex::Attach(QXI_ParticleSystemMech* owner) {
  DS_StaticText::Attach(owner);
  // FillScrollQuad reads the first texture set and the quad's corners. With no texture set, it
  // returns without writing the quad.
  FillScrollQuad();
}

void DS_ScrollingTex::FillScrollQuad() {
  if (params.textureSets.empty()) return;
  const TextureSet& set = params.textureSets.front();
  const D3DXVECTOR3 c0 = quad.corners[0].Value();
  if (direction.Value() < 2) {
    const float quadHeight = quad.corners[1].Value().y - c0.y;
    // With a quad 100 high, a picture 400 high and vScale 1, the window is 0.25, a quarter of the
    // picture. A zero image height gives a window of 0.
    window = set.vScale * DivideOrZero(quadHeight, static_cast<float>(set.imageHeight));
  } else {
    const float quadWidth = quad.corners[2].Value().x - c0.x;
    window = set.uScale * DivideOrZero(quadWidth, static_cast<float>(set.imageWidth));
  }
  WriteQuad(0.0f);
}

void DS_ScrollingTex::WriteShape(DX_V::PCT* out) const {
  WritePositions(out);
  const TextureSet* set = params.textureSets.empty() ? nullptr : &params.textureSets.front();
  const bool vertical = direction.Value() < 2;
  // The scroll axis gets the window as its texture range. The other axis gets its set's full
  // scale, or 1 when there is no texture set.
  const float uMax = !vertical ? window : set ? set->uScale : 1.0f;
  const float vMax = vertical ? window : set ? set->vScale : 1.0f;
  // Vertices 0 to 3: left bottom, left top, right bottom, right top.
  const float u[4] = {0, 0, uMax, uMax}, v[4] = {vMax, 0, vMax, 0};
  for (int i = 0; i < 4; ++i) {
    out[i].u = u[i];
    out[i].v = v[i];
  }
}

void DS_ScrollingTex::ResetOffset() {
  const TextureSet* set = params.textureSets.empty() ? nullptr : &params.textureSets.front();
  // Directions 1 and 3 start one full texture scale below zero. Directions 0 and 2, and any other
  // value, start at the window.
  switch (direction.Value()) {
    case 1:
      offset = set ? -set->vScale : 0.0f;
      break;
    case 3:
      offset = set ? -set->uScale : 0.0f;
      break;
    default:
      offset = window;
      break;
  }
}

void DS_ScrollingTex::Restart() {
  DS_StaticText::Restart();
  ResetOffset();
}

void DS_ScrollingTex::Update(float time) {
  speed.Advance(time);
  const float dt = speed.step;
  const QXI_Timing* timeline = timing.Current();
  // The quad is rewritten on each update with the timeline's current value, but only once the
  // owner has a buffer.
  if (mech && mech->BufferCount() > 0) WriteQuad(timeline->GetValue());
  const float cycle = timeline->GetCycleLength();
  if (cycle > 0 && timeline->GetState() != kTimelineOff && !params.textureSets.empty()) {
    const TextureSet& set = params.textureSets.front();
    const float extent = direction.Value() < 2 ? set.vScale : set.uScale;
    // The offset travels the picture plus the window once per cycle. With extent 1, window 0.25
    // and a 5 s cycle, the speed is -0.25 per second, so direction 0 runs from 0.25 to -1 in one
    // cycle. Odd directions flip the sign and run from -1 to 0.25.
    scrollSpeed = -(extent + window) / cycle;
    if (direction.Value() & 1) scrollSpeed = -scrollSpeed;
    offset += dt * scrollSpeed;
  } else {
    // An off timeline, a cycle of 0 or a missing texture set puts the offset back to its start on
    // every update.
    ResetOffset();
  }
}

void DS_ScrollingTex::Draw(DS_ABRender& renderer, int& pass) {
  TakeAnnouncedPass(params, renderer, pass);
  // Vertical directions shift v by the offset, and horizontal ones shift u.
  DrawTextPass(direction.Value() < 2 ? D3DXVECTOR2(0, offset) : D3DXVECTOR2(offset, 0));
}

// ---- DS_TextLink ------------------------------------------------------------------------

bool DS_TextLink::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_TextLink", kVersion);
  archive->WriteUInt(targetSlide.Value());
  return DS_StaticText::Save(archive);
}

void DS_TextLink::Load(DS_IOF_Archive& archive, int) {
  ReadParamValue(archive, targetSlide.Value());
  LoadParentPart(archive, [&](int version) { DS_StaticText::Load(archive, version); });
}

bool DS_TextLink::Hits(float x, float y) const {
  const SceneContext* context = SceneContext::Current();
  // Without a scene context, or when the point does not map into the scene, nothing is hit.
  const std::optional<D3DXVECTOR2> p = context ? context->ClientToScene(x, y) : std::nullopt;
  if (!p) return false;
  const D3DXVECTOR3 first = quad.corners[1].Value(), last = quad.corners[2].Value();
  // The min and max make the test hold whichever way the two corners are ordered.
  return std::min(first.x, last.x) <= p->x && p->x <= std::max(first.x, last.x) &&
         std::min(first.y, last.y) <= p->y && p->y <= std::max(first.y, last.y);
}

int DS_TextLink::OnMouseOver(int x, int y) {
  // Returns 1, after showing the link cursor, only when the link is live and the point hits;
  // otherwise it returns 0.
  if (!LinkIsLive(timing) || !Hits(static_cast<float>(x), static_cast<float>(y))) return 0;
  ShowLinkCursor();
  return 1;
}

void DS_TextLink::OnClick(int x, int y) {
  // The click uses the same live and hit test as OnMouseOver before going to the target slide.
  if (LinkIsLive(timing) && Hits(static_cast<float>(x), static_cast<float>(y)))
    GoToLinkedSlide(targetSlide.Value());
}
