#pragma once
#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "core/params/param_bindings.h"
#include "effects/base/fx_constructor.h"

// A water surface over the picture: a turning bump map, waves along the angle's direction,
// shading by a light of the given height, tinted by the colour.
class DS_WaterFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_WaterFX();
  DS_WaterFX(const DS_WaterFX& other);

  bool Save(DS_IOF_Archive& archive) override;
  // The angle is read without notice: the copy made for playing turns it into a direction.
  void Load(DS_IOF_Archive& archive, int version);
  // The bump image's first frame, then the base's.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The base's clock, then the bump map's turn.
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_WaterFX(*this); }

  UINTSclaleTo<float> depth{0.0001f, 0.0f, 20};
  UINTSclaleTo<float> bumpScale{0.001f, 0.0f, 20};
  UINTSclaleTo<float> waveStrength{0.00025f, 0.0f, 20};
  UINTSclaleTo<float> waveLength{0.0005f, 0.001f, 20};
  MediaParamT<unsigned int> angle{40};  // degrees
  UINTSclaleTo<float> shadows{0.01f, 0.0f, 0};
  UINTSclaleTo<float> lightHeight{0.1f, 0.0f, 0};
  SmartCOLORREF colour;
  DS_ImageFileLink bumpLink{89, L"assetpak.dll"};
  ComRef<IDirect3DTexture9> bumpTexture;
  D3DXVECTOR4 direction{1, 0, 0, 0};
  float bumpRotation[4] = {0, 0, 0, 0};

 private:
  void UpdateDirection();

  ParamBindings<DS_WaterFX> bindings{this};
};
