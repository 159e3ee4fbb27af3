#pragma once
#include "effects/shaders/geometric_bases.h"

// Swells the picture out from the centre or draws it in, or swings between the two.
class DS_ExpandFX : public DS_CentralBased {
 public:
  static constexpr int kVersion = 2;

  DS_ExpandFX();
  DS_ExpandFX(const DS_ExpandFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 counted the swinging modes from 0.
  void Load(DS_IOF_Archive& archive, int version);
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_ExpandFX(*this); }

  UINTSclaleTo<float> outSpeed{0.005f, 0.0f, 50};
  UINTSclaleTo<float> inSpeed{0.005f, 0.0f, 0};
  MediaParamT<int> mode{0};
  float amplitude = 0.0f;
};

// Rings running out from the centre, or in.
class DS_RadialWaveFX : public DS_CentralBased {
 public:
  static constexpr int kVersion = 3;

  DS_RadialWaveFX();
  DS_RadialWaveFX(const DS_RadialWaveFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Versions 0 and 1 hold none of its fields.
  void Load(DS_IOF_Archive& archive, int version);
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_RadialWaveFX(*this); }

  UINTSclaleTo<float> amplitude{0.00025f, 0.0f, 50};
  UINTSclaleTo<float> spacing{0.0001f, 0.001f, 50};
  UINTSclaleTo<float> size{1.0f, 25.0f, 50};
  MediaParamT<int> inward{0};
};

// Turns the picture about the centre along an ellipse whose axes are tilted.
class DS_RotationFX : public DS_CentralBased {
 public:
  static constexpr int kVersion = 1;

  DS_RotationFX();
  DS_RotationFX(const DS_RotationFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_RotationFX(*this); }

  UINTSclaleTo<float> ratio{0.001f, 0.0f, 0};
  MediaParamT<unsigned int> tilt{0};  // degrees
  MediaParamT<int> reverse{0};
  float angle = 0.0f;
};

// The centre effects drawn on their own grid over the quad.
class DS_GridCentralBased : public DS_CentralBased {
 public:
  // The base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
};

// Bends the picture about the centre, one way, the other, or swinging.
class DS_BendFX : public DS_GridCentralBased {
 public:
  static constexpr int kVersion = 2;

  DS_BendFX();
  DS_BendFX(const DS_BendFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 counted the swinging modes from 0.
  void Load(DS_IOF_Archive& archive, int version);
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_BendFX(*this); }

  UINTSclaleTo<float> speedA{0.002f, 0.0f, 0};
  UINTSclaleTo<float> speedB{0.002f, 0.0f, 0};
  UINTSclaleTo<float> bend{0.02f, 0.0f, 0};
  MediaParamT<int> mode{0};
  float bendSpeed = 0.0f;
};

// Embers running out from the centre along one axis.
class DS_EmberwingRadial : public DS_GridCentralBased {
 public:
  static constexpr int kVersion = 2;

  DS_EmberwingRadial();
  DS_EmberwingRadial(const DS_EmberwingRadial&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 has no axis: 0.
  void Load(DS_IOF_Archive& archive, int version);
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_EmberwingRadial(*this); }

  UINTSclaleTo<float> amplitude{0.005f, 0.0f, 0};
  MediaParamT<int> axis{0};
};

// Embers whirling about the centre along a tilted ellipse.
class DS_EmberwingVortical : public DS_GridCentralBased {
 public:
  static constexpr int kVersion = 1;

  DS_EmberwingVortical();
  DS_EmberwingVortical(const DS_EmberwingVortical&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_EmberwingVortical(*this); }

  UINTSclaleTo<float> ellipse{0.001f, 0.0f, 0};
  MediaParamT<unsigned int> tilt{0};  // degrees
  MediaParamT<int> reverse{0};        // only 1 turns the other way
  UINTSclaleTo<float> amplitude{0.005f, 0.0f, 0};
};
