/*
 * Writes a link's key into the archive. When there is a current document, it also files the link
 * with it, images as image links and other resources as file links.
 */
#include "objects/link_writing.h"

#include "core/links/file_link_key.h"
#include "player/document/doc_res_manager.h"

void WriteImageLink(DS_IOF_Archive& archive, const DS_FileLink3& link) {
  WriteFileLinkKey(archive, link.Value());
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->StoreImageLink(link);
}

void WriteResourceLink(DS_IOF_Archive& archive, const DS_FileLink3& link) {
  WriteFileLinkKey(archive, link.Value());
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->StoreFileLink(link);
}
