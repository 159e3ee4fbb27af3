#pragma once
#include "core/params/area_params.h"
#include "effects/shaders/target_fx.h"

// Uses another scene object, drawn into a target of its own, as the effect's background,
// shifted by the area's offset. Without a source, or with one that would draw this copy
// again, the background is the renderer's own target.
class DS_BackgroundCopy : public DS_TargetFX {
 public:
  static constexpr int kVersion = 2;

  DS_BackgroundCopy();
  DS_BackgroundCopy(const DS_BackgroundCopy&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 has no source: the null id stays.
  void Load(DS_IOF_Archive& archive, int version);

  // The source drawn first, then "offset" and the full-target quad over it.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_BackgroundCopy(*this); }

  MediaRectangle area;  // centreX, centreY: the offset in pixels
  MediaParamT<int> wrapY{0};
  MediaParamT<int> wrapX{0};
  MediaParamT<GUID> sourceId{GUID{}};

 private:
  // The texture the effect reads: the source drawn into the target, or the renderer's.
  IDirect3DTexture9* SourceTexture(DS_ABRender& renderer);

  bool rendering = false;  // the source is being drawn, so a loop back here ends
};
