/*
 * Drives the frame animation of the particle texture-source parameter. LoadTextures builds one
 * texture set per image link of the source from the current document, PremultiplyAlpha prepares
 * those textures, and each Advance moves one shared clock and steps every set to it. Load only
 * sets the source, speed and direction, so the sets exist only after a later LoadTextures call.
 */
#include "player/textures/alerter_texture_src.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"

namespace {

// The longest time one Advance may add before the speed is applied, so a long stall does not jump
// the clock far ahead.
constexpr float kMaxStep = 0.2f;

}  // namespace

QXI_AlerterTextureSRC::QXI_AlerterTextureSRC() {
  frameSpeed.SetScale(0.01f);
  frameSpeed.Set(100);
}

bool QXI_AlerterTextureSRC::LoadTextures(DWORD filter) {
  textureSets.clear();
  QXI_TextureSRC* source = Value().Get();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!source || !document) return true;
  for (const DS_ImageFileLink& link : source->imageLinks)
    textureSets.push_back(document->GetTextureSet(link, filter));
  // The scale depends on the source's speedInPercent value: 1 when it is 0, otherwise 0.01.
  frameSpeed.SetScale(source->speedInPercent.Value() == 0 ? 1.0f : 0.01f);
  return true;
}

bool QXI_AlerterTextureSRC::PremultiplyAlpha() {
  const QXI_TextureSRC* source = Value().Get();
  if (!source) return true;
  for (TextureSet& set : textureSets) {
    if (source->premultiplied)
      set.MarkPremultiplied();
    else
      set.PremultiplyAlphaOnce();
  }
  return true;
}

void QXI_AlerterTextureSRC::Advance(float step) {
  // For example, a step of 0.5 seconds is first cut to 0.2 and then multiplied by the scaled
  // speed.
  frameSpeed.step = std::min(step, kMaxStep) * frameSpeed.ScaledValue();
  frameSpeed.clockTime += frameSpeed.step;
  for (TextureSet& set : textureSets) {
    // Any nonzero `reverse` plays the frames backward.
    if (reverse.Value() != 0)
      set.StepBackward(frameSpeed.clockTime);
    else
      set.StepForward(frameSpeed.clockTime);
  }
}

TextureSet QXI_AlerterTextureSRC::GetTextureSet(size_t i) const {
  return i < textureSets.size() ? textureSets[i] : TextureSet();
}

void QXI_AlerterTextureSRC::SetResIDTex(const DS_NamedFileLinkData& record) {
  SetNew(new QXI_ResIDTex(record));
}

void QXI_AlerterTextureSRC::Load(DS_IOF_Archive& archive) {
  Value() = DS_SafePtr<QXI_TextureSRC>(QXI_TextureSRC::ReadByClassName(archive).release());
  LoadParam(archive, frameSpeed);
  archive->ReadInt(reverse.Value());
}
