#include "player/document/project_loader.h"

#include "core/archive/resource_buffer.h"
#include "core/registry/thread_slots.h"
#include "core/text/file_names.h"

namespace {

const wchar_t kSignature[] = L"KTR v 5.0.0";
const wchar_t kNotSupported[] = L"Cannot open file: Format is not supported.";
const wchar_t kOutdated[] =
    L"Cannot open file: Outdated file format.\nPlease resave the project file with Lumaquill 3.4.21";

// Reads the show and its manager after the head. No manager is current while the objects
// are read; the new one becomes current once the whole project is in.
std::unique_ptr<DS_SlideShow_Light> ReadProjectBody(DS_IOF_Archive& archive) {
  CurrentDocResourcesSlot().Set(nullptr);
  std::unique_ptr<DS_SlideShow_Light> show = ReadSlideShow(archive);
  show->resources = ReadDocResManager(archive);
  DS_DocResManager::MakeCurrent(show->resources.get());
  return show;
}

}  // namespace

std::unique_ptr<DS_SlideShow_Light> ReadSlideShow(DS_IOF_Archive& archive) {
  const int version = archive.ReadParentVersion();
  auto show = std::make_unique<DS_SlideShow_Light>();
  show->Load(archive, version);
  return show;
}

std::unique_ptr<DS_DocResManager> ReadDocResManager(DS_IOF_Archive& archive) {
  const int version = archive.ReadParentVersion();
  auto manager = std::make_unique<DS_DocResManager>();
  manager->Load(archive, version);
  return manager;
}

std::unique_ptr<DS_SlideShow_Light> LoadProjectFile(const qxi_string& path) {
  ResourceBuffer buffer;
  buffer.OpenFile(path);
  if (!buffer.IsFileOpen()) throw kProjectNotFound;
  DS_IOF_Archive archive(std::make_unique<ResourceStream>(&buffer));
  if (GetPathExtension(path) == L".zvt") {
    buffer.Close();
    throw DS_Error{kNotSupported};
  }
  qxi_string signature;
  archive->ReadWString(signature);
  if (signature != kSignature) throw DS_Error{kOutdated};
  int formatVersion = 0;
  archive->ReadInt(formatVersion);
  std::unique_ptr<DS_SlideShow_Light> show = ReadProjectBody(archive);
  buffer.Close();
  return show;
}

std::unique_ptr<DS_SlideShow_Light> LoadProjectResource(unsigned int id, HMODULE module) {
  HMODULE own = GetModuleHandleW(nullptr);
  if (!module) module = own;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"DDS");
  const DWORD size = found ? SizeofResource(module, found) : 0;
  HGLOBAL loaded = size ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) throw kProjectNotFound;
  ResourceBuffer buffer;
  // The program's own module stays mapped as long as the process, so the document's records
  // refer to its bytes in place; another module may go while the document lives.
  buffer.SetMemory(bytes, size, module == own ? ResourceBuffer::PinnedBlock(bytes) : nullptr);
  DS_IOF_Archive archive(std::make_unique<ResourceStream>(&buffer));
  qxi_string signature;
  archive->ReadWString(signature);
  int formatVersion = 0;
  archive->ReadInt(formatVersion);
  return ReadProjectBody(archive);
}
