#pragma once
#include "effects/shaders/geometric_bases.h"

// The line effects: the base's acquisition, then a 2 x 2 grid over the quad.
class DS_GridLineBased : public DS_LineBased {
 public:
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
};

// Tilts the picture about the axis as if seen in perspective, between two depths.
class DS_PerspectiveFX : public DS_GridLineBased {
 public:
  static constexpr int kVersion = 3;

  DS_PerspectiveFX();
  DS_PerspectiveFX(const DS_PerspectiveFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 stored one depth and which way it went; version 2 had no second depth.
  void Load(DS_IOF_Archive& archive, int version);
  // The lines, the one across the axis at its raw length, then the grid.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_PerspectiveFX(*this); }

  UINTSclaleTo<float> depthA{0.002f, 0.0f, 0};
  UINTSclaleTo<float> depthB{0.002f, 0.0f, 0};
  UINTSclaleTo<float> pitch{10.0f, 0.0f, 0};
  MediaParamT<int> mode{0};
};

// Stretches the picture across the axis, one way, the other, or swinging.
class DS_StretchFX : public DS_GridLineBased {
 public:
  static constexpr int kVersion = 1;

  DS_StretchFX();
  DS_StretchFX(const DS_StretchFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_StretchFX(*this); }

  MediaParamT<int> mode{0};
  UINTSclaleTo<float> stretchA{0.01f, 0.0f, 0};
  UINTSclaleTo<float> stretchB{0.01f, 0.0f, 0};
  float amplitude = 0.0f;
};
