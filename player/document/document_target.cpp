#include "player/document/document_target.h"

#include <objbase.h>

#include "player/document/doc_res_manager.h"

DocumentTarget::DocumentTarget() { CoCreateGuid(&key_); }

DocumentTarget::DocumentTarget(const DocumentTarget&) : DocumentTarget() {}

DocumentTarget::~DocumentTarget() {
  // A document other than the one that made it holds nothing under this key.
  if (target_)
    if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
      document->ReleaseTextureCopy(key_);
}

PingPongTarget* DocumentTarget::Make(UINT width, UINT height) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  target_ = document ? document->GetTextureCopy(key_) : nullptr;
  if (target_) target_->Create(width, height);
  return target_;
}
