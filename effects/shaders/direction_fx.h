#pragma once
#include <vector>

#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "effects/shaders/geometric_bases.h"

// Slides the picture along the direction: forward, backward, or swinging between a forward
// and a backward speed.
class DS_MoveFX : public DS_DirectionBased {
 public:
  static constexpr int kVersion = 3;

  DS_MoveFX();
  DS_MoveFX(const DS_MoveFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 had one speed both ways; versions 1 and 2 counted the swinging modes from 0.
  void Load(DS_IOF_Archive& archive, int version);
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_MoveFX(*this); }

  MediaParamT<int> mode{0};
  UINTSclaleTo<float> backSpeed{0.0002f, 0.0f, 0};
  float offset[2] = {0, 0};
};

// Layers of colour waves falling along the direction, evenly spread in phase, each fading in
// and out over one unit of time, over a scrolling noise.
class DS_WaterfallFX : public DS_DirectionBased {
 public:
  static constexpr int kVersion = 1;
  // Each layer is a full draw a frame.
  static constexpr unsigned kMaxLayers = 256;

  DS_WaterfallFX();
  DS_WaterfallFX(const DS_WaterfallFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // The layer count is capped.
  void Load(DS_IOF_Archive& archive, int version);
  // The layers, the noise texture, the base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  void AdvanceTime(float time) override;
  // With a pass mode other than 0 only the textures are set.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_WaterfallFX(*this); }

  struct Layer {
    float shiftX, shiftY, alpha;
  };

  UINTSclaleTo<float> layerAlpha{-0.01f, 1.0f, 0};
  MediaParamT<unsigned int> layerCount{0};
  UINTSclaleTo<float> noiseAmplitude{0.0001f, 0.0f, 0};
  UINTSclaleTo<float> unused{1.0f, 0.0f, 0};  // stored, never read
  UINTSclaleTo<float> threshold{-0.001f, 1.0f, 0};
  DS_ImageFileLink noiseImage;
  SmartCOLORREF baseColor;
  MediaParamT<int> passMode{0};
  std::vector<Layer> layers;
  ComRef<IDirect3DTexture9> noiseTexture;
  float noiseShift[2] = {0, 0};
};

// The parameters of a cloud image's projection onto the screen.
struct CloudProjection {
  UINTSclaleTo<float> stretchX{0.02f, 1.0f, 0};
  UINTSclaleTo<float> stretchY{0.25f, 0.0f, 0};
  UINTSclaleTo<float> shift{0.01f, 0.0f, 0};
  MediaParamT<int> flip{0};
  UINTSclaleTo<float> unused1{0.1f, 1.0f, 0};  // stored, never read
  UINTSclaleTo<float> unused2{0.01f, 0.0f, 0};
};

// Clouds of an image drifting along the direction, coloured between two colours and
// projected towards a horizon.
class DS_CloudFX : public DS_DirectionBased {
 public:
  static constexpr int kVersion = 1;

  DS_CloudFX();
  DS_CloudFX(const DS_CloudFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The cloud frames, the base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The quad's place on the scene for the mask, and the cloud texture spanning the quad.
  void UpdateQuadCoords() override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_CloudFX(*this); }

  SmartCOLORREF colour1;
  SmartCOLORREF colour2;
  DS_ImageFileLink cloudImage;
  DS_ImageFileLink unusedImage;  // stored, never read
  UINTSclaleTo<float> threshold{0.02f, 1.0f, 0};
  UINTSclaleTo<float> density{0.02f, 0.0f, 0};
  CloudProjection projection;
  std::vector<ComRef<IDirect3DTexture9>> clouds;
  uint32_t frame = 0;
  float maskShift[4] = {0, 0, 0, 0};
};

// Embers drifting along the direction; no fields of its own.
class DS_EmberwingLinear : public DS_DirectionBased {
 public:
  static constexpr int kVersion = 1;

  DS_EmberwingLinear();
  DS_EmberwingLinear(const DS_EmberwingLinear&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_EmberwingLinear(*this); }
};

// The fraction of the clock's turns: 0..1 over each 2 pi.
float TurnShift(float t);
