#pragma once
#include <guiddef.h>

#include <cstdint>
#include <vector>

#include "core/links/file_link.h"
#include "core/links/named_file_link_data.h"
#include "core/params/safe_ptr.h"
#include "player/document/doc_res_manager.h"
#include "player/scene/render_object.h"
#include "player/slides/slide_show.h"
#include "support/gfx/dds_image.h"

// What the demo's slides share to store their pictures and effects with the project, each
// under a fixed key so that the bytes do not depend on the run.

// The fixed id of demo object `object` on `slide`.
GUID DemoId(uint16_t object, int slide);

// A width x height image whose pixel at (dx, dy), each from -1 to 1 across it at the
// pixels' centres, is `argb`.
template <class Argb>
std::vector<uint8_t> ImageBytes(uint32_t width, uint32_t height, Argb argb) {
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      pixels.push_back(argb((x + 0.5f) / width * 2 - 1, (y + 0.5f) / height * 2 - 1));
  return MakeDdsImage(width, height, pixels);
}

// An alpha in 0..1 as the top byte of a colour.
uint32_t AlphaBits(float a);

// An image stored with the project under `key`, not the process's running number.
DS_ImageFileLink StoreImage(DS_DocResManager& document, const FileLinkKey& key,
                            const std::vector<uint8_t>& bytes);

// An image filed as stored frames, as particle images are: the document files them from
// the image's file when it makes its texture set; the file is written beside the generator
// under a fixed relative name and removed once filed.
DS_NamedFileLinkData FiledImage(DS_DocResManager& document, const wchar_t* name,
                                const std::vector<uint8_t>& bytes);

// The library effect `name`, filed once under the resource module's name and id that its
// objects link to.
DS_HLSLEffectFile FiledEffect(DS_DocResManager& document, const char* name, const FileLinkKey& key);

// A project file of `show` and `document`: the signature, the format version, then both
// saved.
std::vector<uint8_t> ProjectFileBytes(DS_SlideShow_Light& show, DS_DocResManager& document);

// The demo's slides about texts: a slide of texts with a burst and a bolt, and one of a
// sprite text and a text picture.
std::vector<DS_SafePtr<QXI_RenderObj>> TextsAndBursts(DS_DocResManager& document, int slide);
std::vector<DS_SafePtr<QXI_RenderObj>> TextPictures(DS_DocResManager& document, int slide);
