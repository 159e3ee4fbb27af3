/*
 * Keeps an image link's undo history in step with its key: change notices update the mirror, undo
 * and redo hand the mirrored key back, and assignment re-primes the mirror without telling
 * controls.
 */
#include "core/links/image_file_link.h"

DS_ImageFileLink::UndoImage::UndoImage(DS_ImageFileLink* link) : link_(link) {
  link->AddControl(this);
  OnParamChanged(nullptr);
}

void DS_ImageFileLink::UndoImage::OnParamChanged(MediaControl* source) {
  if (!link_ || link_->Value() == history_.Mirror()) return;
  // Reported before the mirror is overwritten, so the history still holds the old key while
  // ReportChange runs.
  ReportChange(source);
  history_.Mirror() = link_->Value();
}

void DS_ImageFileLink::UndoImage::Undo() {
  history_.StepBack();
  Reassert();
}

void DS_ImageFileLink::UndoImage::Redo() {
  history_.StepForward();
  Reassert();
}

void DS_ImageFileLink::UndoImage::Reassert() {
  if (!link_) return;
  link_->Value() = history_.Mirror();
  link_->NotifyChanged(this);
}

DS_ImageFileLink& DS_ImageFileLink::operator=(const DS_ImageFileLink& other) {
  Value() = other.Value();
  undo_.OnParamChanged(nullptr);
  return *this;
}

bool ImageLinkListsDiffer(const std::vector<DS_ImageFileLink>& a, const std::vector<DS_ImageFileLink>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Value() != b[i].Value()) return true;
  }
  return false;
}

DS_ImageFileLink MakeGuidNamedImageLink() { return DS_ImageFileLink(MakeGuidNamedLinkKey()); }
