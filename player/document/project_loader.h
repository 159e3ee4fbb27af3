#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "core/archive/archive.h"
#include "player/document/doc_res_manager.h"
#include "player/slides/slide_show.h"

// What a loader raises for a project it refuses (a refused extension or signature). A file
// that cannot be opened, or a resource that is missing, raises the bare code below instead.
struct DS_Error {
  std::wstring message;
};
constexpr unsigned int kProjectNotFound = 0x8200000B;

// Reads a project file into a show that owns the document's resource manager. While the
// project is read no manager is current; afterwards the new one is. A manager that another
// show owns is never deleted here: it goes with its show.
std::unique_ptr<DS_SlideShow_Light> LoadProjectFile(const qxi_string& path);
// The same from resource type "DDS" `id` of `module` (the program's own when null). The
// embedded project is trusted to be one: its signature is not checked.
std::unique_ptr<DS_SlideShow_Light> LoadProjectResource(unsigned int id, HMODULE module = nullptr);

// The tagged show and manager of a project (the tags are not checked).
std::unique_ptr<DS_SlideShow_Light> ReadSlideShow(DS_IOF_Archive& archive);
std::unique_ptr<DS_DocResManager> ReadDocResManager(DS_IOF_Archive& archive);
