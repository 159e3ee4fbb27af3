/*
 * Saves and loads the sprite object's persistent fields, and supplies the colour, strip-frame and
 * count helpers that the sprite mesh and vertex writer call. Save writes the parent block just
 * after its own block head and then the fields in a fixed order. Load reads them back in that same
 * order and skips fields that older versions lack, so the two sequences must change together.
 * StepClocks is the per-frame entry point: it advances both clocks before any sprite moves.
 */
#include "objects/sprites/base_sprite_prop.h"

#include <algorithm>

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "objects/link_writing.h"
#include "player/document/doc_res_manager.h"
#include "player/render/vertex_formats.h"

DS_BaseSpriteProp::DS_BaseSpriteProp() {
  // The rate is kept in percent at a scale of 0.01, so the default of 100 scales to a factor of 1.
  speed.SetScale(0.01f);
  speed.Set(100);
  // The animation clock's first step counts from time 0.
  speed.lastTime = 0;
}

bool DS_BaseSpriteProp::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BaseSpriteProp", kVersion);
  // The parent's block goes inside this one, ahead of the own fields, so Load must read the parent
  // first too.
  DS_ViewObjCtrl::Save(archive);
  archive->WriteUInt(count.Value());
  archive->WriteUInt(size.Value());
  archive->WriteUInt(transparency.Value());
  archive->WriteInt(blendMode.Value());
  WriteParamValue(archive, colour.Value());
  // These five floats go out in this fixed order, and Load's pointer loop reads them back in the
  // same order.
  for (float value : {pulseRate, pulseMin, pulseMax, scaleMin, scaleMax}) archive->WriteFloat(value);
  WriteImageLink(archive, image);
  WriteImageLink(archive, secondImage);
  archive->WriteUInt(secondFrameCount);
  archive->WriteFloat(secondFrameRate);
  archive->WriteUInt(frameCount);
  archive->WriteFloat(frameRate);
  archive->WriteBool(stripAnimation);
  archive->WriteInt(textureMode);
  archive->WriteInt(flipVertical.Value());
  archive->WriteInt(flipHorizontal.Value());
  archive->WriteInt(staticFrames.Value());
  // The speed is written last, and Load reads it back only for versions above 6.
  archive->WriteUInt(speed.Value());
  return true;
}

void DS_BaseSpriteProp::Load(DS_IOF_Archive& archive, int version) {
  // The parent's own version comes from the archive; `version` is this block's version only.
  DS_ViewObjCtrl::Load(archive, archive.ReadParentVersion());
  archive->ReadUInt(count.Value());
  // Versions before 3 stored a frame speed between count and size, and it must be read for the
  // later fields to line up.
  if (version < 3) archive->ReadUInt(frameSpeed.Value());
  archive->ReadUInt(size.Value());
  LoadParam(archive, transparency);
  archive->ReadInt(blendMode.Value());
  ReadParamValue(archive, colour.Value());
  for (float* value : {&pulseRate, &pulseMin, &pulseMax, &scaleMin, &scaleMax}) archive->ReadFloat(*value);
  if (version == 1) {
    // The oldest format stored the pictures as raw records; they stay in legacyImages until
    // ConvertLegacyImages files them with a document.
    legacyImages.Read(archive);
  } else {
    ReadImageFileLink(archive, image);
    ReadImageFileLink(archive, secondImage);
  }
  archive->ReadUInt(secondFrameCount);
  archive->ReadFloat(secondFrameRate);
  archive->ReadUInt(frameCount);
  archive->ReadFloat(frameRate);
  archive->ReadBool(stripAnimation);
  // Version 1 ends with the frame delays and has none of the later fields, which keep their
  // defaults.
  if (version == 1) {
    legacyImages.ReadDelays(archive);
    return;
  }
  // Each later field exists only from the version that added it: texture mode from 4, flips from
  // 5, static frames from 6 and speed from 7.
  if (version > 3) archive->ReadInt(textureMode);
  if (version > 4) {
    archive->ReadInt(flipVertical.Value());
    archive->ReadInt(flipHorizontal.Value());
  }
  if (version > 5) archive->ReadInt(staticFrames.Value());
  if (version > 6) LoadParam(archive, speed);
}

PreviewImage& DS_BaseSpriteProp::GetPreviewImage(PreviewImage& record, bool) {
  record.image = &image;
  record.mode = static_cast<uint32_t>(textureMode);
  record.extra = 0;
  // This is one strip frame's share of the texture width, so 4 frames give 0.25; StripFrames is
  // never 0, so this never divides by zero.
  record.frameWidth = 1.0f / static_cast<float>(StripFrames());
  return record;
}

void DS_BaseSpriteProp::CollectImageLinks(std::vector<ImageLinkRecord>& links) {
  links.push_back({image, colour.Value()});
}

bool DS_BaseSpriteProp::TestValue(const int* value) const { return *value > 10; }

// Wraps to 0 after the last strip frame, so with 4 frames index 3 goes to 0.
unsigned DS_BaseSpriteProp::NextFrame(unsigned index) { return (index + 1) % StripFrames(); }

int DS_BaseSpriteProp::GetParticleCount() const {
  // A stored count above kMaxObjectSprites reports only the cap.
  return static_cast<int>(std::min<uint32_t>(count.Value(), kMaxObjectSprites));
}

D3DCOLOR DS_BaseSpriteProp::WeighAlpha(D3DCOLOR argb) const {
  const float value = timing.Current()->GetValue();
  // Alpha sits in the top byte of ARGB, so a timeline value of 0.5 with alpha 200 gives 100.
  const uint8_t alpha = SaturateToByte(value * static_cast<float>(argb >> 24));
  return static_cast<D3DCOLOR>(alpha) << 24 | (argb & 0x00FFFFFF);
}

D3DCOLOR DS_BaseSpriteProp::SpriteColour(float f) const {
  const unsigned long rgb = colour.Value();
  // The stored colour keeps red in its low byte and blue in byte 2 (COLORREF order), while
  // D3DCOLOR needs red in bits 16 to 23, so the bytes are reordered.
  const uint32_t red = rgb & 0xFF, green = (rgb >> 8) & 0xFF, blue = (rgb >> 16) & 0xFF;
  // An alpha byte of 200 at pulse 0.5 gives an alpha of 100.
  const uint8_t alpha = SaturateToByte(static_cast<float>(AlphaByte()) * f);
  return static_cast<D3DCOLOR>(alpha) << 24 | red << 16 | green << 8 | blue;
}

void DS_BaseSpriteProp::StepClocks(float t) {
  // The frame clock steps first, then the animation clock.
  StepFrameClock(t);
  speed.Advance(t);
}
