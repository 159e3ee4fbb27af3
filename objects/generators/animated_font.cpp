/*
 * Saves, loads and plays a line of letters drawn from images. Save first hands the glyph images to
 * the current document, then writes the text, the parameters, the character table and the glyph
 * links ahead of the static base block, and Load reads them back in the same order. Binding loads
 * each glyph's textures through the document, resets one frame cursor per glyph and writes the
 * letters. Advance only moves the frame cursors, and Draw issues one quad per letter with that
 * glyph's current frame bound.
 */
#include "objects/generators/animated_font.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "objects/generators/particles_obj.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/device.h"

namespace {

// A character and a key of at least an empty name and its id.
constexpr uint64_t kMinGlyphEntryBytes = 2 + 1 + 8;

}  // namespace

bool DS_AnimatedFont::Save(DS_IOF_Archive& archive) {
  // The glyphs' bytes go with the project, as the generator's own images do.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    for (const DS_ImageFileLink& glyph : glyphImages) document->StoreImageLink(glyph);
  archive.WriteBlockHead(L"DS_AnimatedFont", kVersion);
  archive->WriteWString(text);
  SaveParam(archive, frameSpeed);
  SaveParam(archive, scale);
  for (const auto& value : layout) SaveParam(archive, value);
  archive->WriteInt(layoutFlag.Value());
  // Each entry is a 2-byte character followed by its file-link key.
  archive->WriteUInt(static_cast<unsigned int>(glyphTable.size()));
  for (const auto& [character, key] : glyphTable) {
    archive->WriteShort(static_cast<short>(character));
    WriteFileLinkKey(archive, key);
  }
  WriteImageLinks(archive, glyphImages);
  return DS_StaticGenerator::Save(archive);
}

void DS_AnimatedFont::Load(DS_IOF_Archive& archive, int) {
  archive->ReadWString(text);
  LoadParam(archive, frameSpeed);
  LoadParam(archive, scale);
  for (auto& value : layout) LoadParam(archive, value);
  LoadParam(archive, layoutFlag);
  unsigned int count = 0;
  archive->ReadUInt(count);
  // Each entry is at least kMinGlyphEntryBytes long. An entry is kept only if the stream has not
  // ended by the time it is read, so a cut-off last entry is dropped. A repeated character keeps
  // the last key read.
  ReadCounted(archive.Stream(), count, kMinGlyphEntryBytes, [&](int64_t) {
    short character = 0;
    FileLinkKey key;
    archive->ReadShort(character);
    ReadFileLinkKey(archive, key);
    if (!archive.Stream().Ended()) glyphTable[static_cast<uint16_t>(character)] = key;
  });
  ReadImageLinks(archive, glyphImages);
  DS_StaticGenerator::Load(archive, archive.ReadParentVersion());
}

// For example, 12 particles and 9 loaded glyphs give 9 letters.
uint32_t DS_AnimatedFont::LetterCount() const {
  const size_t n = std::min(mainParticles.size(), glyphTextures.size());
  return static_cast<uint32_t>(std::min<size_t>(n, kMaxObjectSprites));
}

void DS_AnimatedFont::BindRenderObject(DS_ParticlesObj& object) {
  DS_StaticGenerator::BindRenderObject(object);
  object.SetLayerCount(1);
  // The textures are rebuilt at every binding. With no current document none are loaded, so
  // LetterCount is 0 and nothing is drawn.
  glyphTextures.clear();
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    for (const DS_ImageFileLink& link : glyphImages)
      glyphTextures.push_back(document->LoadModuleTextures(link));
  // There is one cursor per texture, so the indices line up with glyphTextures.
  glyphFrames.assign(glyphTextures.size(), FrameCursor());
  WriteLetters(object);
}

void DS_AnimatedFont::WriteLetters(DS_ParticlesObj& object) {
  // Nothing is written before a layer exists.
  if (object.LayerCount() == 0) return;
  const uint32_t n = LetterCount();
  object.SetLayerSize(0, n);
  if (n > 0 && object.LockLayer(0)) {
    for (uint32_t i = 0; i < n; ++i) {
      const D3DXVECTOR3& at = mainParticles[i].position;
      SpriteQuad quad;
      MakeCornerSpriteQuad(quad, at.x, at.y, at.z, static_cast<float>(glyphTextures[i].width),
                           static_cast<float>(glyphTextures[i].height));
      object.SetSprite(0, i, quad);
    }
    object.UnlockLayer(0);
  }
  // The matrix moves the origin to zero, scales, then moves it back. With origin (100, 50, 0) and
  // s = 2, the point (110, 50) becomes (10, 0), then (20, 0), then (120, 50).
  const D3DXVECTOR3 o = origin.Value();
  const float s = scale.ScaledValue();
  D3DXMATRIX to, by, back;
  D3DXMatrixTranslation(&to, -o.x, -o.y, -o.z);
  D3DXMatrixScaling(&by, s, s, s);
  D3DXMatrixTranslation(&back, o.x, o.y, o.z);
  object.Layer(0).mesh.world = to * by * back;
}

void DS_AnimatedFont::Advance(float time, DS_ParticlesObj&) {
  frameClock.Advance(time, frameSpeed.ScaledValue());
  // The cursors step against the clock's total local time, using each glyph's frame delays.
  for (size_t i = 0; i < glyphFrames.size(); ++i)
    glyphFrames[i].StepForward(glyphTextures[i].delays, frameClock.localTime);
}

void DS_AnimatedFont::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  if (object.LayerCount() == 0) return;
  const SpriteLayer& layer = object.Layer(0);
  IDirect3DDevice9* device = CurrentDevice();
  // The loop is bounded by both the layer's count and the loaded glyphs. Letter i uses the indices
  // from 6 × i, two triangles, and a frame index out of range binds no texture.
  for (uint32_t i = 0; i < layer.count && i < glyphTextures.size(); ++i) {
    const auto& frames = glyphTextures[i].textures;
    const uint32_t frame = glyphFrames[i].index;
    if (device) device->SetTexture(0, frame < frames.size() ? frames[frame].Get() : nullptr);
    renderer.DrawIndexedPCTRange(layer.mesh, effect.Get(), 6 * i, 2);
  }
}
