/*
 * Saves the walked path before the base system's data and loads it back in the same order. On
 * attach it lays a default two-point line across the middle of the image, unless the object keeps
 * its placement or there is no scene context.
 */
#include "particles_classic/single/particle_path_ctrl.h"

#include "player/render/scene_context.h"

bool QXI_ParticlePathCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ParticlePathCtrl", kVersion);
  path.Save(archive);
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_ParticlePathCtrl::Load(DS_IOF_Archive& archive, int version) {
  path.Load(archive);
  // Reads the path first, matching the order that Save writes.
  LoadBasePart(archive);
}

void QXI_ParticlePathCtrl::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  const SceneContext* context = SceneContext::Current();
  if (keepId || !context) return;
  const float w = context->ImageWidth();
  const float h = context->ImageHeight();
  // Replaces any stored points: on a 900 x 600 image the line runs from (300, 300) to (600, 300).
  path.PointVector().clear();
  path.PointVector().push_back(DS_SafePtr<DX_SmartPnt>::Create(D3DXVECTOR3(w / 3, h / 2, 0)));
  path.PointVector().push_back(DS_SafePtr<DX_SmartPnt>::Create(D3DXVECTOR3(2 * w / 3, h / 2, 0)));
  path.Rebuild();
  // The walk restarts so it does not carry a position from the old points.
  ResetWalk();
}
