/*
 * Loads and saves the force block. Save always writes version 2, so only blocks stored before that
 * version take the fixed drag mode 3.
 */
#include "particles_nodes/params/force_params.h"

#include "core/params/param_archive.h"
#include "particles_nodes/params/block_io.h"

void ForceParams::Load(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);
  if (version >= 2) {
    LoadDirect(archive, DragMode);
  } else {
    DragMode.Value() = 3;
  }
  LoadDirect(archive, GravityMode);
  LoadParam(archive, Gravity);
  LoadParam(archive, Drag);
}

void ForceParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(2);
  archive->WriteInt(DragMode.Value());
  archive->WriteInt(GravityMode.Value());
  SaveParam(archive, Gravity);
  SaveParam(archive, Drag);
}
