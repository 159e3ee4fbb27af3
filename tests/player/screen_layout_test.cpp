#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/params/area_params.h"
#include "player/render/scene_context.h"
#include "player/textures/ping_pong_target.h"
#include "support/gfx/device_fixture.h"

namespace {

struct Rect {
  float x, y, w, h;
};

void ExpectRect(const FloatRect& got, const Rect& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.width, want.w);
  EXPECT_FLOAT_EQ(got.height, want.h);
}

// Corner order bottom-left, top-left, bottom-right, top-right: x0..x1, y0..y1.
Rect CornersRect(const QuadCorners& q) {
  return {q.corners[1].x, q.corners[1].y, q.corners[3].x - q.corners[1].x, q.corners[0].y - q.corners[1].y};
}

TEST(QuadCornersTest, DefaultsAndFittedLayouts) {
  const QuadCorners fresh;
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fresh.corners[i].z, 1.0f);
    EXPECT_EQ(fresh.corners[i].u, uv[i][0]);
    EXPECT_EQ(fresh.corners[i].v, uv[i][1]);
  }

  struct Case {
    float sw, sh, w, h;
    Rect want;
  };
  const Case cases[] = {
      {100, 200, 400, 300, {125, 0, 150, 300}},  // taller source: bars at the sides
      {200, 100, 400, 300, {0, 50, 400, 200}},   // wider source: bars above and below
      {400, 300, 400, 300, {0, 0, 400, 300}},    // same shape fills the area
      {0, 0, 400, 300, {0, 0, 400, 300}},        // no size: the area's own shape, no NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << " x " << c.sh);
    QuadCorners q;
    q.SetFitted(c.sw, c.sh, c.w, c.h);
    const Rect got = CornersRect(q);
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.y, c.want.y);
    EXPECT_FLOAT_EQ(got.w, c.want.w);
    EXPECT_FLOAT_EQ(got.h, c.want.h);
    EXPECT_EQ(q.corners[0].x, q.corners[1].x);
    EXPECT_EQ(q.corners[2].y, q.corners[0].y);
    EXPECT_EQ(q.corners[3].y, q.corners[1].y);
  }
}

TEST(SceneContextTest, FitAspectRectPerMode) {
  struct Case {
    FloatRect scene;
    int mode;
    float w, h;
    Rect want;
  };
  const Case cases[] = {
      {{0, 0, 200, 100}, 1, 64, 64, {0, 16, 64, 32}},    // fit: letterbox above and below
      {{0, 0, 100, 200}, 1, 64, 64, {16, 0, 32, 64}},    // fit: bars at the sides
      {{0, 0, 200, 100}, 2, 64, 64, {-32, 0, 128, 64}},  // fill: the width overflows
      {{0, 0, 100, 200}, 2, 64, 64, {0, -32, 64, 128}},  // fill: the height overflows
      {{0, 0, 200, 100}, 0, 64, 48, {0, 0, 64, 48}},     // stretch
      {{0, 0, 200, 100}, 3, 64, 48, {0, 0, 64, 48}},    {{0, 0, 200, 100}, 7, 64, 48, {0, 0, 64, 48}},
      {{0, 0, 0, 0}, 1, 64, 48, {0, 0, 64, 48}},  // no scene yet: no division
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " scene " << c.scene.width << " x "
                                    << c.scene.height);
    ExpectRect(SceneContext::FitAspectRect(c.scene, c.mode, c.w, c.h), c.want);
  }
}

TEST(SceneContextTest, ADestroyedContextIsNoLongerCurrent) {
  auto current = std::make_unique<SceneContext>();
  SceneContext::MakeCurrent(current.get());
  current.reset();
  EXPECT_EQ(SceneContext::Current(), nullptr);

  // Another context going leaves the current one current.
  SceneContext kept;
  SceneContext::MakeCurrent(&kept);
  std::make_unique<SceneContext>().reset();
  EXPECT_EQ(SceneContext::Current(), &kept);
  SceneContext::MakeCurrent(nullptr);
}

TEST(ViewCameraTest, FitsTheSourceAndZoomsOverTheLetterboxPerMode) {
  struct Case {
    int mode;
    uint32_t sw, sh;
    float zx, zy;
  };
  // A 200 x 100 source in a 400 x 400 target fits at y 100..300 (fitted 400 x 200).
  const Case cases[] = {
      {1, 200, 100, 1, 1}, {2, 200, 100, 2, 2},  // uniform: (2 x 100 + 200) / 200 on both axes
      {0, 200, 100, 1, 2},                       // stretch: each axis on its own
      {3, 200, 100, 1, 2}, {2, 100, 200, 2, 2},  // taller source: x0 = 100, fitted 200 x 400
      {9, 100, 200, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " source " << c.sw << " x " << c.sh);
    ViewCamera camera;
    camera.SetupProjection(400, 400, c.sw, c.sh, c.mode, true);
    EXPECT_FLOAT_EQ(camera.zoomRecord.inverseX, 1 / c.zx);
    EXPECT_FLOAT_EQ(camera.zoomRecord.inverseY, 1 / c.zy);
    EXPECT_FLOAT_EQ(camera.zoomRecord.offsetX, 0.5f * (1 - c.zx) * c.sw / c.zx);
    EXPECT_FLOAT_EQ(camera.zoomRecord.offsetY, 0.5f * (1 - c.zy) * c.sh / c.zy);
    EXPECT_FLOAT_EQ(camera.zoom._11, c.zx);
    EXPECT_FLOAT_EQ(camera.zoom._22, c.zy);
    EXPECT_FLOAT_EQ(camera.zoom._41, camera.zoomRecord.offsetX * c.zx);
  }

  ViewCamera camera;
  camera.SetupProjection(400, 400, 200, 100, 1, true);
  EXPECT_EQ(camera.fittedLeft, 0);
  EXPECT_EQ(camera.fittedTop, 100);
  EXPECT_EQ(camera.fittedRight, 400);
  EXPECT_EQ(camera.fittedBottom, 300);
  EXPECT_FLOAT_EQ(camera.scale, 0.5f);  // the fitted width is the target's: 200 / 400
  EXPECT_FLOAT_EQ(camera.fittedTransform._11, 2.0f);
  EXPECT_FLOAT_EQ(camera.fittedTransform._42, 100.0f);
  // Scene pixels map to the target: (0, 0) top left, (400, 400) bottom right.
  D3DXVECTOR4 corner;
  const D3DXVECTOR4 bottomRight(400, 400, 0, 1);
  D3DXVec4Transform(&corner, &bottomRight, &camera.projection);
  EXPECT_FLOAT_EQ(corner.x, 1.0f);
  EXPECT_FLOAT_EQ(corner.y, -1.0f);
}

D3DXMATRIX Translation(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, 0);
  return m;
}

class SceneContextDeviceTest : public DeviceFixture {
 protected:
  void TearDown() override {
    SceneContext::MakeCurrent(nullptr);
    DeviceFixture::TearDown();
  }
};

TEST_F(SceneContextDeviceTest, ZoomAndWorldMatrices) {
  SceneContext context;
  context.SetupProjection({0, 0, 64, 32}, {0, 0, 800, 600}, 1);

  // The camera at the picture's centre: no offset, so the layer offset is moot.
  context.SetZoom(800, 600, D3DXVECTOR3(400, 300, 0), 2, true);
  EXPECT_EQ(context.CameraOffset(), D3DXVECTOR3(0, 0, 0));
  // Scaled by 2 about the scene centre.
  D3DXVECTOR3 moved;
  const D3DXVECTOR3 quarter(200, 150, 0);
  D3DXVec3TransformCoord(&moved, &quarter, &context.Zoom());
  EXPECT_FLOAT_EQ(moved.x, 0);
  EXPECT_FLOAT_EQ(moved.y, 0);

  // Moved off centre: the camera point comes to the centre.
  context.SetZoom(800, 600, D3DXVECTOR3(500, 250, 0), 1, true);
  EXPECT_FLOAT_EQ(context.CameraOffset().x, -100);
  EXPECT_FLOAT_EQ(context.CameraOffset().y, 50);
  const D3DXVECTOR3 camera(500, 250, 0);
  D3DXVec3TransformCoord(&moved, &camera, &context.Zoom());
  EXPECT_FLOAT_EQ(moved.x, 400);
  EXPECT_FLOAT_EQ(moved.y, 300);

  const D3DXMATRIX object = Translation(10, 20);
  context.SetLayerOffset(Translation(3, 4));
  struct Case {
    int mode;
    bool zoom;
    float x, y;  // where the object's origin ends up
  };
  const Case cases[] = {
      {1, false, 10, 20},          // base world only
      {1, true, -90 + 3, 70 + 4},  // zoom (moves by -100, +50), then the layer offset
      {3, false, 10, 20},          // passes through exactly
      {3, true, 13, 24},           // passes through, but the layer offset still applies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " zoom " << c.zoom);
    context.SetupProjection({0, 0, 64, 32}, {0, 0, 800, 600}, c.mode);
    context.SetZoom(800, 600, D3DXVECTOR3(500, 250, 0), 1, c.zoom);
    D3DXMATRIX world;
    context.MakeWorldMatrix(&world, object);
    EXPECT_FLOAT_EQ(world._41, c.x);
    EXPECT_FLOAT_EQ(world._42, c.y);
    if (c.mode == 3 && !c.zoom) {
      EXPECT_EQ(world, object);
    }
  }
}

TEST_F(SceneContextDeviceTest, ScreenPointHitsTheRectangleEdgesIncluded) {
  MediaRectangle rectangle;
  rectangle.left.Value() = 100;
  rectangle.right.Value() = 200;
  rectangle.top.Value() = 50;
  rectangle.bottom.Value() = 150;

  SceneContext context;
  SceneContext::MakeCurrent(&context);
  EXPECT_FALSE(ContainsScreenPoint(rectangle, 150, 100)) << "nothing is hit before the first layout";

  // Scene 800 x 400 shown at half size in a 400 x 200 view at (10, 20).
  context.SetupProjection({10, 20, 400, 200}, {0, 0, 800, 400}, 1);
  context.SetZoom(800, 400, D3DXVECTOR3(400, 200, 0), 1, false);
  struct Case {
    float x, y;
    bool inside;
  };
  const Case plain[] = {
      {10 + 50, 20 + 25, true},   // top-left corner, on the edge
      {10 + 100, 20 + 75, true},  // bottom-right corner, on the edge
      {10 + 75, 20 + 50, true},      {10 + 49.5f, 20 + 50, false},
      {10 + 100.5f, 20 + 50, false}, {10 + 75, 20 + 75.5f, false},
  };
  for (const Case& c : plain) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(ContainsScreenPoint(rectangle, c.x, c.y), c.inside);
  }

  // Zoomed by 2 about the scene centre (400, 200): scene (150, 100) maps through the
  // zoom matrix to (-100, 0), outside; client (210, 170) is scene (400, 300) -> (400, 400).
  context.SetZoom(800, 400, D3DXVECTOR3(400, 200, 0), 2, true);
  EXPECT_FALSE(ContainsScreenPoint(rectangle, 10 + 75, 20 + 50));
  // Scene (275, 150) -> zoom -> (150, 100): inside.
  EXPECT_TRUE(ContainsScreenPoint(rectangle, 10 + 137.5f, 20 + 75));

  SceneContext::MakeCurrent(nullptr);
  EXPECT_FALSE(ContainsScreenPoint(rectangle, 10 + 137.5f, 20 + 75)) << "no context, no hit";
}

// Draws the mask bars over a white 64 x 64 target and reads which rows and columns they
// cover.
class MaskBarTest : public SceneContextDeviceTest {
 protected:
  Pixels DrawBars(const FloatRect& scene, int mode) {
    PingPongTarget target;
    EXPECT_TRUE(target.Create(64, 64));
    target.BeginTarget(target.Current());
    IDirect3DDevice9* d = device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    SceneContext context;
    context.ResetMaskRects();
    context.SetupProjection({0, 0, 64, 64}, scene, mode);
    d->BeginScene();
    context.DrawMaskRects();
    d->EndScene();
    target.EndTarget();
    Pixels pixels = ReadTexture(d, target.Current());
    DWORD arg = 0;
    d->GetTextureStageState(0, D3DTSS_COLORARG1, &arg);
    EXPECT_EQ(arg, static_cast<DWORD>(D3DTA_TEXTURE)) << "stage 0 is given back its texture";
    return pixels;
  }
};

TEST_F(MaskBarTest, FitLeavesOpaqueBlackBarsAboveAndBelow) {
  const Pixels pixels = DrawBars({0, 0, 200, 100}, 1);
  ASSERT_EQ(pixels.values.size(), 64u * 64u);
  for (UINT y = 0; y < 64; ++y) {
    const bool bar = y < 16 || y >= 48;
    for (UINT x = 0; x < 64; ++x)
      ASSERT_EQ(pixels.At(x, y), bar ? 0xFF000000u : 0xFFFFFFFFu) << "(" << x << ", " << y << ")";
  }
}

TEST_F(MaskBarTest, FillAndStretchLeaveNoBarInTheView) {
  // Filling, a wider scene covers the view and overflows at the sides: the bars lie beyond.
  const Pixels wide = DrawBars({0, 0, 200, 100}, 2);
  EXPECT_TRUE(wide.AllRgb(0xFFFFFF));
  // A scene narrower than the view in stretch mode covers it all: no bar shows either.
  const Pixels stretched = DrawBars({0, 0, 100, 200}, 0);
  EXPECT_TRUE(stretched.AllRgb(0xFFFFFF));
}

TEST_F(SceneContextDeviceTest, SetSceneRectLaysOutTheViewQuadAndSetsUpTheCamera) {
  SceneContext context;
  ViewCamera camera;
  context.SetCamera(&camera);
  QuadCorners view;
  view.SetFitted(2, 1, 64, 32);  // the whole back buffer
  ImageRef image;
  image.width = 1024;
  image.height = 512;
  context.SetSceneRect(view, image, 800, 400, 1, true);
  EXPECT_EQ(context.SceneWidth(), 800);
  EXPECT_EQ(context.SceneHeight(), 400);
  EXPECT_EQ(context.ViewWidth(), 64);
  EXPECT_EQ(context.ViewHeight(), 32);
  EXPECT_EQ(context.ImageWidth(), 1024);
  EXPECT_EQ(context.ImageHeight(), 512);
  EXPECT_FLOAT_EQ(context.View()._11, 64.0f / 800);
  EXPECT_EQ(camera.sourceWidth, 1024u);
  EXPECT_EQ(camera.sourceHeight, 512u);
  EXPECT_EQ(camera.fittedRight, 64);
  EXPECT_EQ(camera.fittedBottom, 32);
}

}  // namespace
