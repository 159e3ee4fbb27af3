/*
 * Gives each losable object a fresh GUID name and files it in, or takes it out of, the current
 * document's registry.
 */
#include "player/render/losable_obj.h"

#include "core/links/file_link_key.h"
#include "player/document/doc_res_manager.h"

QXI_LosableObj::QXI_LosableObj() : name_(MakeGuidNamedLinkKey().name) { EnsureRegistered(); }

QXI_LosableObj::QXI_LosableObj(const QXI_LosableObj&) : QXI_LosableObj() {}

QXI_LosableObj::~QXI_LosableObj() {
  // Filing null under the same name leaves the registry without a pointer to this object.
  if (document_) document_->RegisterLosable(ResourceKey(name_, 0), nullptr);
}

void QXI_LosableObj::EnsureRegistered() {
  if (document_) return;
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->RegisterLosable(ResourceKey(name_, 0), this);
}
