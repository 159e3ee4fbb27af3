/*
 * Builds the defaults and the stored forms of the shared motion blocks. Scales set in the
 * constructors turn stored whole numbers into working values. The random pairs share their
 * parameter through a safe pointer, while each copy draws a new random position or sign. Each Load
 * skips or checks a leading block version, and each Save writes the version its Load understands.
 */
#include "particles_nodes/params/motion_blocks.h"

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/params/block_io.h"

namespace {

// A base scale of 0.01 with a stored 100 gives a working value of 1.0.
DS_SafePtr<SpreadFloatParam> MakeUnitSpread() {
  auto param = DS_SafePtr<SpreadFloatParam>::Create();
  param->base.SetScale(0.01f);
  param->base.Set(100);
  return param;
}

}  // namespace

// Both halves are scaled by radians per degree, so a stored 90 reads as about 1.571.
AngleSpreadParam::AngleSpreadParam() {
  base.SetScale(kRadiansPerDegree);
  spread.SetScale(kRadiansPerDegree);
}

// ---- spin

SpinParams::SpinParams() {
  // A stored 50 at scale 0.05 gives a speed of 2.5. The start angle's spread at scale 1 keeps its
  // stored units.
  spinSpeed.base.SetScale(0.05f);
  spinSpeed.base.Set(50);
  startAngle.spread.SetScale(1.0f);
}

void SpinParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  LoadParam(archive, spinDirection);
  spinSpeed.Load(archive);
  LoadParam(archive, spinMode);
  startAngle.Load(archive);
}

void SpinParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  archive->WriteInt(spinDirection.Value());
  spinSpeed.Save(archive);
  archive->WriteInt(spinMode.Value());
  startAngle.Save(archive);
}

// ---- random pairs

RandomSpreadPair::RandomSpreadPair() : param(MakeUnitSpread()), spreadPosition(RandomInRange(0, 1)) {}
// The copy shares the parameter but draws a fresh position, so copied particles still differ
// within the same spread.
RandomSpreadPair::RandomSpreadPair(const RandomSpreadPair& other)
    : param(other.param), spreadPosition(RandomInRange(0, 1)) {}

RandomAnglePair::RandomAnglePair()
    : param(DS_SafePtr<AngleSpreadParam>::Create()), spreadPosition(RandomInRange(0, 1)) {}
RandomAnglePair::RandomAnglePair(const RandomAnglePair& other)
    : param(other.param), spreadPosition(RandomInRange(0, 1)) {}

RandomSignMode::RandomSignMode() : mode(DS_SafePtr<MediaParamT<int>>::Create()), sign(RandomSign()) {}
// A copy likewise keeps the shared mode and rolls its own sign.
RandomSignMode::RandomSignMode(const RandomSignMode& other) : mode(other.mode), sign(RandomSign()) {}

void RandomSignMode::Load(DS_IOF_Archive& archive) { LoadDirect(archive, *mode); }
void RandomSignMode::Save(DS_IOF_Archive& archive) const { archive->WriteInt(mode->Value()); }

// ---- wave

void ModeScaledParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  LoadDirect(archive, mode);
  LoadParam(archive, frequency);
  LoadParam(archive, amplitude);
  LoadParam(archive, extra);
}

void ModeScaledParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  archive->WriteInt(mode.Value());
  SaveParam(archive, frequency);
  SaveParam(archive, amplitude);
  SaveParam(archive, extra);
}

// ---- spiral

SpiralMotionParams::SpiralMotionParams() { angularSpeed.base.Set(100); }

void SpiralMotionParams::Load(DS_IOF_Archive& archive) {
  int version = 0;
  // Version 1 blocks stop before the inward switch, which then keeps its current value. Save
  // writes version 2, so it always writes the switch.
  archive->ReadInt(version);
  angularSpeed.Load(archive);
  radialSpeed.Load(archive);
  archive->ReadFloat(position.x);
  archive->ReadFloat(position.y);
  archive->ReadFloat(position.z);
  LoadDirect(archive, directionSetting);
  if (version >= 2) LoadDirect(archive, inward);
}

void SpiralMotionParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(2);
  angularSpeed.Save(archive);
  radialSpeed.Save(archive);
  archive->WriteFloat(position.x);
  archive->WriteFloat(position.y);
  archive->WriteFloat(position.z);
  archive->WriteInt(directionSetting.Value());
  archive->WriteInt(inward.Value());
}

// ---- orientation

void OrientationParams::Load(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);
  LoadDirect(archive, reverse);
  LoadParam(archive, spinSpeed);
  // The current angle seeds the read, and an archive that has ended there leaves the angle as it
  // was. Before version 2 the angle was stored mirrored, so a stored 90 becomes 270.
  unsigned int degrees = baseAngle.Value();
  archive->ReadUInt(degrees);
  if (archive->Ended()) return;
  baseAngle.Set(version < 2 ? 360u - degrees : degrees);
}

void OrientationParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(2);
  archive->WriteInt(reverse.Value());
  SaveParam(archive, spinSpeed);
  SaveParam(archive, baseAngle);
}
