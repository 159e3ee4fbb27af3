// The slide renderer's frame: the background, the object pass with its captures, and the
// close of every frame.
#include <algorithm>

#include "player/render/device.h"
#include "player/render/scene_context.h"
#include "player/scene/render_object.h"
#include "player/slides/light.h"

namespace {

// How far an object moves with the camera: 100 / depth - 1 of the camera offset, so depth
// 100 stays in the camera plane. The depth is taken as unsigned; 0 counts as 1.
float ParallaxFactor(const QXI_RenderObj& object) {
  const auto* owner = dynamic_cast<const DS_ABObj_Constructor*>(object.Data());
  const unsigned depth = owner ? static_cast<unsigned>(owner->depth.Value()) : 100u;
  return 100.0f / static_cast<float>(std::max(depth, 1u)) - 1.0f;
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

void DS_2D_Light::ClearAndDrawQuad() {
  SceneContext* context = SceneContext::Current();
  IDirect3DDevice9* d = CurrentDevice();
  if (!context || !d) return;
  context->SetLayerOffset(Identity());  // the background has no parallax
  SetTransforms(imageQuad);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  if (!imageQuad.drawTexture) return;  // no picture, no background
  d->SetTexture(0, imageQuad.drawTexture.Get());
  imageQuad.DrawPrimitives(d);
}

void DS_2D_Light::Render() {
  if (SceneContext* context = SceneContext::Current()) context->DrawMaskRects();
}

// ---- the capture ----------------------------------------------------------------------------

void DS_2D_Light::BeginOffscreen() {
  mode = CurrentMode();
  if (!capture.Current()) CreateScaledTarget();
  if (!capture.Current()) return;  // no capture pair: everything stays on the target
  capture.BeginTarget(capture.Current());
  drawingOffscreen_ = true;
  rectStack_.push_back(viewRect);
  viewRect = QuadCorners::Rect(static_cast<float>(capture.Width()), static_cast<float>(capture.Height()));
  ApplyView(SceneContext::kPassThrough, false);
}

IDirect3DTexture9* DS_2D_Light::PushTarget(bool clear) {
  IDirect3DTexture9* was = capture.Current();
  if (!drawingOffscreen_ || !was) return was;
  capture.Select((capture.Index() + 1) % 2);
  if (clear) CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  return was;
}

IDirect3DTexture9* DS_2D_Light::PopTarget(bool clear) {
  if (drawingOffscreen_) {
    capture.EndTarget();
    drawingOffscreen_ = false;
    if (clear) CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
  }
  if (!rectStack_.empty()) {
    viewRect = rectStack_.back();
    rectStack_.pop_back();
  }
  ApplyView(mode, offscreen);
  return capture.Current();
}

void DS_2D_Light::PassControl(int& counter, bool moreFollow) {
  // A call beyond what was announced changes nothing.
  if (counter <= 0) return;
  --counter;
  if (drawingOffscreen_) {
    const bool isolated = consumerPass_ && layerIsolated_;
    if (counter > 0) {
      // A consumer followed by another isolates its own layer in a cleared texture; any
      // other pass draws on from the scene so far (or from the scene under the layer).
      const bool isolate = consumerPass_ && moreFollow;
      IDirect3DTexture9* before = PushTarget(isolate);
      if (!isolate && !isolated) CarryForward(before);
      targetTexture = ComRef<IDirect3DTexture9>::Share(before);
      if (consumerPass_) layerIsolated_ = isolate;
    } else {
      // The real target gets back what lies under this pass: the scene under an isolated
      // layer, or else the whole scene so far, so that a pass whose object then draws
      // nothing erases nothing.
      const ComRef<IDirect3DTexture9> sceneUnder = targetTexture;
      targetTexture = ComRef<IDirect3DTexture9>::Share(PopTarget(true));
      DrawSceneTexture(isolated ? sceneUnder.Get() : targetTexture.Get());
      layerIsolated_ = false;
    }
  }
  if (moreFollow)
    passFlags |= kMoreConsumers;
  else
    passFlags &= ~kCapturing;
}

void DS_2D_Light::CarryForward(IDirect3DTexture9* texture) const {
  IDirect3DDevice9* d = CurrentDevice();
  ComRef<IDirect3DSurface9> from, to;
  if (!d || !texture || FAILED(texture->GetSurfaceLevel(0, from.Receive())) ||
      FAILED(d->GetRenderTarget(0, to.Receive())))
    return;
  d->StretchRect(from.Get(), nullptr, to.Get(), nullptr, D3DTEXF_NONE);
}

void DS_2D_Light::DrawSceneTexture(IDirect3DTexture9* texture) {
  IDirect3DDevice9* d = CurrentDevice();
  SceneContext* context = SceneContext::Current();
  if (!d || !context || !texture) return;
  const D3DXMATRIX parallax = context->LayerOffset();
  context->SetLayerOffset(Identity());
  SetTransforms(imageQuad);
  context->SetLayerOffset(parallax);
  DWORD blending = FALSE;
  d->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetTexture(0, texture);
  imageQuad.DrawPrimitives(d);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, blending);
}

// ---- the object pass --------------------------------------------------------------------------

void DS_2D_Light::ComposeTargets(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects, int& counter) {
  IDirect3DDevice9* d = CurrentDevice();
  SceneContext* context = SceneContext::Current();
  if (!d || !context) return;
  GetTexture(targetTexture);
  passFlags = 0;
  bool capturing = false;
  for (size_t i = objects.size(); i-- > 0;) {
    QXI_RenderObj* object = objects[i].Get();
    if (!object) continue;
    // The next object drawn that counts: disabled consumers are passed over.
    bool consumerFollows = false;
    for (size_t j = i; j-- > 0;) {
      const QXI_RenderObj* next = objects[j].Get();
      if (!next || (!next->IsEnabled() && next->IsConsumer())) continue;
      consumerFollows = next->IsConsumer();
      break;
    }
    const bool isConsumer = object->IsConsumer();

    if (object->NeedsPrepass() == 0 && consumerFollows && !isConsumer) {
      // Isolate what comes before the consumer, when the scene is being drawn off-screen.
      if (drawingOffscreen_ && capture.Swap(true)) {
        passFlags |= kCapturing;
        capturing = true;
        layerIsolated_ = true;
      }
    } else if (capturing && !consumerFollows && isConsumer) {
      targetTexture = ComRef<IDirect3DTexture9>::Share(capture.Swap(false));
      passFlags &= ~kCapturing;
      capturing = false;
    }

    if (object->IsEnabled()) {
      if (isConsumer) {
        consumerPass_ = true;
        PassControl(counter, consumerFollows);
        consumerPass_ = false;
        if (passFlags & kPremultipliedBefore) passFlags |= kAddNext;
      }
      D3DXMATRIX offset;
      const D3DXVECTOR3 shift = context->CameraOffset() * ParallaxFactor(*object);
      D3DXMatrixTranslation(&offset, shift.x, shift.y, shift.z);
      context->SetLayerOffset(offset);
      object->Render(*this, counter);
      if (consumerFollows && object->DrawsPremultiplied())
        passFlags |= kPremultipliedBefore;
      else
        passFlags &= ~kPremultipliedBefore;
      passFlags &= ~(kMoreConsumers | kAddNext);
    }
    if (!consumerFollows) GetTexture(targetTexture);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  }
  passFlags = 0;
}

bool DS_2D_Light::CollectScreenRects(std::vector<FloatRect>& rects) {
  if (const SceneContext* context = SceneContext::Current())
    rects.push_back({0, 0, context->SceneWidth(), context->SceneHeight()});
  return true;
}

// ---- the close of the frame ---------------------------------------------------------------

void DS_2D_Light::EndFrame(int& counter) {
  // Views an object pushed and never popped.
  while (!offscreenStack_.empty()) PopViewState();
  if (drawingOffscreen_) {
    // An announced pass nobody took: the scene drawn so far goes to the real target.
    DrawSceneTexture(PopTarget(false));
    if (SceneContext* context = SceneContext::Current()) context->DrawMaskRects();
  }
  rectStack_.clear();
  BindBackBuffer();
  if (SceneContext* context = SceneContext::Current()) context->SetLayerOffset(Identity());
  counter = 0;
  passFlags = 0;
  layerIsolated_ = false;
}

void DS_2D_Light::BindBackBuffer() {
  IDirect3DDevice9* d = CurrentDevice();
  if (!d) return;
  ComRef<IDirect3DSurface9> backBuffer, target;
  if (FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive()))) return;
  d->GetRenderTarget(0, target.Receive());
  if (target.Get() != backBuffer.Get()) d->SetRenderTarget(0, backBuffer.Get());
}

void DS_2D_Light::ReleaseCapture() {
  capture.Release();
  targetTexture.Reset();
}
