/*
 * Reads and writes the track, perspective, timing, swarm and flow blocks. Scaled values load with
 * change notice, while switches and modes go straight into their values without notice. Each Save
 * writes the version its Load expects.
 */
#include "particles_nodes/params/physics_blocks.h"

#include "core/params/param_archive.h"
#include "particles_nodes/params/block_io.h"

void TrackMotionParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  LoadParam(archive, speed);
  LoadDirect(archive, pingPong);
  LoadDirect(archive, easing);
  LoadDirect(archive, orientation);
}

void TrackMotionParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  SaveParam(archive, speed);
  archive->WriteInt(pingPong.Value());
  archive->WriteInt(easing.Value());
  archive->WriteInt(orientation.Value());
}

void TrackPerspectiveParams::Load(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);
  LoadParam(archive, depth);
  // The reverse switch is stored from version 2 on; older blocks keep the current value. The track
  // motion block follows inside the same block, so Load and Save must keep this order.
  if (version >= 2) LoadDirect(archive, reverse);
  TrackMotionParams::Load(archive);
}

void TrackPerspectiveParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(2);
  SaveParam(archive, depth);
  archive->WriteInt(reverse.Value());
  TrackMotionParams::Save(archive);
}

void TrackTimingParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  // Each pause gets an explicit change notice right after its load, before the hide switches are
  // read.
  for (TimeParam* pause : {&startPause, &endPause}) {
    LoadParam(archive, *pause);
    pause->NotifyChanged(nullptr);
  }
  // The hide switches are set directly, with no change notice.
  LoadDirect(archive, hideAtStart);
  LoadDirect(archive, hideAtEnd);
}

void TrackTimingParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  SaveParam(archive, startPause);
  SaveParam(archive, endPause);
  archive->WriteInt(hideAtStart.Value());
  archive->WriteInt(hideAtEnd.Value());
}

void SwarmParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  LoadParam(archive, speed);
  LoadParam(archive, verticalFactor);
  LoadParam(archive, changeFrequency);
  LoadParam(archive, turnTime);
}

void SwarmParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  SaveParam(archive, speed);
  SaveParam(archive, verticalFactor);
  SaveParam(archive, changeFrequency);
  SaveParam(archive, turnTime);
}

// The flow speed's base starts at a stored 100.
FlowParams::FlowParams() { speed.base.Set(100); }

void FlowParams::Load(DS_IOF_Archive& archive) {
  SkipBlockVersion(archive);
  speed.Load(archive);
  LoadParam(archive, direction);
  LoadParam(archive, sway);
}

void FlowParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  speed.Save(archive);
  SaveParam(archive, direction);
  SaveParam(archive, sway);
}
