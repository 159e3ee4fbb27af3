#pragma once
#include "core/archive/archive.h"
#include "core/params/angle_params.h"
#include "core/params/colour_records.h"
#include "core/params/safe_ptr.h"
#include "particles_nodes/params/motion_blocks.h"

// Readers of the parameters an effect shares with its per-particle copies. Each makes a
// default object when the pointer holds none, then reads into the object held, so every
// holder keeps seeing the same parameter. An object made here has its class's plain
// scales, not the ones an owner's constructor would give it.

void ReadSharedModeScaledParams(DS_IOF_Archive& archive, DS_SafePtr<ModeScaledParams>& param);
// Base, then spread, with change notice.
void ReadSharedSpreadParam(DS_IOF_Archive& archive, DS_SafePtr<SpreadFloatParam>& param);
void ReadSharedAngleSpreadParam(DS_IOF_Archive& archive, DS_SafePtr<AngleSpreadParam>& param);
// The integer straight into the value, without notice.
void ReadSharedModeParam(DS_IOF_Archive& archive, DS_SafePtr<MediaParamT<int>>& param);
void ReadSharedIntParam(DS_IOF_Archive& archive, DS_SafePtr<MediaParamTB<int>>& param);
// The stored value with change notice.
void ReadSharedScaledParam(DS_IOF_Archive& archive, DS_SafePtr<UINTSclaleTo<float>>& param);
void ReadSharedAngleParam(DS_IOF_Archive& archive, DS_SafePtr<QXI_SmartAngle>& param);
void ReadSharedColorSource(DS_IOF_Archive& archive, DS_SafePtr<ColorSource>& param);
