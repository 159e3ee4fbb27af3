#pragma once
#include "core/params/angle_params.h"
#include "core/params/param_bindings.h"
#include "effects/base/fx_constructor.h"

// An effect that moves along a direction given by an angle (0 right, 90 up the screen), by
// an amount each effect scales itself.
class DS_DirectionBased : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_DirectionBased();
  DS_DirectionBased(const DS_DirectionBased& other);

  bool Save(DS_IOF_Archive& archive) override;
  // The angle is read without notice: the copy made for playing turns it into a direction.
  void Load(DS_IOF_Archive& archive, int version);

  UINTSclaleTo<float> amount{1.0f, 0.0f, 0};
  MediaParamT<unsigned int> angle{0};  // degrees
  D3DXVECTOR4 direction{1, 0, 0, 0};

 private:
  void UpdateDirection();

  ParamBindings<DS_DirectionBased> bindings{this};
};

// An effect about a centre in scene pixels.
class DS_CentralBased : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The centre over the scene context's scene size; 0 for a scene of size 0.
  D3DXVECTOR2 NormalisedCentre() const;
  // "Center", the normalised centre.
  void SetCentre();

  MediaParamT<D3DXVECTOR3> centre{D3DXVECTOR3(0, 0, 0)};
};

// An effect about an axis through the centre: the lines along and across it in normalised
// screen coordinates, each as (a, b, c) with a x + b y + c the distance from it. Its block
// holds the centre itself, with no block of the centre-based effects.
class DS_LineBased : public DS_CentralBased {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  // Reads its own head first.
  void ReadLineBlock(DS_IOF_Archive& archive);
  // The base's, then the lines.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;

  void UpdateLines();
  // UpdateLines, with the line across the axis left at its raw length.
  void UpdateLinesUnscaledT();
  // The common parameters, "Center", the lines "Ln" and "Lt", and the screen directions
  // "t" and "n".
  void SetLineParameters(DS_ABRender& renderer);

  MediaDirection axis;
  D3DXVECTOR3 lineN{0, 0, 0};
  D3DXVECTOR3 lineT{0, 0, 0};

 private:
  void ComputeLines(bool scaleT);
};
