/*
 * Draws a flat text from stored pictures through an effect. Prepare fetches the effect and the
 * textures, works out the picture's scale and its offset for the placement, and builds the two
 * fades. Update advances a local clock that drives the fill animation. Draw draws the background,
 * then chooses the alpha, shift and position from the timeline's state and draws the shadow and
 * the text. Save and Load keep one field order, and each copy carries its own copy of the
 * timeline.
 */
#include "objects/text/text_picture.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "core/timing/smart_timing.h"
#include "core/timing/timelines.h"
#include "objects/text/text_support.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"
#include "player/scene/effect_color.h"

namespace {

// The texture filters the text pictures and the fill picture are made with.
constexpr DWORD kTextFilter = 1;
constexpr DWORD kFillFilter = 4;

D3DXVECTOR3 Corner(const MediaQuad& quad, int i) { return quad.corners[i].Value(); }

// Makes `timeline` the timing's random timeline, and current only when the timing is of
// that kind.
void StoreRandomTimeline(QXI_SmartTiming& timing, const DS_SafePtr<QXI_Timing>& timeline) {
  // The kind is switched to random first, so that the timeline is set while the timing is of that
  // kind.
  const int kind = timing.Value();
  timing.Value() = kTimingRandom;
  timing.SetTimeline(timeline);
  if (kind == kTimingRandom) return;
  // The kind's change brings its own stored timeline back.
  timing.Value() = kind;
  timing.NotifyChanged(nullptr);
}

// A holder of a copy of `timeline`; of the same timeline when it cannot be copied.
DS_SafePtr<QXI_Timing> CopyOf(const DS_SafePtr<QXI_Timing>& timeline) {
  QXI_Timing* copy = timeline ? timeline->Clone() : nullptr;
  return copy ? DS_SafePtr<QXI_Timing>(copy) : timeline;
}

}  // namespace

// A cloned QXI_2DTex gets its own copy of the timeline rather than sharing the original's.
OwnTimeline::OwnTimeline(const OwnTimeline& other) : DS_SafePtr(CopyOf(other)) {}

// A new object starts with a random timeline of its own.
QXI_2DTex::QXI_2DTex() : ownTimeline(new QXI_RandomTimeLine) {}

bool QXI_2DTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_2DTex", kVersion);
  WriteFileLinkKey(archive, effect.Value());
  WriteMediaQuad(archive, quad);
  archive->WriteInt(value1.Value());
  colour1.Save(archive);
  archive->WriteUInt(value2.Value());
  archive->WriteInt(value3.Value());
  colour2.Save(archive);
  archive->WriteUInt(value4.Value());
  archive->WriteInt(shadowOn.Value());
  shadowColour.Save(archive);
  archive->WriteUInt(shadowDistance.Value());
  archive->WriteUInt(value5.Value());
  archive->WriteUInt(shadowDirection.Value());
  WriteNamedFileLinkData(archive, textPictures.Value());
  archive->WriteInt(fillMode.Value());
  WriteNamedFileLinkData(archive, fillPictures.Value());
  archive->WriteUInt(fillScale.Value());
  archive->WriteUInt(speed.Value());
  colour3.Save(archive);
  colour4.Save(archive);
  archive->WriteUInt(value7.Value());
  archive->WriteUInt(value8.Value());
  archive->WriteInt(fadeInMode.Value());
  archive->WriteInt(fadeOutMode.Value());
  ownTimeline->Save(archive);
  return QXI_Text::Save(archive);
}

// Reads the fields in the order Save writes them.
void QXI_2DTex::Load(DS_IOF_Archive& archive, int) {
  ReadFileLink(archive, effect);
  ReadMediaQuad(archive, quad);
  ReadParamValue(archive, value1.Value());
  colour1.Load(archive);
  ReadParamValue(archive, value2.Value());
  ReadParamValue(archive, value3.Value());
  colour2.Load(archive);
  ReadParamValue(archive, value4.Value());
  ReadParamValue(archive, shadowOn.Value());
  shadowColour.Load(archive);
  ReadParamValue(archive, shadowDistance.Value());
  ReadParamValue(archive, value5.Value());
  ReadParamValue(archive, shadowDirection.Value());
  shadowDirection.Update();
  ReadNamedFileLinkData(archive, textPictures.Value());
  ReadParamValue(archive, fillMode.Value());
  ReadNamedFileLinkData(archive, fillPictures.Value());
  LoadParam(archive, fillScale);
  LoadParam(archive, speed);
  colour3.Load(archive);
  colour4.Load(archive);
  ReadParamValue(archive, value7.Value());
  ReadParamValue(archive, value8.Value());
  ReadParamValue(archive, fadeInMode.Value());
  ReadParamValue(archive, fadeOutMode.Value());
  // Replaces the timeline only when one is read; otherwise the current one is kept.
  if (std::unique_ptr<QXI_Timing> read = QXI_Timing::ReadByClassName(archive))
    ownTimeline = DS_SafePtr<QXI_Timing>(read.release());
  QXI_Text::Load(archive, archive.ReadParentVersion());
}

void QXI_2DTex::Prepare() {
  // Without a document only the grids and the timeline are set up.
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (document) effectObject = document->GetEffect(effect);
  mainMesh.SetGrid(1, 1);
  backgroundMesh.SetGrid(1, 1);
  StoreRandomTimeline(timing, ownTimeline);
  if (!document) return;

  const std::vector<DS_ImageFileLink>& fills = fillPictures.Value().imageLinks;
  // A fill picture is used only when there is exactly one.
  if (fills.size() == 1) {
    fill = document->GetTextureSet(fills.front(), kFillFilter);
    fill.Rewind();
  }

  pictures.clear();
  for (const DS_ImageFileLink& link : textPictures.Value().imageLinks)
    pictures.push_back(document->GetTextureSet(link, kTextFilter));
  if (pictures.empty()) return;

  const TextureSet& text = pictures.front();
  const D3DXVECTOR3 c0 = Corner(quad, 0), c3 = Corner(quad, 3);
  // The texture step per scene pixel: a quad 300 wide on a texture 512 wide gives about 0.586.
  sx0 = DivideOrZero(c3.x - c0.x, static_cast<float>(text.textureWidth));
  sy0 = DivideOrZero(c3.y - c0.y, static_cast<float>(text.textureHeight));
  // Placement 0 gives no offset, 1 half the spare texture width and 2 all of it; with uScale 1 and
  // sx0 0.586, placement 1 gives about 0.207.
  ox = (text.uScale - sx0) * (static_cast<float>(params.horizontalPlacement.Value()) * 0.5f);
  oy = (text.vScale - sy0) * (static_cast<float>(params.verticalPlacement.Value()) * 0.5f);

  D3DXVECTOR3 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = Corner(quad, i);
  mainMesh.FillFromQuadUV(corners, ox, oy, sx0, sy0);
  // Picture 2 is the background, picture 1 the text effect and picture 0 the text.
  const bool hasBackground = pictures.size() > 2;
  backgroundMesh.FillFromQuad(corners, hasBackground ? pictures[2].uScale : 1.0f,
                              hasBackground ? pictures[2].vScale : 1.0f);

  fadeIn = MakeFade(fadeInMode.Value(), false);
  fadeOut = MakeFade(fadeOutMode.Value(), true);
}

TextFade QXI_2DTex::MakeFade(int mode, bool fadingOut) const {
  const float u = pictures.empty() ? 1.0f : pictures.front().uScale;
  const float v = pictures.empty() ? 1.0f : pictures.front().vScale;
  // Fading out runs the slides the other way: modes 2 and 3, and 4 and 5, trade starts.
  if (fadingOut && mode >= 2 && mode <= 5) mode ^= 1;
  TextFade fade;
  // Each mode sets only the first entry of one track; any other mode, 0 included, leaves the fade
  // as it is built.
  switch (mode) {
    case 1:
      fade.alpha[0] = 0;
      break;
    case 2:
      fade.shift[0] = {ox - u, 0};
      break;
    case 3:
      fade.shift[0] = {ox + sx0, 0};
      break;
    case 4:
      fade.shift[0] = {0, oy + sy0};
      break;
    case 5:
      fade.shift[0] = {0, oy - v};
      break;
    case 6:
      fade.position[0] = {0, 1};
      break;
    case 7:
      fade.position[0] = {1, 0};
      break;
    case 8:
      fade.position[0] = {1, 1};
      break;
    default:
      break;
  }
  return fade;
}

void QXI_2DTex::Update(float time) {
  if (lastTime > time) lastTime = time;
  // The same capped step as the 3D text's clocks, scaled by the speed.
  timeStep = std::min(time - lastTime, 0.2f) * speed.ScaledValue();
  localTime += timeStep;
  lastTime = time;
  // The fill steps only when it has textures.
  if (!fill.textures.empty()) fill.StepForward(localTime);
}

void QXI_2DTex::SetWorldViewProjection(const GridMesh& mesh) const {
  const SceneContext* context = SceneContext::Current();
  D3DXMATRIX world;
  context->MakeWorldMatrix(&world, mesh.world);
  // Row-vector order: world, then view, then projection.
  const D3DXMATRIX wvp = world * context->View() * context->Projection();
  effectObject->SetMatrix("wvpMatrix", &wvp);
}

void QXI_2DTex::Draw(DS_ABRender& renderer) {
  ID3DXEffect* e = effectObject.Get();
  // Everything below needs both the effect and a scene context.
  if (!e || !SceneContext::Current()) return;

  // The background is drawn in every timeline state, off included.
  if (IDirect3DTexture9* background = CurrentTextureOf(pictures, 2)) {
    SetWorldViewProjection(backgroundMesh);
    e->SetTexture("TaxtImg", background);
    e->SetTechnique("Background");
    renderer.DrawIndexedPT(backgroundMesh, e);
  }

  const QXI_Timing* timeline = timing.Current();
  const int state = timeline->GetState();
  if (state == kTimelineOff) return;
  const float v = timeline->GetValue();
  float alpha = 1;
  D3DXVECTOR2 shift(0, 0), position(0, 0);
  // Outside a fade, the text is drawn fully opaque with no shift.
  if (state == kTimelineFadingIn || state == kTimelineFadingOut) {
    const TextFade& fade = state == kTimelineFadingIn ? fadeIn : fadeOut;
    alpha = fade.Alpha(v);
    shift = fade.Shift(v);
    position = fade.Position(v);
  }
  e->SetFloat("Fade_Alpha", alpha);

  IDirect3DTexture9* text = CurrentTextureOf(pictures, 0);
  IDirect3DTexture9* textEffect = CurrentTextureOf(pictures, 1);
  // The text needs both the text picture and the text-effect picture.
  if (!text || !textEffect) return;

  IDirect3DDevice9* device = CurrentDevice();
  DWORD clipPlanes = 0;
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipPlanes);
  // Clip planes are turned off while the text draws and restored afterwards.
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);

  SetWorldViewProjection(mainMesh);
  e->SetTexture("TaxtImg", text);
  e->SetTexture("TextEffect", textEffect);
  const D3DXVECTOR3 centre = (Corner(quad, 0) + Corner(quad, 3)) * 0.5f;
  // The fade position, followed by the quad's centre.
  const float fadePosition[4] = {position.x, position.y, centre.x, centre.y};
  e->SetFloatArray("fade_pos", fadePosition, 4);
  DrawText(renderer, shift);

  device->SetRenderState(D3DRS_CLIPPLANEENABLE, clipPlanes);
}

void QXI_2DTex::DrawText(DS_ABRender& renderer, const D3DXVECTOR2& shift) const {
  ID3DXEffect* e = effectObject.Get();
  const TextureSet& text = pictures.front();
  // The shadow is drawn first, so the text covers it.
  if (shadowOn.Value() != 0) {
    SetEffectColor(e, shadowColour.Value(), shadowColour.Alpha());
    const D3DXVECTOR4& direction = shadowDirection.UnitX();
    const float d = static_cast<float>(shadowDistance.Value());
    // The shadow distance along its direction is converted into texture units, and y enters with
    // the opposite sign: distance 5 along (1, 0) on a texture 512 wide adds about 0.0098.
    const float shadowShift[4] = {
        shift.x + DivideOrZero(direction.x * d, static_cast<float>(text.textureWidth)),
        shift.y - DivideOrZero(direction.y * d, static_cast<float>(text.textureHeight)), 0, 0};
    e->SetFloatArray("Shift", shadowShift, 4);
    e->SetTechnique("Shadow");
    renderer.DrawIndexedPT(mainMesh, e);
  }

  SetEffectColor(e, params.fontColour.Value(), params.fontColour.Alpha());
  const D3DXVECTOR3 c0 = Corner(quad, 0), c3 = Corner(quad, 3);
  // The last two entries turn the shift back into scene units, through quad width times shift over
  // uScale.
  const float textShift[4] = {shift.x, shift.y, DivideOrZero((c3.x - c0.x) * shift.x, text.uScale),
                              DivideOrZero((c3.y - c0.y) * shift.y, text.vScale)};
  e->SetFloatArray("Shift", textShift, 4);
  if (fillMode.Value() == 0) {
    e->SetTechnique("MainColorFill");
  } else {
    const float scale = fillScale.ScaledValue();
    // One fill texture step per scaled fill pixel; a scale or image size of 0 gives 0.
    const float fillTexScale[2] = {DivideOrZero(1.0f, scale * static_cast<float>(fill.imageWidth)),
                                   DivideOrZero(1.0f, scale * static_cast<float>(fill.imageHeight))};
    e->SetFloatArray("fill_tex_scale", fillTexScale, 2);
    // The previous Filling texture stays bound when the fill has no current texture.
    if (IDirect3DTexture9* filling = fill.CurrentTexture()) e->SetTexture("Filling", filling);
    e->SetTechnique("MainTexFill");
  }
  renderer.DrawIndexedPT(mainMesh, e);
}
