/*
 * Saves and loads a slide's light (its image link and camera), keeps the view it draws in, and
 * holds the draw slots that the slide's render objects call for each kind of mesh. Pushing a view
 * state redirects drawing to an off-screen image-space rectangle, and popping it restores the
 * saved state; the four stacks grow and shrink together. Each draw slot first sets the view,
 * projection and world transforms from the current SceneContext, then sets Direct3D 9 states and
 * draws through an effect's passes or fixed-function stages. The device comes from
 * CurrentDevice(), and the document from DS_DocResManager::MakeCurrent(nullptr); a null from
 * either makes most steps do nothing.
 */
#include "player/slides/light.h"

#include <algorithm>

#include "core/archive/archive.h"
#include "core/links/file_link_key.h"
#include "core/registry/registry.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device.h"
#include "player/render/quad_batches.h"
#include "player/render/scene_context.h"
#include "player/scene/render_object.h"
#include "player/textures/texture_helpers.h"

namespace {

// Binds the index buffer, the FVF of the vertex type, and stream 0 with a stride of sizeof(V);
// every indexed draw below calls it right before drawing, so the previous mesh's buffers are never
// used.
template <class V>
void BindIndexed(IDirect3DDevice9* device, const DS_IndexedMesh<V>& mesh) {
  device->SetIndices(mesh.IndexBuffer());
  device->SetFVF(V::kFVF);
  device->SetStreamSource(0, mesh.VertexBuffer(), 0, sizeof(V));
}

template <class V>
bool HasBuffers(const DS_IndexedMesh<V>& mesh) {
  return mesh.VertexBuffer() && mesh.IndexBuffer();
}

// At most the triangles the mesh can draw from `startIndex` on.
template <class V>
UINT ClampTriangles(const DS_IndexedMesh<V>& mesh, UINT startIndex, UINT triangles) {
  // Three indices make one triangle. With a capacity of 10 and startIndex 12, first is 4, so at
  // most 6 triangles are drawn (a request for 8 gives 6); startIndex 30 gives 0. The comparison
  // keeps the unsigned subtraction from wrapping.
  const UINT first = startIndex / 3;
  return first >= mesh.TriangleCapacity() ? 0 : std::min(triangles, mesh.TriangleCapacity() - first);
}

}  // namespace

DS_2D_Light::DS_2D_Light() { linkControls_.Bind(&DS_2D_Light::RefreshImage, &imageLink); }

DS_2D_Light::~DS_2D_Light() = default;

// Without a current scene context the mode is kFit.
int DS_2D_Light::CurrentMode() {
  const SceneContext* context = SceneContext::Current();
  return context ? context->ProjectionMode() : SceneContext::kFit;
}

// Block version 3 holds the image link key, then the camera block that Load reads only from
// version 3 on.
bool DS_2D_Light::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_2D_Light", 3);
  WriteFileLinkKey(archive, imageLink.Value());
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreImageLink(imageLink);
  return camera.Save(archive);
}

// Version 1 reads nothing and version 2 adds the image link. The camera is read into a local and
// assigned only after its Load returns, so an exception from it leaves camera unchanged.
void DS_2D_Light::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 2) ReadImageFileLink(archive, imageLink);
  if (version < 3) return;
  qxi_string tag;
  int cameraVersion = 0;
  archive->ReadWString(tag);
  archive->ReadInt(cameraVersion);
  // An archive that ended while the tag was read leaves the camera as it was.
  if (archive->Ended()) return;
  if (tag != L"DSM_Camera") {
    archive->End();  // an unknown block cannot be skipped
    return;
  }
  DSM_Camera read;
  read.Load(archive, cameraVersion);
  camera = read;
}

// ---- views --------------------------------------------------------------------------------

void DS_2D_Light::ApplyView(int viewMode, bool offScreen) {
  camera.ApplyView(viewRect, imageQuad.image, viewMode, offScreen);
}

// Every push must be matched by one PopViewState. The saved layer offset is the identity when no
// context is current, so the four stacks stay the same length. The view becomes a width x height
// rectangle in off-screen mode.
void DS_2D_Light::PushViewState(UINT width, UINT height, int viewMode) {
  offscreenStack_.push_back(offscreen);
  modeStack_.push_back(CurrentMode());
  rectStack_.push_back(viewRect);
  // What is drawn off-screen is image space: its parallax comes once, when it is composed.
  SceneContext* context = SceneContext::Current();
  D3DXMATRIX none;
  D3DXMatrixIdentity(&none);
  layerOffsetStack_.push_back(context ? context->LayerOffset() : none);
  if (context) context->SetLayerOffset(none);
  offscreen = true;
  viewRect = QuadCorners::Rect(static_cast<float>(width), static_cast<float>(height));
  ApplyView(viewMode, true);
}

// viewMode starts as the current mode and is replaced only by a saved one.
void DS_2D_Light::PopViewState() {
  // Stacks nothing pushed onto keep the state they have.
  int viewMode = CurrentMode();
  if (!offscreenStack_.empty()) {
    offscreen = offscreenStack_.back();
    offscreenStack_.pop_back();
  }
  if (!layerOffsetStack_.empty()) {
    if (SceneContext* context = SceneContext::Current()) context->SetLayerOffset(layerOffsetStack_.back());
    layerOffsetStack_.pop_back();
  }
  if (!modeStack_.empty()) {
    viewMode = modeStack_.back();
    modeStack_.pop_back();
  }
  if (!rectStack_.empty()) {
    viewRect = rectStack_.back();
    rectStack_.pop_back();
  }
  ApplyView(viewMode, offscreen);
}

// While off-screen, the pushed rectangle stays and `corners` is ignored. The size is truncated to
// whole pixels (x from 0 to 1279.6 gives 1279). A zero, negative or NaN size, or no document,
// leaves the document's frame untouched; otherwise the frame fits the image into w x h and scales
// it to the back buffer.
void DS_2D_Light::SetViewRect(const QuadCorners& corners) {
  if (!offscreen) viewRect = corners;
  ApplyView(CurrentMode(), offscreen);
  const QuadCorners::Corner* c = viewRect.corners;
  const float w = static_cast<float>(static_cast<int>(c[3].x - c[0].x));
  const float h = static_cast<float>(static_cast<int>(c[2].y - c[1].y));
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document || !(w > 0 && h > 0)) return;
  const ImageRef& image = imageQuad.image;
  SceneFrame& frame = document->Frame();
  frame.corners.SetFitted(static_cast<float>(image.width), static_cast<float>(image.height), w, h);
  frame.corners.ScaleToBackBuffer(w, h);
  frame.width = static_cast<int32_t>(image.width);
  frame.height = static_cast<int32_t>(image.height);
}

// SetViewRect applies the view again with CurrentMode(), which can differ from viewMode.
void DS_2D_Light::Activate(int viewMode) {
  mode = viewMode;
  ApplyView(viewMode, false);
  SetViewRect(viewRect);
}

bool DS_2D_Light::IsCameraEnabled() const { return camera.enabled.Value(); }

// Returns the previous setting; the camera is reset even when the value does not change.
bool DS_2D_Light::SetCameraEnabled(bool enabled) {
  const bool was = IsCameraEnabled();
  camera.enabled.Set(enabled);
  camera.Reset();
  ApplyView(CurrentMode(), offscreen);
  return was;
}

// ---- device objects -----------------------------------------------------------------------

void DS_2D_Light::SetTextureFromLink() {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Without a document the image keeps its texture and size.
  if (!document) return;
  const LoadedImage& loaded = document->GetImageTextures(imageLink);
  ImageRef& image = imageQuad.image;
  image.texture = loaded.textures.empty() ? nullptr : loaded.textures.front();
  // A picture that is not there still gives the slide a scene its objects show in.
  const bool sized = loaded.width != 0 && loaded.height != 0;
  image.width = sized ? loaded.width : LoadedImage::kMissingWidth;
  image.height = sized ? loaded.height : LoadedImage::kMissingHeight;
  // Height over width: 1920 x 1080 gives 0.5625.
  image.aspect = static_cast<float>(image.height) / static_cast<float>(image.width);
  imageQuad.drawTexture = image.texture;
  imageQuad.SetSize(static_cast<float>(image.width), static_cast<float>(image.height));
}

void DS_2D_Light::RefreshImage() {
  // The image size must be known before the camera's size parameters and the view fit read it.
  SetTextureFromLink();
  camera.SetSizeParams(GetWidth(), GetHeight());
  SetViewRect(viewRect);
}

// The quad is rebuilt before the texture and size are set on it.
void DS_2D_Light::RestoreDeviceObjects() {
  BuildQuad();
  SetTextureFromLink();
  if (SceneContext* context = SceneContext::Current()) context->ResetMaskRects();
}

void DS_2D_Light::ReleaseDeviceObjects() {
  // After device loss the stacks are empty, so a later PopViewState keeps the current state.
  ReleaseCapture();
  offscreenStack_.clear();
  modeStack_.clear();
  rectStack_.clear();
  layerOffsetStack_.clear();
  drawingOffscreen_ = false;
  layerIsolated_ = false;
}

bool DS_2D_Light::CreateScaledTarget(PingPongTarget& target) {
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  // Tries three, two and then one times the back buffer; 1920 x 1080 first tries 5760 x 3240. The
  // first size that succeeds wins.
  for (UINT n = 3; n >= 1; --n)
    if (target.Create(backBuffer.Width * n, backBuffer.Height * n)) return true;
  return false;
}

// Later calls override earlier ones: stage 0 ends with COLOROP SELECTARG1 of the texture and
// COLORARG2 DIFFUSE, while stage 1 is disabled. Blending is source alpha over inverse source
// alpha, with depth and lighting off.
void DS_2D_Light::SetRenderStates() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The capture pair is not made here: the first frame that draws off-screen makes it.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->OnResetDevice();
}

// ---- drawing slots ------------------------------------------------------------------------

bool DS_2D_Light::SetTransforms(const DS_Frame& frame) const {
  // Returns false when there is no device or no current context; every slot that calls it then
  // draws nothing.
  IDirect3DDevice9* d = CurrentDevice();
  const SceneContext* context = SceneContext::Current();
  if (!d || !context) return false;
  d->SetTransform(D3DTS_VIEW, &context->View());
  d->SetTransform(D3DTS_PROJECTION, &context->Projection());
  context->SetWorldTransform(frame.world);
  return true;
}

// Callers reach this only after SetTransforms succeeded, so the device exists. Capturing, or
// having further consumers, writes the source unblended (ONE, ZERO); kAddNext sets only the source
// factor, so with both flags the result is still ONE, ZERO.
void DS_2D_Light::ApplyBlendOverride() const {
  IDirect3DDevice9* d = CurrentDevice();
  if (passFlags & (kCapturing | kMoreConsumers)) {
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  }
  if (passFlags & kAddNext) d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
}

template <class Draw>
void DS_2D_Light::ForEachPass(ID3DXEffect* effect, Draw&& draw) {
  if (!effect) return;  // a missing effect draws nothing
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    draw();
    effect->EndPass();
  }
  effect->End();
}

void DS_2D_Light::DrawIndexedPT(const GridMesh& mesh, ID3DXEffect* effect) {
  // Without an effect nothing is drawn.
  if (!effect || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  ForEachPass(effect, [&] { mesh.DrawBatches(d); });
}

void DS_2D_Light::DrawPrimitivesPT(const VertexMesh& mesh, ID3DXEffect* effect) {
  // Only meshes in the PT vertex format are drawn.
  if (!effect || mesh.Fvf() != DX_V::PT::kFVF || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  ApplyBlendOverride();
  ForEachPass(effect, [&] { mesh.DrawPrimitives(d); });
}

void DS_2D_Light::DrawIndexedPCTRange(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect,
                                      UINT startIndex, UINT triangles) {
  // startIndex and the count are clamped to the mesh before anything is set.
  triangles = ClampTriangles(mesh, startIndex, triangles);
  if (triangles == 0 || !HasBuffers(mesh) || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  const auto draw = [&] {
    BindIndexed(d, mesh);
    DrawIndexedBatches(d, mesh.PrimitiveType(), mesh.VertexCount(), startIndex, triangles);
  };
  // With an effect, the draw (rebinding included) runs once per pass; without one, fixed-function
  // alpha blending draws the texture modulated by vertex colour and alpha.
  if (effect) {
    ForEachPass(effect, draw);
    return;
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  draw();
}

void DS_2D_Light::DrawIndexedPCT(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) {
  // Draws the mesh's full indexed primitive count, unclamped.
  if (!effect || !HasBuffers(mesh) || mesh.IndexedPrimitiveCount() == 0 || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  ForEachPass(effect, [&] {
    BindIndexed(d, mesh);
    DrawIndexedBatches(d, mesh.PrimitiveType(), mesh.VertexCount(), 0, mesh.IndexedPrimitiveCount());
  });
}

void DS_2D_Light::DrawIndexedPCTBlended(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect,
                                        D3DXHANDLE technique, UINT triangles) {
  triangles = ClampTriangles(mesh, 0, triangles);
  if (!effect || triangles == 0 || !HasBuffers(mesh) || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  // The technique must be set before ForEachPass calls Begin, which uses the current technique.
  effect->SetTechnique(technique);
  ApplyBlendOverride();
  ForEachPass(effect, [&] {
    BindIndexed(d, mesh);
    DrawIndexedBatches(d, mesh.PrimitiveType(), mesh.VertexCount(), 0, triangles);
  });
}

// Callers call SetTransforms first, so the context is not null. A visible node on the first side
// gets CCW culling, and a hidden one gets CW; otherSide swaps both.
void DS_2D_Light::DrawNodes(const TexturedMesh& mesh, bool otherSide) {
  IDirect3DDevice9* d = CurrentDevice();
  const SceneContext* context = SceneContext::Current();
  for (const DS_Frame* node : mesh.nodes) {
    if (!node) continue;
    context->SetWorldTransform(node->world);
    // A node whose flag is off is mirrored, so its front faces wind the other way.
    const bool clockwise = !node->visible != otherSide;
    d->SetRenderState(D3DRS_CULLMODE, clockwise ? D3DCULL_CW : D3DCULL_CCW);
    d->DrawIndexedPrimitive(mesh.PrimitiveType(), 0, 0, mesh.VertexCount(), 0, mesh.IndexedPrimitiveCount());
  }
}

void DS_2D_Light::DrawSpriteMesh(const TexturedMesh& mesh) {
  if (!HasBuffers(mesh) || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTexture(0, mesh.texture.Get());
  BindIndexed(d, mesh);
  DrawNodes(mesh, false);
  // A two-sided mesh draws each node a second time with the opposite culling, so its back faces
  // show too.
  if (mesh.twoSided) DrawNodes(mesh, true);
  // Leaves culling off and blending disabled for the next slot.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::DrawFrameTree(const TexturedMesh& mesh) {
  if (!HasBuffers(mesh) || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTexture(0, mesh.texture.Get());
  BindIndexed(d, mesh);
  for (const DS_Frame* child : mesh.children) {
    if (!child) continue;
    SceneContext::Current()->SetWorldTransform(child->world);
    // Each child is drawn twice, once with each winding culled, so both of its sides appear.
    for (DWORD cull : {D3DCULL_CCW, D3DCULL_CW}) {
      d->SetRenderState(D3DRS_CULLMODE, cull);
      d->DrawIndexedPrimitive(mesh.PrimitiveType(), 0, 0, mesh.VertexCount(), 0,
                              mesh.IndexedPrimitiveCount());
    }
  }
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::DrawObject(const SpriteArrayDrawable& object) {
  const DS_IndexedMesh<DX_V::PCT>& mesh = object.SpriteMesh();
  // Each particle uses two triangles, never more than the mesh holds: a capacity of 101 allows 50
  // particles (100 triangles), and 30 particles give 60.
  const UINT triangles = 2 * std::min(object.ParticleCount(), mesh.TriangleCapacity() / 2);
  if (!HasBuffers(mesh) || !SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Untextured sprites with a nonzero blend mode are added onto the target instead of blended over
  // it.
  const bool additive = !object.HasTexture() && object.BlendMode() != 0;
  d->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  ApplyBlendOverride();
  const auto& frames = object.FrameTextures();
  const UINT frame = object.FrameIndex();
  // A frame index past the list draws without a texture.
  d->SetTexture(0, frame < frames.size() ? frames[frame].Get() : nullptr);
  BindIndexed(d, mesh);
  DrawIndexedBatches(d, mesh.PrimitiveType(), mesh.VertexCount(), 0, triangles);
  // The textured second part takes colour straight from the texture; blend mode 1 adds it onto the
  // target.
  if (object.HasTexture() && triangles > 0) {
    const SpriteArrayDrawable::Range second = object.SecondPart();
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    if (object.BlendMode() == 1) d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    DrawIndexedBatches(d, second.type, second.vertexCount, 0, triangles);
  }
  // Blending goes off and the destination factor goes back to the default from SetRenderStates.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void DS_2D_Light::DrawMesh(PreparedMesh& mesh, int argument) {
  // Prepare runs even when SetTransforms then fails and nothing is drawn.
  mesh.Prepare(argument);
  if (!SetTransforms(mesh)) return;
  IDirect3DDevice9* d = CurrentDevice();
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetTexture(0, mesh.Texture());
  mesh.DrawBatches(d);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Leaves stage 0 without a texture transform for the next slot.
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

void DS_2D_Light::DrawQuad(const ScreenQuad* quad) {
  IDirect3DDevice9* d = CurrentDevice();
  // Only TPC quads are drawn; a null quad or device draws nothing. Blending stays enabled
  // afterwards.
  if (!quad || !d || quad->Fvf() != DX_V::TPC::kFVF) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawInVertexColours(d, {quad});
}

void DS_2D_Light::DrawOverlay(const ScreenQuad& quad) {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d || quad.Fvf() != DX_V::TPCT::kFVF) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTexture(0, quad.Texture());
  quad.DrawPrimitives(d);
  // Puts alpha back to the texture alone, as it was before the overlay.
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void DS_2D_Light::DrawColourRect(const ColourRect& rect) {
  IDirect3DDevice9* d = CurrentDevice();
  // Only PC-format rectangles are drawn; blending stays enabled afterwards.
  if (!d || rect.Fvf() != DX_V::PC::kFVF) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawInVertexColours(d, {&rect});
}
