/*
 * Draws a rain of glyph quads over or under the slide's picture. RestoreDeviceObjects looks up the
 * glyph strip, copies clamped parameters into the settings, builds a MatrixRain for the scene's
 * size and sizes the vertex batches to fit it, and Activate and RefreshImage rebuild these. Each
 * frame ClearAndDrawQuad advances the rain into quads_ and copies them into the batches. It then
 * clears the target or draws the picture, and drawOver chooses whether the glyphs are drawn there
 * or in Render.
 */
#include "effects/lights/matrix_code_light.h"

#include <algorithm>
#include <cmath>

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "effects/lights/light_helpers.h"
#include "player/document/doc_res_manager.h"
#include "player/document/scene_frame.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"

// ---- the stored form ----------------------------------------------------------------------

bool DS_MatrixCodeLight::Save(DS_IOF_Archive& archive) {
  // Load reads these fields in this same order, taking the glyph link only from version 2 on and
  // drawOver only from version 3 on.
  archive.WriteBlockHead(L"DS_MatrixCodeLight", kVersion);
  for (const auto* param : {&cellSize, &density, &changingCells}) archive->WriteUInt(param->Value());
  for (const auto* param : {&randomGlow, &pictureBrightness, &columnMode}) archive->WriteInt(param->Value());
  archive->WriteInt(static_cast<int>(normalColour.Value()));
  archive->WriteInt(static_cast<int>(highlightColour.Value()));
  archive->WriteUInt(opacity.Value());
  WriteFileLinkKey(archive, glyphImage.Value());
  // The link is also entered with the current document, when there is one.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreImageLink(glyphImage);
  archive->WriteInt(drawOver.Value());
  return DS_2D_Light::Save(archive);
}

void DS_MatrixCodeLight::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, cellSize);
  LoadParam(archive, density);
  LoadParam(archive, changingCells);
  LoadParam(archive, randomGlow);
  LoadParam(archive, pictureBrightness);
  LoadParam(archive, columnMode);
  LoadParam(archive, normalColour);
  LoadParam(archive, highlightColour);
  LoadParam(archive, opacity);
  // Older archives do not hold these fields, so the members keep the values they had.
  if (version >= 2) ReadImageFileLink(archive, glyphImage);
  if (version >= 3) LoadParam(archive, drawOver);
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

// ---- the rain -------------------------------------------------------------------------------

void DS_MatrixCodeLight::RebuildState() {
  const SceneContext* context = SceneContext::Current();
  const int width = context ? AreaSize(context->SceneWidth()) : 0;
  const int height = context ? AreaSize(context->SceneHeight()) : 0;
  rain_ = std::make_unique<MatrixRain>(settings, width, height);
  // No quads from the old rain are kept, and full_ starts false for the new rain's first Feed.
  quads_.clear();
  quads_.reserve(static_cast<size_t>(rain_->grid().Cells()));
  full_ = false;
}

void DS_MatrixCodeLight::ResizeBatches(int64_t cells) {
  cells = std::clamp<int64_t>(cells, 0, MatrixRain::kMaxCells);
  // This makes one batch more than the whole batches of cells: 0 cells give 1 batch, and 2 x
  // kQuadsPerBatch cells give 3.
  const size_t count = static_cast<size_t>(cells / kQuadsPerBatch + 1);
  batches_.resize(count);
  // batchQuads_ records how many quads each batch actually holds; BatchCapacity and WriteBatches
  // read it.
  batchQuads_.assign(count, 0);
  // Every batch is whole, so the batches always hold more than the grid's cells: the full
  // flag then fires only when a batch could not be made.
  for (size_t i = 0; i < count; ++i) batchQuads_[i] = batches_[i].AllocateQuads(kQuadsPerBatch);
}

UINT DS_MatrixCodeLight::BatchCapacity() const {
  UINT total = 0;
  for (UINT quads : batchQuads_) total += quads;
  return total;
}

void DS_MatrixCodeLight::RebuildLuminance() {
  luminance_.clear();
  // Other brightness modes leave luminance_ empty, and the glyph paint then receives a null
  // pointer.
  if (pictureBrightness.Value() != 1) return;
  luminance_.assign(256 * 256, 1.0f);
  // A failed read empties the buffer again, so the paint gets no brightness map.
  if (!ReadLuminance(imageQuad.image.texture.Get(), luminance_.data())) luminance_.clear();
}

// ---- device objects -------------------------------------------------------------------------

void DS_MatrixCodeLight::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  glyphTexture_ = nullptr;
  settings.glyphCount = 0;
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    const LoadedImage& loaded = document->GetImageTextures(glyphImage);
    if (!loaded.textures.empty()) glyphTexture_ = loaded.textures.front();
  }
  // A strip 16 wide and 160 high gives 160 / 16 + 2 = 12 glyphs, capped at kMaxGlyphs.
  D3DSURFACE_DESC desc{};
  // A missing strip or one 0 wide has no glyphs: the rain then feeds nothing.
  if (glyphTexture_ && SUCCEEDED(glyphTexture_->GetLevelDesc(0, &desc)) && desc.Width > 0)
    settings.glyphCount =
        static_cast<int>(std::min<UINT>(desc.Height / desc.Width + 2, MatrixRain::kMaxGlyphs));
  // At least 1 so the cell size is never 0, and at most 2^30 so it fits in an int.
  settings.cellSize = static_cast<int>(std::clamp<unsigned int>(cellSize.Value(), 1, 1u << 30));
  RebuildState();
  settings.density = static_cast<int>(std::clamp<unsigned int>(density.Value(), 1, 100));
  RebuildState();
  settings.changingCells = static_cast<int>(std::min<unsigned int>(changingCells.Value(), 1u << 30));
  RebuildState();
  settings.randomGlow = randomGlow.Value() != 0 ? 1 : 0;
  RebuildState();
  settings.columnMode = columnMode.Value();
  RebuildState();
  ResizeBatches(rain_->grid().Cells());
  RebuildLuminance();
}

void DS_MatrixCodeLight::SetRenderStates() {
  DS_2D_Light::SetRenderStates();
  if (IDirect3DDevice9* d = CurrentDevice()) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
}

void DS_MatrixCodeLight::Activate(int viewMode) {
  DS_2D_Light::Activate(viewMode);
  RebuildState();
  ResizeBatches(rain_->grid().Cells());
}

void DS_MatrixCodeLight::RefreshImage() {
  DS_2D_Light::RefreshImage();
  RebuildLuminance();
  RebuildState();
  const SceneFrame& frame = GetCurrentSceneFrame();
  // Here the batches are sized from the current scene frame fitted with the cell size, not from
  // the rain's grid.
  ResizeBatches(MatrixRain::FitGrid(settings.cellSize, frame.width, frame.height).Cells());
}

void DS_MatrixCodeLight::DrawOverlay(const ScreenQuad& quad) {
  DS_2D_Light::DrawOverlay(quad);
  // Stage 0's alpha goes back to modulate after the parent's overlay draw, as SetRenderStates set
  // it.
  if (IDirect3DDevice9* d = CurrentDevice()) d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// ---- the frame ------------------------------------------------------------------------------

void DS_MatrixCodeLight::WriteBatches() {
  const MatrixRain::Grid& grid = rain_->grid();
  const GlyphPaint paint{static_cast<float>(grid.cellSize),
                         settings.glyphCount,
                         grid.width,
                         grid.height,
                         ColorRefToRgb(normalColour.Value()),
                         ColorRefToRgb(highlightColour.Value()),
                         opacity.ScaledValue(),
                         luminance_.empty() ? nullptr : luminance_.data()};
  // next is the first quad not yet written. With two batches of K quads each and 1.5 K quads in
  // all, the first batch takes K and the second takes 0.5 K.
  size_t next = 0;
  for (size_t i = 0; i < batches_.size(); ++i) {
    // Quads past what the batches hold are dropped.
    const UINT count = static_cast<UINT>(std::min<size_t>(batchQuads_[i], quads_.size() - next));
    const bool written = count > 0 && batches_[i].WriteVertexData(4 * count, [&](DX_V::PCT* out) {
      WriteGlyphQuads(out, quads_.data() + next, count, paint);
    });
    // Each quad is two triangles. A batch given nothing, or whose write failed, draws no
    // primitives.
    batches_[i].SetIndexedPrimitiveCount(written ? 2 * count : 0);
    next += count;
  }
}

void DS_MatrixCodeLight::ClearAndDrawQuad() {
  DS_2D_Light::Advance(lastTime_);
  quads_.clear();
  if (rain_) {
    // Feed sees the full_ of the previous frame; full_ is then reset by comparing this frame's
    // quads against the batches' capacity.
    rain_->Feed(full_);
    rain_->Reseed();
    rain_->Advance(quads_);
    full_ = quads_.size() >= BatchCapacity();
    WriteBatches();
  }
  // Brightness 1 clears the target to transparent black, brightness 0 draws the picture as the
  // parent does, and any other value draws neither.
  if (pictureBrightness.Value() == 1) {
    if (IDirect3DDevice9* d = CurrentDevice()) d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  } else if (pictureBrightness.Value() == 0) {
    DS_2D_Light::ClearAndDrawQuad();
  }
  // With drawOver 0 the glyphs are drawn here, after the background; with 1 Render draws them.
  if (drawOver.Value() == 0) DrawGlyphs();
}

void DS_MatrixCodeLight::DrawGlyphs() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d || !rain_) return;
  d->SetTexture(0, glyphTexture_.Get());
  // Culling is off so the quads draw whatever their winding.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The range draw sets alpha blending and modulation, the scene's transforms and the
  // batch's world.
  for (const DS_IndexedMesh<DX_V::PCT>& batch : batches_)
    DrawIndexedPCTRange(batch, nullptr, 0, batch.IndexedPrimitiveCount());
  // Blending is switched off after the batches, since the range draw turns it on.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_MatrixCodeLight::Render() {
  if (drawOver.Value() == 1) DrawGlyphs();
  DS_2D_Light::Render();
}
