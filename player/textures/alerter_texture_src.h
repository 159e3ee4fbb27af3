#pragma once
#include <windows.h>

#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/params/scaled_param.h"
#include "player/textures/texture_set.h"
#include "player/textures/texture_source.h"

class DS_IOF_Archive;

// The texture-source parameter of particle systems: the source (shared), the speed and
// direction of its frame animation, and the texture sets loaded from it, one per frame
// link of the source.
class QXI_AlerterTextureSRC : public MediaParamT<DS_SafePtr<QXI_TextureSRC>> {
 public:
  QXI_AlerterTextureSRC();

  // The sets of the source's frame links, from the current document; with no document or
  // no source, none. A source whose record's integer is 0 takes the speed value as the
  // speed itself instead of as a percentage.
  bool LoadTextures(DWORD filter);
  // Premultiplies every texture once, unless the source says its frames come premultiplied;
  // then only marks them as done.
  bool PremultiplyAlpha();
  // Moves every set's animation on by `step` seconds, capped at 0.2 and times the speed;
  // backwards when `reverse` is set.
  void Advance(float step);

  // A copy of set `i`; past the loaded sets, an empty set (no texture, scales and aspect 1).
  TextureSet GetTextureSet(size_t i) const;
  // Set `i` itself, for reading every frame without a copy; null past the loaded sets.
  const TextureSet* FindTextureSet(size_t i) const {
    return i < textureSets.size() ? &textureSets[i] : nullptr;
  }

  // A module-resource source made from `record` becomes the value (controls are told only
  // when it differs).
  void SetResIDTex(const DS_NamedFileLinkData& record);

  // The source by class name, the speed value (with change notification), then `reverse`.
  void Load(DS_IOF_Archive& archive);

  MediaSpeedParam frameSpeed;
  MediaParamT<int> reverse;
  std::vector<TextureSet> textureSets;
};
