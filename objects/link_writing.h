#pragma once
#include "core/archive/archive.h"
#include "core/links/file_link.h"

// A link's key, and the resource it names filed with the current document for its save.
void WriteImageLink(DS_IOF_Archive& archive, const DS_FileLink3& link);
void WriteResourceLink(DS_IOF_Archive& archive, const DS_FileLink3& link);
