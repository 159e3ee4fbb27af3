#pragma once
#include "core/params/param_bindings.h"
#include "effects/base/fx_constructor.h"

// Waves running across the screen in one direction; their height follows the timeline.
class DS_WavesFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_WavesFX();
  DS_WavesFX(const DS_WavesFX& other);

  bool Save(DS_IOF_Archive& archive) override;
  // The angle is read without notice: the copy made for playing turns it into directions.
  void Load(DS_IOF_Archive& archive, int version);
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_WavesFX(*this); }

  UINTSclaleTo<float> amplitude{0.00025f, 0.0f, 50};
  UINTSclaleTo<float> wavelength{0.0005f, 0.001f, 50};
  MediaParamT<unsigned int> angle{0};  // degrees
  MediaParamT<int> reverse{0};
  // The travel direction and the wave normal, from the angle and reverse.
  D3DXVECTOR4 direction{1, 0, 0, 0};
  D3DXVECTOR4 normal{0, 1, 0, 0};

 private:
  void UpdateDirections();
  void Bind();

  ParamBindings<DS_WavesFX> bindings{this};
};
