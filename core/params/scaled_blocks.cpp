/*
 * Loads, saves and copies fixed groups of scaled parameters, each stored as a flat run of values
 * in member order. It also computes the seven-value block's over-life curve from the scaled
 * values.
 */
#include "core/params/scaled_blocks.h"

#include "core/params/param_archive.h"

// Set notifies only when a value differs, so assigning an equal group runs no control.
FourPercentParams& FourPercentParams::operator=(const FourPercentParams& other) {
  startFraction.Set(other.startFraction.Value());
  endFraction.Set(other.endFraction.Value());
  startScale.Set(other.startScale.Value());
  endScale.Set(other.endScale.Value());
  return *this;
}

void FourPercentParams::Load(DS_IOF_Archive& archive) {
  LoadParam(archive, startFraction);
  LoadParam(archive, endFraction);
  LoadParam(archive, startScale);
  LoadParam(archive, endScale);
}

void FourPercentParams::Save(DS_IOF_Archive& archive) const {
  SaveParam(archive, startFraction);
  SaveParam(archive, endFraction);
  SaveParam(archive, startScale);
  SaveParam(archive, endScale);
}

void SevenScaledParams::Load(DS_IOF_Archive& archive) {
  long version = kVersion;
  archive->ReadLong(version);
  LoadParam(archive, fadeInStart);
  LoadParam(archive, fadeInEnd);
  LoadParam(archive, fadeOutStart);
  LoadParam(archive, fadeOutEnd);
  LoadParam(archive, birthLevel);
  LoadParam(archive, deathLevel);
  LoadParam(archive, factor);
}

float SevenScaledParams::OverLife(float f) const {
  const float v = factor.ScaledValue();
  const float e1 = fadeInEnd.ScaledValue();
  const float e2 = fadeOutStart.ScaledValue();
  // With fade-in end 0.2, birth level 0.5 and factor 1 after scaling, f = 0.1 gives (0.1 / 0.2 x
  // 0.5 + 0.5) x 1 = 0.75.
  if (f < e1) {
    const float b = birthLevel.ScaledValue();
    return (f / e1 * (1 - b) + b) * v;
  }
  // A fade-out start at or past the end of the life has no fade-out to divide by.
  if (f > e2 && e2 < 1) {
    // With fade-out start 0.8, death level 0 and factor 2, f = 0.9 gives (0.1 / 0.2 x 1 + 0) x 2 =
    // 1.
    const float d = deathLevel.ScaledValue();
    return ((1 - f) / (1 - e2) * (1 - d) + d) * v;
  }
  return v;
}

void SevenScaledParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteLong(kVersion);
  SaveParam(archive, fadeInStart);
  SaveParam(archive, fadeInEnd);
  SaveParam(archive, fadeOutStart);
  SaveParam(archive, fadeOutEnd);
  SaveParam(archive, birthLevel);
  SaveParam(archive, deathLevel);
  SaveParam(archive, factor);
}

void ModeTwoScaledParams::Load(DS_IOF_Archive& archive) {
  LoadParam(archive, amplitude);
  LoadParam(archive, frequency);
  ReadLongValue(archive, mode.Value());
}

void ModeTwoScaledParams::Save(DS_IOF_Archive& archive) const {
  SaveParam(archive, amplitude);
  SaveParam(archive, frequency);
  // Written with the long operation, to match ReadLongValue in Load.
  archive->WriteLong(mode.Value());
}
