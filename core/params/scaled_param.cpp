/*
 * Stores a jitter pair as two unsigned values and steps a clock scaled by the speed factor.
 */
#include "core/params/scaled_param.h"

#include "core/params/param_archive.h"

void QXI_JitterParam::Load(DS_IOF_Archive& archive) {
  LoadParam(archive, *this);
  NotifyChanged(nullptr);
  LoadParam(archive, percent);
  percent.NotifyChanged(nullptr);
}

void QXI_JitterParam::Save(DS_IOF_Archive& archive) const {
  archive->WriteUInt(Value());
  archive->WriteUInt(percent.Value());
}

float MediaSpeedParam::Advance(float time) {
  if (lastTime > time) lastTime = time;
  step = time - lastTime;
  lastTime = time;
  // A 0.5 s gap with factor 2 is first capped to 0.2 and then becomes a 0.4 s step.
  if (step > 0.2f) step = 0.2f;
  step = ScaledValue() * step;
  clockTime += step;
  return time;
}
