// Every frame closes: whatever the objects of a slide do with their capture passes and
// off-screen views, the frame ends on the back buffer with the scene in it, and the next
// frame and the next slide draw as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "light_fixture.h"
#include "player/render/colour_rect.h"
#include "player/render/device.h"
#include "player/render/losable_obj.h"
#include "player/slides/slide_show.h"
#include "support/gfx/recording_effect.h"

namespace {

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

// The brightness-weighted mean column of row y from column `from` on: where a bright
// object sits on a dark scene.
float BrightColumn(const Pixels& pixels, UINT y, UINT from) {
  float sum = 0, weighted = 0;
  for (UINT x = from; x < pixels.width; ++x) {
    const uint32_t rgb = pixels.RgbAt(x, y);
    const float brightness = static_cast<float>((rgb & 255) + ((rgb >> 8) & 255) + ((rgb >> 16) & 255));
    sum += brightness;
    weighted += brightness * static_cast<float>(x);
  }
  return sum > 0 ? weighted / sum : -1.0f;
}

bool IsFinite(const D3DXMATRIX& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m.m[i / 4][i % 4])) return false;
  return true;
}

// A default-pool helper that counts what the document asks of it.
class CountingLosable final : public QXI_LosableObj {
 public:
  void ReleaseDeviceObjects() override { ++released; }
  void RestoreDeviceObjects() override { ++restored; }
  int released = 0;
  int restored = 0;
};

class FrameCloseTest : public LightTest {
 protected:
  void TearDown() override {
    onDeviceLost = nullptr;
    onDeviceReset = nullptr;
    LightTest::TearDown();
  }

  // A slide of `objects` over a 64 x 32 picture of one colour, made run-time and laid out.
  DS_SlideContainer& AddSlide(DS_SlideShow_Light& show, uint32_t picture,
                              std::vector<TestQuadConstructor> objects) {
    return AddSlide(show, StorePicture(64, 32, picture), std::move(objects));
  }
  DS_SlideContainer& AddSlide(DS_SlideShow_Light& show, const DS_ImageFileLink& picture,
                              std::vector<TestQuadConstructor> objects) {
    auto* slide = new DS_SlideContainer;
    slide->renderer = DS_SafePtr<DS_2D_Light>(new DS_2D_Light);
    slide->renderer->imageLink = picture;
    for (const TestQuadConstructor& object : objects)
      slide->loadedConstructors.push_back(new TestQuadConstructor(object));
    slide->BuildRenderObjects();
    slide->SetRendererMode(1);
    show.slides.emplace_back(slide);
    return *slide;
  }

  Pixels DrawShow(DS_SlideShow_Light& show) {
    device()->BeginScene();
    show.Draw();
    device()->EndScene();
    return BackBuffer();
  }

  bool BackBufferIsTarget() const {
    ComRef<IDirect3DSurface9> backBuffer, target;
    device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive());
    device()->GetRenderTarget(0, target.Receive());
    return backBuffer.Get() == target.Get();
  }
};

TEST_F(FrameCloseTest, AnObjectThatMisusesItsPassesSpoilsNoLaterFrameOrSlide) {
  struct Case {
    const char* what;
    bool takesNoPass;
    bool leavesViewPushed;
  };
  const Case cases[] = {{"announces a pass and takes none", true, false},
                        {"leaves an off-screen view pushed", false, true},
                        {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestQuadConstructor object = Quad(1, {24, 8, 16, 16}, kRed);
    object.prepass = c.takesNoPass ? 1 : 0;
    object.takesNoPass = c.takesNoPass;
    object.leavesViewPushed = c.leavesViewPushed;
    DS_SlideShow_Light show;
    AddSlide(show, kGreen, {object});
    AddSlide(show, kBlue, {});
    show.Advance(0.0f);  // the first slide, fully shown
    for (int frame = 0; frame < 2; ++frame) {
      const Pixels pixels = DrawShow(show);
      EXPECT_TRUE(BackBufferIsTarget()) << frame;
      if (c.leavesViewPushed && frame == 0) continue;  // its own frame is its business
      EXPECT_EQ(pixels.RgbAt(4, 4), 0x00FF00u) << frame;
      EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u) << frame;
    }
    show.Advance(11.5f);  // past In + Hold + Out: the second slide
    show.Advance(13.0f);  // faded in
    const Pixels next = DrawShow(show);
    EXPECT_TRUE(next.AllRgb(0x0000FF));
    EXPECT_TRUE(BackBufferIsTarget());
  }
}

TEST_F(FrameCloseTest, ABlurAndACaptureUnderAPanMoveAnObjectOnce) {
  // The camera 8 left of the picture's centre: the zoom moves everything by 8, and an object
  // at depth 50 moves 8 more. A white square at x 20 to 24 of a black scene ends up with
  // its middle at 22 + 16 = 38, however it was drawn. (What the move uncovers at the left
  // edge is not looked at.)
  TestQuadConstructor square = Quad(1, {20, 12, 4, 4}, 0xFFFFFFFF);
  square.depth.Value() = 50;
  TestQuadConstructor blurred = square;
  blurred.blurred = true;
  TestQuadConstructor passTaker = Quad(2, {}, 0);  // takes a pass and draws nothing
  passTaker.prepass = 1;
  struct Case {
    const char* what;
    std::vector<TestQuadConstructor> objects;
  };
  const Case cases[] = {{"on the target", {square}},
                        {"captured and drawn back", {passTaker, square}},
                        {"through a blur", {blurred}},
                        {"through a blur, captured", {passTaker, blurred}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto objects = Objects(c.objects);
    context.SetZoom(64, 32, D3DXVECTOR3(24, 16, 0), 1, true);
    EXPECT_NEAR(BrightColumn(DrawFrame(objects), 14, 16), 38.0f, 1.0f);
  }
}

TEST_F(FrameCloseTest, ASlideSwitchMakesNoDeviceObjectAndAResetRestoresThemAll) {
  RecordingEffects recording;
  CountingLosable losable;  // registered with the current document
  StoredResource bytes(L"effect.fxo");
  bytes.SetBytes("fx", 2);
  const DS_HLSLEffectFile link(FileLinkKey{L"effect.fxo", 0});
  document->GetStoredResources(ResourceKey(link.Value())).push_back(bytes);
  const ComRef<ID3DXEffect> effect = document->GetEffect(link);
  ASSERT_EQ(recording.made().size(), 1u);
  const std::vector<std::string>& effectCalls = recording.made()[0]->calls;

  DS_SlideShow_Light show;
  TestQuadConstructor prepass = Quad(1, {24, 8, 16, 16}, kRed);
  prepass.prepass = 1;
  DS_SlideContainer& first = AddSlide(show, kGreen, {prepass});
  AddSlide(show, kBlue, {prepass});
  show.Advance(0.0f);
  DrawShow(show);
  show.Advance(11.5f);  // the switch lays the second slide out
  EXPECT_EQ(losable.restored, 0);
  EXPECT_EQ(std::count(effectCalls.begin(), effectCalls.end(), "OnResetDevice"), 0);
  EXPECT_EQ(show.CurrentSlide()->Renderer()->capture.Current(), nullptr) << "made by the first frame";
  EXPECT_EQ(first.Renderer()->capture.Current(), nullptr) << "the slide left gives its pair back";

  onDeviceLost = [&] {
    show.ReleaseDeviceObjects();
    document->OnLostDevice();
  };
  onDeviceReset = [&] { show.RestoreRenderStates(); };
  ASSERT_TRUE(ForceLostAndReset());
  EXPECT_EQ(losable.released, 1);
  EXPECT_EQ(losable.restored, 1);
  EXPECT_EQ(std::count(effectCalls.begin(), effectCalls.end(), "OnResetDevice"), 1);
  show.Advance(13.0f);
  const Pixels after = DrawShow(show);
  EXPECT_EQ(after.RgbAt(4, 4), 0x0000FFu);
  EXPECT_EQ(after.RgbAt(32, 16), 0xFF0000u);
  EXPECT_NE(show.CurrentSlide()->Renderer()->capture.Current(), nullptr);
}

TEST_F(FrameCloseTest, VertexColourQuadsKeepTheirAlphaAfterAFixedFunctionObject) {
  // A fixed-function object leaves stage 0 modulating; a half-black quad over white must
  // still give 128, not 192 (its alpha squared).
  ShowPicture(StorePicture(64, 32, 0xFFFFFFFF));
  const auto objects = Objects({Quad(1, {0, 0, 4, 4}, 0x80FF0000)});
  QuadCorners full;
  full.SetFullScreen();
  ScreenQuad fade;
  fade.SetSolid(full, 0x00000000);
  fade.SetCornerAlphas(0.5f, 0.5f, 0.5f, 0.5f);
  ColourRect rect;
  rect.Set({0, 0, 64, 32}, 0x7F000000);
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {{"the fade quad", [&] { light->DrawQuad(&fade); }},
                        {"a colour rectangle", [&] { light->DrawColourRect(rect); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device()->BeginScene();
    DrawSlideFrame(*light, objects);
    c.draw();
    device()->EndScene();
    EXPECT_EQ(BackBuffer().RgbAt(32, 16), 0x808080u);
  }
}

TEST_F(FrameCloseTest, TimesAndPathsThatAreNotFiniteKeepTheShowGoing) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const float bad : {kNaN, kInf, -kInf, -1.0f}) {
    SCOPED_TRACE(bad);
    DS_SlideShow_Light show;
    DS_SlideContainer& first = AddSlide(show, kGreen, {Quad(1, {24, 8, 16, 16}, kRed)});
    first.fadeIn.Set(bad);
    first.hold.Set(bad);
    first.fadeOut.Set(bad);
    // The second slide's picture is missing; its camera walks a path of bad values over a
    // scene of 640 x 480.
    DS_SlideContainer& second = AddSlide(show, DS_ImageFileLink(FileLinkKey{L"nothing here.dds", 77}),
                                         {Quad(2, {300, 200, 200, 200}, kRed)});
    DSM_Camera& camera = second.renderer->camera;
    camera.cameraMode.Set(2);
    camera.pathWidth.Set(640);
    camera.pathHeight.Set(480);
    for (const D3DXVECTOR3& at :
         {D3DXVECTOR3(400, 300, 0), D3DXVECTOR3(bad, 300, 0), D3DXVECTOR3(400, bad, 0)}) {
      auto point = DS_SafePtr<DX_CamPathPnt>::Create(at);
      point->duration.Set(bad);
      camera.path.PointVector().push_back(point);
    }

    // Bad times count as their defaults (1, 10, 1) or, negative, as 0: either way the first
    // slide gives way by 13 s.
    bool switched = false;
    for (float t = 0.0f; t <= 30.0f; t += 0.5f) {
      show.Advance(t);
      const Pixels pixels = DrawShow(show);
      if (t == 0.0f) {
        EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u) << "the first slide, shown at once";
      }
      for (const D3DXMATRIX* m :
           {&context.View(), &context.Projection(), &context.InverseView(), &context.Zoom()})
        ASSERT_TRUE(IsFinite(*m)) << t;
      ASSERT_TRUE(std::isfinite(context.CameraOffset().x) && std::isfinite(context.CameraOffset().y)) << t;
      if (show.CurrentSlide() == &second && t - show.slideStartTime > 1.0f && !switched) {  // faded in
        switched = true;
        // The camera holds at (400, 300), the middle of the 800 x 600 picture, which the
        // zoom moves to the scene's middle: the object there shows in the middle.
        EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u);
      }
    }
    EXPECT_TRUE(switched);
  }
}

}  // namespace
