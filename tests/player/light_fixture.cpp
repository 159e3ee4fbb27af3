/*
 * Builds the shared pieces of the light tests: a scene object that takes its answers to the
 * renderer from a TestQuadConstructor, plus quad and camera-block writers, pixel checks and the
 * LightTest fixture. SetUp makes a document and a scene context current, creates the light and
 * shows a 64 x 32 black picture. TearDown undoes this in reverse order, dropping the light before
 * the context and the document. Tests turn constructors into run-time objects with Objects, then
 * call DrawFrame, which draws one slide frame between BeginScene and EndScene and reads the back
 * buffer.
 */
#include "light_fixture.h"

#include "player/render/blur_effect.h"
#include "player/render/device.h"
#include "player/slides/slide_container.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"

namespace {

// Reads every setting from the constructor copy it holds. When drawing, it puts the target texture
// into targetRect first, so its own rectangle, plain or blurred, lands on top.
class TestQuadObj : public DS_ABObj {
 public:
  // The white texture leaves the vertex colour to decide the quad's colour. Only blurred objects
  // load the effect and size the blur surface.
  explicit TestQuadObj(TestQuadConstructor* owner) : DS_ABObj(owner), quad_(owner) {
    white_ = SolidTexture(CurrentDevice(), 0xFFFFFFFF);
    FillQuad(mesh_, quad_->rect, quad_->colour);
    FillQuad(targetMesh_, quad_->targetRect, 0xFFFFFFFF);
    if (quad_->blurred) {
      blurEffect_ = LoadEffect(LibraryEffectBytes("ParticleEffect"));
      blur_.SetEffect(blurEffect_.Get());
      blur_.OnScreenSizeChanged();
    }
  }

  void Update(float) override {}
  int NeedsPrepass() const override { return quad_->prepass; }
  bool IsConsumer() const override { return quad_->consumer; }
  bool DrawsPremultiplied() const override { return quad_->premultiplied; }

  // Extra PassControl calls come before the normal render, beyond what NeedsPrepass announced.
  // With takesNoPass the object draws directly and skips DS_ABObj::Render. pushed_ turns true
  // after the first Render whatever the settings, so a view is pushed at most once per object.
  void Render(DS_ABRender& renderer, int& pass) override {
    for (int i = 0; i < quad_->extraPassControls; ++i) renderer.PassControl(pass, true);
    if (quad_->takesNoPass)
      Draw(renderer);
    else
      DS_ABObj::Render(renderer, pass);
    if (quad_->leavesViewPushed && !pushed_) renderer.PushViewState(16, 16, SceneContext::kPassThrough);
    pushed_ = true;
  }

  // The log is written before this method changes any state, so it holds the blend factors and
  // pass flags the renderer set up. The cast expects a DS_2D_Light renderer.
  void Draw(DS_ABRender& renderer) override {
    IDirect3DDevice9* d = CurrentDevice();
    if (quad_->log) {
      DWORD src = 0, dest = 0;
      d->GetRenderState(D3DRS_SRCBLEND, &src);
      d->GetRenderState(D3DRS_DESTBLEND, &dest);
      quad_->log->push_back({quad_->id, static_cast<DS_2D_Light&>(renderer).passFlags, src, dest});
    }
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A zero-width targetRect, the default, skips the target quad.
    if (quad_->targetRect.width > 0) {
      d->SetTexture(0, renderer.GetTargetTexture());
      renderer.DrawIndexedPCTRange(targetMesh_, nullptr, 0, 2);
    }
    if (quad_->blurred) {
      DrawBlurred(renderer);
      return;
    }
    d->SetTexture(0, white_.Get());
    renderer.DrawIndexedPCTRange(mesh_, nullptr, 0, 2);
  }

 private:
  // If the capture cannot begin, nothing is drawn. Otherwise the rectangle goes into the blur
  // surface, gets blurred, and TextureA is laid over the image quad.
  void DrawBlurred(DS_ABRender& renderer) {
    if (!blur_.BeginCapture(renderer)) return;
    CurrentDevice()->SetTexture(0, white_.Get());
    renderer.DrawIndexedPCTRange(mesh_, nullptr, 0, 2);
    blur_.Blur(renderer, 0);
    blurEffect_->SetTexture("Texture", blur_.TextureA());
    blurEffect_->SetTechnique("InnerGlowFirstStep");  // a plain copy
    renderer.DrawPrimitivesPT(renderer.GetImageQuad(), blurEffect_.Get());
  }

  const TestQuadConstructor* quad_;
  ComRef<IDirect3DTexture9> white_;
  DS_IndexedMesh<DX_V::PCT> mesh_;
  DS_IndexedMesh<DX_V::PCT> targetMesh_;
  QXI_BlurSurface blur_;
  bool pushed_ = false;
  ComRef<ID3DXEffect> blurEffect_;
};

}  // namespace

// Vertices run top-left, bottom-left, top-right, bottom-right, with texture corners 0 or 1 to
// match. For example, {48, 16, 16, 16} spans x 48..64 and y 16..32.
void FillQuad(DS_IndexedMesh<DX_V::PCT>& mesh, const FloatRect& r, D3DCOLOR colour) {
  mesh.AllocateQuads(1);
  mesh.SetIndexedPrimitiveCount(2);
  mesh.WriteVertexData([&](DX_V::PCT* v) {
    v[0] = {r.x, r.y, 0, colour, 0, 0};
    v[1] = {r.x, r.y + r.height, 0, colour, 0, 1};
    v[2] = {r.x + r.width, r.y, 0, colour, 1, 0};
    v[3] = {r.x + r.width, r.y + r.height, 0, colour, 1, 1};
  });
}

TestQuadConstructor Quad(int id, FloatRect rect, D3DCOLOR colour) {
  TestQuadConstructor quad;
  quad.id = id;
  quad.rect = rect;
  quad.colour = colour;
  return quad;
}

ArchiveWriter& CameraBlock(ArchiveWriter& w, const std::wstring& tag) {
  return w.WString(tag)
      .Int(3)
      .Int(1)
      .UInt(400)
      .UInt(300)
      .Int(0)
      .UInt(150)
      .UInt(50)
      .WString(L"assetpak.dll")
      .Int64(6);
}

void ExpectPixels(const Pixels& pixels, std::initializer_list<ExpectedPixel> expected) {
  for (const ExpectedPixel& e : expected)
    EXPECT_EQ(pixels.RgbAt(e.x, e.y), e.rgb) << e.why << " at " << e.x << ", " << e.y;
}

// Each object gets its own heap copy of the constructor. Changing the caller's constructor
// afterwards, as a test loop does with p.consumer, does not reach objects already made.
DS_ABObj* TestQuadConstructor::CreateRenderObject() {
  return new TestQuadObj(new TestQuadConstructor(*this));
}

void LightTest::SetUp() {
  DeviceFixture::SetUp();
  document = std::make_unique<DS_DocResManager>();
  DS_DocResManager::MakeCurrent(document.get());
  context.SetCamera(&viewCamera);
  SceneContext::MakeCurrent(&context);
  light = std::make_unique<DS_2D_Light>();
  ShowPicture(StorePicture(64, 32, 0xFF000000));
}

// The light goes first, while the context and the document it may use are still current.
void LightTest::TearDown() {
  light.reset();
  SceneContext::MakeCurrent(nullptr);
  document.reset();
  DeviceFixture::TearDown();
}

// Every pixel is argb. The record is always named picture.dds.
DS_ImageFileLink LightTest::StorePicture(uint32_t width, uint32_t height, uint32_t argb) {
  StoredResource record(L"picture.dds");
  const std::vector<uint8_t> bytes = MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
  record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return document->LoadImageLink(record);
}

// The steps run in this order: link, render states, device objects, a full-screen view rectangle,
// then activation.
void LightTest::ShowPicture(const DS_ImageFileLink& link) {
  light->imageLink = link;
  light->SetRenderStates();
  light->RestoreDeviceObjects();
  QuadCorners full;
  full.SetFullScreen();
  light->SetViewRect(full);
  light->Activate(1);
}

std::vector<DS_SafePtr<QXI_RenderObj>> LightTest::Objects(std::vector<TestQuadConstructor> objects) {
  std::vector<DS_SafePtr<QXI_RenderObj>> made;
  for (TestQuadConstructor& object : objects) made.emplace_back(object.CreateRenderObject());
  return made;
}

// BackBuffer is read after EndScene, so the pixels hold the finished frame.
Pixels LightTest::DrawFrame(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects) {
  device()->BeginScene();
  DrawSlideFrame(*light, objects);
  device()->EndScene();
  return BackBuffer();
}
