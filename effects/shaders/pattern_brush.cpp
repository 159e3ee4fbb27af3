/*
 * Fills the screen with a tiled, possibly animated pattern image. The constructor sets the shader
 * link and timing defaults. AcquireEffect loads the pattern's frames and delays from the current
 * document, and AdvanceTime steps a frame cursor over those delays. ApplyParameters sends the mix
 * colour, the current frame and a 2 x 2 scale, rotate and mirror transform, then draws.
 * DS_PatternBrushC wraps the same data in a block head of its own.
 */
#include "effects/shaders/pattern_brush.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"

namespace {

// Compares the last four characters lowercased with the suffix, so "X.DLL" matches. Names shorter
// than the suffix never match.
bool EndsInDll(const qxi_string& name) {
  static const qxi_string kDll = L".dll";
  if (name.size() < kDll.size()) return false;
  for (size_t i = 0; i < kDll.size(); ++i)
    if (towlower(name[name.size() - kDll.size() + i]) != kDll[i]) return false;
  return true;
}

}  // namespace

DS_PatternBrush::DS_PatternBrush() {
  effectLink = DS_HLSLEffectFile(78, L"assetpak.dll");
  speed.SetScale(0.02f);
  speed.Set(50);
  // With apply mode 1, ApplyParameters takes the mix alpha from the timing's current value.
  timing.applyMode.Value() = 1;
  timing.flags |= 1;
  category = 6;
}

bool DS_PatternBrush::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PatternBrush", kVersion);
  SaveImageLink(archive, patternLink);
  archive->WriteInt(flipY.Value());
  archive->WriteInt(flipX.Value());
  WriteParamValue(archive, angle.Value());
  SaveParam(archive, patternScale);
  SaveParam(archive, offsetX);
  SaveParam(archive, offsetY);
  return DS_FX_Constructor::Save(archive);
}

void DS_PatternBrush::Load(DS_IOF_Archive& archive, int /*version*/) {
  ReadImageFileLink(archive, patternLink);
  archive->ReadInt(flipY.Value());
  archive->ReadInt(flipX.Value());
  ReadParamValue(archive, angle.Value());
  LoadParam(archive, patternScale);
  LoadParam(archive, offsetX);
  LoadParam(archive, offsetY);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_PatternBrush::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  frame.index = 0;
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // With no document, the previous textures, delays and size stay as they were.
  if (!document) return;
  // Names ending in .dll load as module textures, and all other names load as image textures.
  const LoadedImage& image = EndsInDll(patternLink.Value().name) ? document->LoadModuleTextures(patternLink)
                                                                 : document->GetImageTextures(patternLink);
  textures = image.textures;
  delays = image.delays;
  imageWidth = image.width;
  // A height of 0 when there are no textures makes ApplyParameters stop after mix_color and draw
  // nothing.
  imageHeight = textures.empty() ? 0 : image.height;
}

void DS_PatternBrush::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  frame.StepForward(delays, EffectTime());
}

void DS_PatternBrush::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  // Outside apply mode 1 the pattern is mixed fully opaque.
  const float a = timing.applyMode.Value() == 1 ? timing.Current()->GetValue() : 1.0f;
  const float mix[4] = {1, 1, 1, a};
  effect->SetFloatArray("mix_color", mix, 4);
  if (imageHeight == 0) return;
  // Delays and frames may differ in count: the index runs over the delays.
  if (frame.index < textures.size()) effect->SetTexture("Pattern", textures[frame.index].Get());
  const float width = static_cast<float>(imageWidth);
  const float height = static_cast<float>(imageHeight);
  // Sets how many tiles span the target. An 800-pixel target, a 200-pixel image and a scaled size
  // of 1 give sx = 4.
  sx = static_cast<float>(renderer.GetWidth()) / (width * patternScale.ScaledValue());
  sy = static_cast<float>(renderer.GetHeight()) / (height * patternScale.ScaledValue());
  // Gives the image aspect. A 200 x 100 image gives {2, 1}.
  const float scaleValues[2] = {width / height, 1};
  effect->SetFloatArray("scale", scaleValues, 2);
  const float offset[2] = {offsetX.ScaledValue(), offsetY.ScaledValue()};
  effect->SetFloatArray("offset", offset, 2);
  const float x = flipX.Value() ? -sx : sx;
  const float y = flipY.Value() ? -sy : sy;
  const float radians = static_cast<float>(angle.Value()) * 3.14159265f / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Row one is the rotation's first row times the signed x scale, and row two is the second row
  // times the signed y scale. At angle 0 with no flips this is {sx, 0, 0, sy}.
  const float transform[4] = {x * c, x * s, -y * s, y * c};
  effect->SetFloatArray("coord_transf", transform, 4);
  DrawFullScreen(renderer);
}

bool DS_PatternBrushC::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PatternBrushC", kVersion);
  return DS_PatternBrush::Save(archive);
}

void DS_PatternBrushC::Load(DS_IOF_Archive& archive, int /*version*/) {
  // The subclass stores no fields, so it reads the parent version and hands off to the brush's own
  // Load.
  DS_PatternBrush::Load(archive, archive.ReadParentVersion());
}
