/*
 * Draws a chosen scene object into this effect's own target and feeds that texture, shifted by the
 * area's centre, to one full-screen pass. Save and Load keep area, wrapY, wrapX and sourceId in
 * that order before the base's block. SourceTexture falls back to the renderer's target when there
 * is no source, when the source is this object, when a draw is already under way, when the id is
 * not registered, or when there is no target.
 */
#include "effects/shaders/background_copy.h"

#include "core/params/param_archive.h"
#include "core/registry/render_object_registry.h"
#include "player/render/ab_render.h"
#include "player/scene/render_object.h"

DS_BackgroundCopy::DS_BackgroundCopy() { effectLink = DS_HLSLEffectFile(75, L"assetpak.dll"); }

bool DS_BackgroundCopy::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BackgroundCopy", kVersion);
  WriteMediaRectangle(archive, area);
  archive->WriteInt(wrapY.Value());
  archive->WriteInt(wrapX.Value());
  archive.WriteGuid(sourceId.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_BackgroundCopy::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaRectangle(archive, area);
  archive->ReadInt(wrapY.Value());
  archive->ReadInt(wrapX.Value());
  if (version >= 2) archive.ReadGuid(sourceId.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

IDirect3DTexture9* DS_BackgroundCopy::SourceTexture(DS_ABRender& renderer) {
  const GUID& source = sourceId.Value();
  // The rendering flag stops recursion: a source that draws this copy again comes back here while
  // the flag is set and gets the renderer's target.
  if (source == GUID{} || source == id || rendering) return renderer.GetTargetTexture();
  QXI_RenderObj* object = RenderObjectRegistry::Get()->Find(source);
  if (!object) return renderer.GetTargetTexture();
  if (!HasTarget()) return renderer.GetTargetTexture();
  rendering = true;
  // The target and the view state are undone in reverse order below, and the flag is cleared only
  // after both.
  target.BeginTarget(target.Current());
  renderer.PushViewState(target.Width(), target.Height(), 3);
  // A source with a pass of its own would take it inside this target: it only draws.
  if (object->NeedsPrepass()) {
    object->Draw(renderer);
  } else {
    int pass = 0;
    object->Render(renderer, pass);
  }
  target.EndTarget();
  renderer.PopViewState();
  rendering = false;
  return target.Current();
}

void DS_BackgroundCopy::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  IDirect3DTexture9* background = SourceTexture(renderer);
  // Each offset is the centre over the renderer's size, plus 1 with wrapping; centreX 192 on a
  // 768-wide target gives 0.25, or 1.25 with wrapX.
  const float offset[2] = {
      RatioOrZero(static_cast<float>(area.centreX.Value()), static_cast<float>(renderer.GetWidth())) +
          (wrapX.Value() ? 1.0f : 0.0f),
      RatioOrZero(static_cast<float>(area.centreY.Value()), static_cast<float>(renderer.GetHeight())) +
          (wrapY.Value() ? 1.0f : 0.0f)};
  effect->SetFloatArray("offset", offset, 2);
  DrawFullScreen(renderer, background);
}
