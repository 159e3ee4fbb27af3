/*
 * Builds what the demo's slides store with a project, each under a fixed key so the saved bytes
 * are the same on every run, and turns a show and its document into project-file bytes. StoreImage
 * and FiledEffect add bytes to the document's stored-resource list for a key. FiledImage instead
 * writes a temporary file and lets the document make its texture set from it before deleting the
 * file. ProjectFileBytes writes a header, then saves the show before the document.
 */
#include "demo/demo_support.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "support/archive_writer.h"
#include "support/gfx/effect_library.h"
#include "support/writing_stream.h"

GUID DemoId(uint16_t object, int slide) {
  // The slide number is cut to 16 bits; for example DemoId(0x0010, 8) is {0x0DE30C41, 0x0010, 8,
  // {1..8}}.
  return {0x0DE30C41, object, static_cast<uint16_t>(slide), {1, 2, 3, 4, 5, 6, 7, 8}};
}

// Clamping first turns negative falloffs into 0 and cuts fractions down, so 0.5 gives 0x7F000000.
uint32_t AlphaBits(float a) { return static_cast<uint32_t>(std::fmin(1.0f, std::fmax(0.0f, a)) * 255) << 24; }

DS_ImageFileLink StoreImage(DS_DocResManager& document, const FileLinkKey& key,
                            const std::vector<uint8_t>& bytes) {
  StoredResource image(key.name);
  image.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document.GetStoredResources(ResourceKey(key)).push_back(image);
  return DS_ImageFileLink(key);
}

DS_NamedFileLinkData FiledImage(DS_DocResManager& document, const wchar_t* name,
                                const std::vector<uint8_t>& bytes) {
  // If the file cannot be opened, the document calls below still run.
  if (FILE* file = _wfopen(name, L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  // A fixed id: a path's own link would carry the file's modification time.
  const DS_ImageFileLink link{FileLinkKey{name, 1}};
  // Making the texture set reads the file, so this must come before the file is removed.
  document.GetTextureSet(link, 1);
  document.StoreImageLink(link);
  _wremove(name);
  return DS_NamedFileLinkData({link});
}

std::vector<uint8_t> ProjectFileBytes(DS_SlideShow_Light& show, DS_DocResManager& document) {
  ArchiveWriter out;
  out.WString(L"KTR v 5.0.0").Int(5);
  DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
  show.Save(archive);
  document.Save(archive);
  return out.bytes();
}

DS_HLSLEffectFile FiledEffect(DS_DocResManager& document, const char* name, const FileLinkKey& key) {
  auto& list = document.GetStoredResources(ResourceKey(key));
  // Files only on the first call per key; later calls keep the first bytes whatever `name` is.
  if (list.empty()) {
    const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
    list.emplace_back(static_cast<uint32_t>(key.id), key.name);
    list.back().SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  return DS_HLSLEffectFile(key);
}
