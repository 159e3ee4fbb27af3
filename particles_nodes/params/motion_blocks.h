#pragma once
#include <d3dx9math.h>

#include "core/params/angle_params.h"
#include "core/params/safe_ptr.h"
#include "core/params/spread_params.h"

// The recurring parameter blocks of the node systems' laws, effects and transforms. Each
// is a member of its owner; Load and Save handle the block's own stored form, the owner
// decides where it stands.

// Base and spread both stored in whole degrees and read in radians. The spread is a plain
// angle range, not a percentage.
class AngleSpreadParam : public SpreadFloatParam {
 public:
  AngleSpreadParam();
};

// The spin of curve particles and emitted particles.
class SpinParams {
 public:
  SpinParams();
  // Block version (not used), direction, speed base and spread, mode, start angle base and
  // range.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<int> spinDirection;  // 0 positive, 1 negative, else a random sign
  SpreadFloatParam spinSpeed;      // base scale 0.05, default 2.5
  MediaParamT<int> spinMode;       // 1 align to motion, 2 spinning
  SpreadFloatParam startAngle;     // degrees; the second value is a plain range
};

// A shared spread pair with a draw of its own: an effect and every particle's copy of it
// share the parameter and keep their own random position.
class RandomSpreadPair {
 public:
  RandomSpreadPair();
  RandomSpreadPair(const RandomSpreadPair& other);
  RandomSpreadPair& operator=(const RandomSpreadPair&) = default;
  float Value() const { return param->SpreadValue(spreadPosition); }
  // Base, then spread, with change notice; the draw is not stored.
  void Load(DS_IOF_Archive& archive) { param->Load(archive); }
  void Save(DS_IOF_Archive& archive) const { param->Save(archive); }

  DS_SafePtr<SpreadFloatParam> param;  // base scale 0.01, default 1.0
  float spreadPosition;
};

class RandomAnglePair {
 public:
  RandomAnglePair();
  RandomAnglePair(const RandomAnglePair& other);
  RandomAnglePair& operator=(const RandomAnglePair&) = default;
  void Load(DS_IOF_Archive& archive) { param->Load(archive); }
  void Save(DS_IOF_Archive& archive) const { param->Save(archive); }

  DS_SafePtr<AngleSpreadParam> param;
  float spreadPosition;
};

// A shared mode with a random sign of its own (-1 when rand() is odd).
class RandomSignMode {
 public:
  RandomSignMode();
  RandomSignMode(const RandomSignMode& other);
  RandomSignMode& operator=(const RandomSignMode&) = default;
  // The mode straight into its value; the sign is not stored.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  DS_SafePtr<MediaParamT<int>> mode;
  float sign;
};

// The wave of the wave effects: a mode, then frequency, amplitude and a third value.
class ModeScaledParams {
 public:
  // Block version (not used), the mode directly, the three values with change notice.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<int> mode;
  UINTSclaleTo<float> frequency{0.05f, 0.0f, 50};
  UINTSclaleTo<float> amplitude{0.01f, 0.0f, 50};
  UINTSclaleTo<float> extra{0.01f, 0.0f, 0};
};

// The spiral motion: angular and radial speeds about a position.
class SpiralMotionParams {
 public:
  SpiralMotionParams();
  // Block version, the four speed values with change notice, the position, the direction
  // setting; the inward switch from block version 2.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  SpreadFloatParam angularSpeed;  // degrees per second, default 100
  SpreadFloatParam radialSpeed;
  D3DXVECTOR3 position{0, 0, 0};
  MediaParamT<int> directionSetting;  // 0 positive, 1 negative, 2 a random sign
  MediaParamT<int> inward;
};

// The turn of a root particle: a base angle and an optional spin.
class OrientationParams {
 public:
  // Block version, reverse, spin speed, base angle; blocks before version 2 store the
  // angle mirrored (360 - angle).
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  QXI_SmartAngle baseAngle;
  MediaParamT<int> reverse;
  UINTSclaleTo<float> spinSpeed{0.0069813174f, 0.0f, 0};  // 0.4 degree in radians per unit
};
