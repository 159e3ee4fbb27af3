/*
 * Stores the installed undo recorder, starting null, and forwards reported changes to it.
 */
#include "core/params/undo.h"

UndoRecorder* UndoRecorder::installed_ = nullptr;

void UndoCtrl::ReportChange(MediaControl* source) {
  UndoRecorder* recorder = UndoRecorder::Installed();
  if (source && !source->SuppressesUndo() && recorder) recorder->RecordChange(this, source);
}
