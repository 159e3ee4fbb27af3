#include "core/params/undo.h"

UndoRecorder* UndoRecorder::installed_ = nullptr;
