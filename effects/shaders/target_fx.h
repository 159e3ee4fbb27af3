#pragma once
#include "effects/base/fx_constructor.h"
#include "player/textures/ping_pong_target.h"

// An effect that draws into a pair of targets of its own at the largest multiple of the
// back buffer that can be made. A device reset releases them without restoring them, so
// they are made again when next needed.
class DS_TargetFX : public DS_FX_Constructor {
 public:
  DS_TargetFX() = default;
  // A copy makes its own targets; it shares none with the original.
  DS_TargetFX(const DS_TargetFX& other) : DS_FX_Constructor(other) {}

  void RestoreDeviceObjects() override { MakeTarget(); }
  void ReleaseDeviceObjects() override { target.Release(); }
  // The base's, then the targets.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;

  const PingPongTarget& Target() const { return target; }

 protected:
  // Makes the targets when there are none; false when none can be made.
  bool HasTarget() { return target.Current() || MakeTarget(); }

  PingPongTarget target;

 private:
  bool MakeTarget();
};
