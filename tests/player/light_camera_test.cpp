/*
 * Tests DSM_Camera's archive block across versions. It covers path mode, which ping-pongs between
 * stored stops with eased position and zoom, and wander mode, which draws holds and moves from
 * rand. It also checks what ApplyView and Advance hand to the current SceneContext: scene size,
 * zoom matrix and camera offset. CameraTest makes its own context current and turns the camera on
 * with ApplyView followed by Reset. Expected walks come from stops and seeds, so tests reseed rand
 * just before the camera draws.
 */
#include "player/render/light_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "player/render/scene_context.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// Counts change notices. Attached with AddControl, it shows how many times a Set or assignment
// reported a change.
class ChangeCounter : public MediaControl {
 public:
  void OnParamChanged(MediaControl*) override { ++count; }
  int count = 0;
};

struct Stop {
  float x, y, z, duration;
  unsigned int zoom;
};

ArchiveWriter& WriteStop(ArchiveWriter& w, const Stop& s) {
  // Writes one stop the way Load reads path points: a leading Int(1), then the position, duration
  // and zoom.
  return w.Int(1).Float(s.x).Float(s.y).Float(s.z).Float(s.duration).UInt(s.zoom);
}

void AddStop(DSM_Camera& camera, const Stop& s) {
  auto point = DS_SafePtr<DX_CamPathPnt>::Create(D3DXVECTOR3(s.x, s.y, s.z));
  point->duration.Value() = s.duration;
  point->zoom.Value() = s.zoom;
  // A stop's zoom is an integer percentage: 150 eases to a scale of 1.5, as the path tests show.
  camera.path.PointVector().push_back(point);
}

ImageRef Image(uint32_t width, uint32_t height) {
  ImageRef image;
  image.width = width;
  image.height = height;
  return image;
}

// A camera that is on, in `mode`, with a current scene context that has laid out a
// `width` x `height` image.
class CameraTest : public ::testing::Test {
 protected:
  // Making the fixture's context current lets the camera report to it. TearDown clears it so no
  // later test sees a destroyed context.
  void SetUp() override { SceneContext::MakeCurrent(&context); }
  void TearDown() override { SceneContext::MakeCurrent(nullptr); }

  void TurnOn(int mode, uint32_t width = 800, uint32_t height = 600) {
    camera.cameraMode.Set(mode);
    camera.enabled.Set(true);
    QuadCorners corners;
    corners.SetFitted(static_cast<float>(width), static_cast<float>(height), 64, 32);
    // ApplyView reads mode and enabled, so they are set first. Reset then leaves the current
    // segment ending at time 0, ready for the first Advance.
    camera.ApplyView(corners, Image(width, height), SceneContext::kFit, false);
    camera.Reset();
  }

  // The position the camera handed over, from the offset the context derived from it.
  float PositionX() const { return context.ImageWidth() * 0.5f - context.CameraOffset().x; }
  // _11 is the zoom matrix's x scale, 1 when no zoom is applied.
  float Scale() const { return context.Zoom()._11; }

  SceneContext context;
  DSM_Camera camera;
};

// ---------------------------------------------------------------------------------------
// Archive

class CameraArchiveTest : public BothModesTest {};

// Versions 1 and 2 store only a flag, and any non-zero value means wander. Version 3 stores the
// mode, path size and a counted list of stops. Every version then has zoom and speed, and only
// versions from 2 carry the link, so version 1 keeps the default.
TEST_P(CameraArchiveTest, ReadsEveryVersion) {
  struct Case {
    const char* name;
    int version;
    int flag;  // before version 3
    int wantMode;
    bool hasLink;
  };
  const Case cases[] = {
      {"v1 wander flag, no link", 1, 1, 1, false},
      {"v2 non-zero flag wanders", 2, 7, 1, true},
      {"v2 zero flag is still", 2, 0, 0, true},
      {"v3 full block", 3, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveWriter w;
    if (c.version >= 3) {
      w.Int(2).UInt(640).UInt(480).UInt(2);
      WriteStop(w, {1, 2, 3, 4.5f, 150});
      WriteStop(w, {5, 6, 7, 0.25f, 80});
    } else {
      w.Int(c.flag);
    }
    // Stored zoom 150 reads as a scale of 1.5 and speed 100 as 2.0, so speed scales by 1/50 while
    // zoom scales by 1/100.
    w.UInt(150).UInt(100);
    if (c.hasLink) w.WString(L"pic.png").Int64(42);
    w.Int(0x5A5A);  // whatever follows the block

    auto& archive = Open(w);
    DSM_Camera camera;
    camera.Load(archive.archive(), c.version);

    EXPECT_EQ(camera.cameraMode.Value(), c.wantMode);
    EXPECT_FLOAT_EQ(camera.zoom.ScaledValue(), 1.5f);
    EXPECT_FLOAT_EQ(camera.speed.ScaledValue(), 2.0f);
    const FileLinkKey wantLink = c.hasLink ? FileLinkKey{L"pic.png", 42} : FileLinkKey{L"assetpak.dll", 6};
    EXPECT_EQ(camera.cameraLink.Value(), wantLink);
    if (c.version >= 3) {
      EXPECT_EQ(camera.pathWidth.Value(), 640u);
      EXPECT_EQ(camera.pathHeight.Value(), 480u);
      ASSERT_EQ(camera.path.GetPointCount(), 2);
      EXPECT_EQ(camera.path.GetPoint(1)->Value(), D3DXVECTOR3(5, 6, 7));
      EXPECT_EQ(camera.path.GetPoint(1)->duration.Value(), 0.25f);
      EXPECT_EQ(camera.path.GetPoint(1)->zoom.Value(), 80u);
    } else {
      EXPECT_EQ(camera.path.GetPointCount(), 0);
    }
    int next = 0;
    archive.stream().ReadInt(next);
    EXPECT_EQ(next, 0x5A5A) << "read exactly the block";
  }
}

TEST_P(CameraArchiveTest, AShortBlockKeepsTheValuesItCouldNotRead) {
  // A short is too little for the int flag, so Load must leave mode 2 and the default zoom of 1.2
  // and speed of 1.0 untouched.
  auto& archive = Open(ArchiveWriter().Short(1));
  DSM_Camera camera;
  camera.cameraMode.Set(2);
  camera.Load(archive.archive(), 2);
  EXPECT_EQ(camera.cameraMode.Value(), 2);
  EXPECT_FLOAT_EQ(camera.zoom.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(camera.speed.ScaledValue(), 1.0f);
}

TEST_P(CameraArchiveTest, SaveWritesWhatLoadReads) {
  DSM_Camera saved;
  saved.cameraMode.Set(2);
  saved.pathWidth.Set(320);
  saved.pathHeight.Set(200);
  AddStop(saved, {1, 2, 3, 1.5f, 120});
  AddStop(saved, {4, 5, 6, 2.5f, 90});
  saved.zoom.Set(175);
  saved.speed.Set(25);
  saved.cameraLink.Value() = FileLinkKey{L"back.jpg", 9};

  auto& archive = Open(SavedBytes(saved));
  // Save writes version 3 ahead of the block, and Load is then given that version.
  EXPECT_EQ(archive.archive().ReadParentVersion(), 3);
  DSM_Camera read;
  read.Load(archive.archive(), 3);
  EXPECT_FALSE(archive.stream().Ended());

  EXPECT_EQ(read.cameraMode.Value(), 2);
  EXPECT_EQ(read.pathWidth.Value(), 320u);
  EXPECT_EQ(read.pathHeight.Value(), 200u);
  ASSERT_EQ(read.path.GetPointCount(), 2);
  EXPECT_EQ(read.path.GetPoint(0)->Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(read.path.GetPoint(1)->duration.Value(), 2.5f);
  EXPECT_EQ(read.path.GetPoint(1)->zoom.Value(), 90u);
  EXPECT_EQ(read.zoom.Value(), 175u);
  EXPECT_EQ(read.speed.Value(), 25u);
  EXPECT_EQ(read.cameraLink.Value(), (FileLinkKey{L"back.jpg", 9}));
}

INSTANTIATE_BOTH_MODES(CameraArchiveTest);

// ---------------------------------------------------------------------------------------
// Path mode

TEST_F(CameraTest, PathPingPongsWithEachPointsDuration) {
  AddStop(camera, {0, 0, 0, 1, 100});
  AddStop(camera, {10, 0, 1, 2, 200});
  AddStop(camera, {20, 0, 2, 3, 300});
  TurnOn(2);
  EXPECT_EQ(camera.CurrentSegment().end, D3DXVECTOR3(0, 0, 0)) << "starts at the first point";

  struct Leg {
    float endX;
    float duration;
    float endZoom;
  };
  // P0 P1 P2 P1 P0 P1 P2: a leg between points j and j + 1 lasts point j's duration.
  const Leg legs[] = {{10, 1, 2}, {20, 2, 3}, {10, 2, 2}, {0, 1, 1}, {10, 1, 2}, {20, 2, 3}};
  // For example, the third leg goes from P2 back to P1, lasts P1's 2 s, and ends at zoom 200 / 100
  // = 2. Each stop's z is its x / 10, which tells the points apart.
  float t = 0;
  for (const Leg& leg : legs) {
    SCOPED_TRACE(testing::Message() << "leg at " << t);
    const D3DXVECTOR3 from = camera.CurrentSegment().end;
    // Starts the next leg at t from where the previous one ended.
    camera.NextSegment(t);
    const DSM_Camera::Segment& s = camera.CurrentSegment();
    EXPECT_EQ(s.start, from);
    EXPECT_EQ(s.end.x, leg.endX);
    EXPECT_EQ(s.end.z, leg.endX / 10);
    EXPECT_EQ(s.startTime, t);
    EXPECT_EQ(s.endTime, t + leg.duration);
    EXPECT_FLOAT_EQ(s.endZoom, leg.endZoom);
    t = s.endTime;
  }
}

TEST_F(CameraTest, PathMovesAndZoomsWithACosineEase) {
  AddStop(camera, {0, 0, 0, 1, 100});
  AddStop(camera, {10, 0, 0, 2, 200});
  AddStop(camera, {20, 0, 0, 3, 300});
  TurnOn(2);

  struct Frame {
    float time;
    float x;
    float scale;
  };
  // Steps of 0.125 s stay under the clock's 0.2 s cap.
  const Frame frames[] = {
      {0, 0, 1},       {0.25f, 10 * 0.14644661f, 1.14644661f},  // (1 - cos(pi / 4)) / 2
      {0.5f, 5, 1.5f}, {1, 10, 2},  // the first leg is over: the next starts at P1
      {2, 15, 2.5f},                // halfway through the two seconds to P2
  };
  float now = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "t " << f.time);
    // Advance is fed in 0.125 steps up to each frame's time and then once exactly at it, so the
    // camera's local time equals f.time.
    for (; now < f.time; now += 0.125f) camera.Advance(now);
    camera.Advance(f.time);
    now = f.time;
    EXPECT_NEAR(PositionX(), f.x, 1e-4);
    EXPECT_NEAR(Scale(), f.scale, 1e-5);
    EXPECT_TRUE(context.ZoomOn());
  }
}

TEST_F(CameraTest, ZoomStaysOneUnlessAPathOfSeveralPoints) {
  AddStop(camera, {30, 40, 0, 1, 300});
  TurnOn(2);
  camera.Advance(0);
  camera.Advance(0.1f);
  EXPECT_EQ(Scale(), 1.0f) << "one point: no zoom to ease between";
  EXPECT_FLOAT_EQ(PositionX(), 30);

  camera.zoom.Set(300);
  TurnOn(1);
  for (float t = 0; t < 3; t += 0.1f) {
    camera.Advance(t);
    ASSERT_EQ(Scale(), 1.0f) << "the wander scales through the scene size instead";
  }
}

TEST_F(CameraTest, ASegmentOfNoDurationIsComplete) {
  AddStop(camera, {0, 0, 0, 0, 100});
  AddStop(camera, {10, 0, 0, 2, 400});
  TurnOn(2);
  // A first leg of 0 s must count as finished on the first frame. The camera therefore sits on P1
  // at scale 400 / 100 = 4, with no NaN from dividing by the zero duration.
  camera.Advance(0);
  EXPECT_FLOAT_EQ(PositionX(), 10);
  EXPECT_FLOAT_EQ(Scale(), 4);
  EXPECT_FALSE(std::isnan(context.Zoom()._41));
}

// ---------------------------------------------------------------------------------------
// Wander mode

TEST_F(CameraTest, WanderDrawsInOrderAndStaysInsideTheImage) {
  const float W = 800, H = 600;
  // A zoom of 160 is a scale of 1.6, so the view spans 800 / 1.6 = 500 by 375 pixels.
  camera.zoom.Set(160);
  const float z = camera.zoom.ScaledValue();
  TurnOn(1);

  // The expected walk, drawn independently: r; only when odd, r1, r2, then the duration.
  const unsigned seed = 4242;
  srand(seed);
  struct Want {
    bool hold;
    float x, y, duration;
  };
  std::vector<Want> want;
  for (int i = 0; i < 2000; ++i) {
    if (rand() % 2 == 0) {
      want.push_back({true, 0, 0, 0.5f});
      continue;
    }
    const float r1 = rand() / 32767.0f * 2 - 1;
    const float r2 = rand() / 32767.0f * 2 - 1;
    const float d = 5.0f + rand() / 32767.0f * 2.0f;
    // The target keeps the view inside the image. With z = 1.6 and r1 = 1, x = (-0.6 / 1.6 + 1) x
    // 400 = 250, the left edge of a 500-wide view; r1 = -1 gives 550, whose right edge is 800.
    want.push_back({false, ((1 - z) * r1 / z + 1) * W * 0.5f, ((1 - z) * r2 / z + 1) * H * 0.5f, d});
  }

  // Reseeding makes the camera draw the same numbers in the same order as the expected walk.
  srand(seed);
  int holds = 0;
  float t = 0;
  const float halfW = W / z / 2, halfH = H / z / 2;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "segment " << i);
    const D3DXVECTOR3 from = camera.CurrentSegment().end;
    camera.NextSegment(t);
    const DSM_Camera::Segment& s = camera.CurrentSegment();
    // The tolerance covers float rounding, since each duration is recovered as end minus start
    // over a growing time.
    ASSERT_NEAR(s.endTime - s.startTime, want[i].duration, 2e-3);
    if (want[i].hold) {
      ++holds;
      ASSERT_EQ(s.end, from);
    } else {
      ASSERT_FLOAT_EQ(s.end.x, want[i].x);
      ASSERT_FLOAT_EQ(s.end.y, want[i].y);
    }
    // A view of 1/z of the image around the end point stays inside the image.
    ASSERT_GE(s.end.x - halfW, -1e-3f);
    ASSERT_LE(s.end.x + halfW, W + 1e-3f);
    ASSERT_GE(s.end.y - halfH, -1e-3f);
    ASSERT_LE(s.end.y + halfH, H + 1e-3f);
    ASSERT_EQ(s.end.z, 0);
    ASSERT_EQ(s.endZoom, 1.0f);
    t = s.endTime;
  }
  // Over 2000 draws both holds and moves must occur, so both branches were exercised.
  EXPECT_GT(holds, 0);
  EXPECT_LT(holds, static_cast<int>(want.size()));
}

TEST_F(CameraTest, FirstAdvanceAfterResetStartsASegmentAndEvenDrawsHold) {
  // A seed whose first draw is even, found the way the camera will draw.
  unsigned seed = 1;
  // Tries seeds upward until the first rand is even, which is a hold.
  for (;; ++seed) {
    srand(seed);
    if (rand() % 2 == 0) break;
  }
  TurnOn(1);
  EXPECT_EQ(camera.CurrentSegment().endTime, 0.0f);
  srand(seed);
  camera.Advance(3);  // the clock's first call steps by 0
  EXPECT_EQ(camera.CurrentSegment().startTime, 0.0f);
  EXPECT_EQ(camera.CurrentSegment().endTime, 0.5f);

  // Reset midway through the hold: the clock runs on and a new segment starts at once.
  camera.Advance(3.1f);
  srand(seed);
  // Reseeding before Reset makes the next draw even again, so the new segment is also a hold.
  camera.Reset();
  camera.Advance(3.2f);
  const DSM_Camera::Segment& s = camera.CurrentSegment();
  const float local = camera.LocalTime();
  // Local time keeps running across Reset: 0.1 from 3 to 3.1 and another 0.1 to 3.2, about 0.2 in
  // all.
  EXPECT_GT(local, 0.15f);
  EXPECT_EQ(s.startTime, local);
  EXPECT_EQ(s.endTime, local + 0.5f);
  EXPECT_EQ(s.end, D3DXVECTOR3(400, 300, 0)) << "holds at the centre";
  EXPECT_FLOAT_EQ(PositionX(), 400);
}

// ---------------------------------------------------------------------------------------
// Modes, layout and parameters

TEST_F(CameraTest, ZoomIsOnOnlyForAMovingModeWhileEnabled) {
  AddStop(camera, {0, 0, 0, 1, 100});
  AddStop(camera, {10, 0, 0, 1, 100});
  struct Case {
    int mode;
    bool enabled;
    bool on;
  };
  const Case cases[] = {
      {0, true, false}, {1, false, false}, {2, false, false}, {1, true, true}, {2, true, true}};
  // TurnOn always enables the camera, and the flag is changed afterwards, so Advance itself must
  // honour a disabled camera.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " enabled " << c.enabled);
    TurnOn(c.mode);
    camera.enabled.Set(c.enabled);
    camera.Advance(0);
    EXPECT_EQ(context.ZoomOn(), c.on);
    if (!c.on) {
      EXPECT_EQ(context.CameraOffset(), D3DXVECTOR3(0, 0, 0)) << "no layer offset";
    }
  }
}

TEST_F(CameraTest, ApplyViewChoosesTheSceneSize) {
  struct Case {
    const char* name;
    bool enabled;
    int cameraMode;
    int projection;
    unsigned int zoom;
    float width, height;
  };
  // Wander shows 1/zoom of the image: 800 / 2 = 400 by 300, and zoom 1.5 gives 533.33, truncated
  // to 533, by 400. Path mode takes the stored 300 x 200. Disabled, still, pass-through and
  // zero-zoom cameras use the whole 800 x 600.
  const Case cases[] = {
      {"wander: the zoomed part", true, 1, SceneContext::kFit, 200, 400, 300},
      {"wander: truncated", true, 1, SceneContext::kFit, 150, 533, 400},
      {"path: the path's size", true, 2, SceneContext::kFill, 160, 300, 200},
      {"disabled: the image", false, 1, SceneContext::kFit, 160, 800, 600},
      {"still: the image", true, 0, SceneContext::kFit, 160, 800, 600},
      {"pass-through: the image", true, 1, SceneContext::kPassThrough, 160, 800, 600},
      {"pass-through path: the image", true, 2, SceneContext::kPassThrough, 160, 800, 600},
      {"stored zoom 0: the image, no division by zero", true, 1, SceneContext::kFit, 0, 800, 600},
  };
  camera.pathWidth.Set(300);
  camera.pathHeight.Set(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera.enabled.Set(c.enabled);
    camera.cameraMode.Set(c.cameraMode);
    camera.zoom.Set(c.zoom);
    QuadCorners corners;
    corners.SetFitted(800, 600, 64, 32);
    camera.ApplyView(corners, Image(800, 600), c.projection, false);
    EXPECT_EQ(context.SceneWidth(), c.width);
    EXPECT_EQ(context.SceneHeight(), c.height);
    EXPECT_EQ(context.ImageWidth(), 800);
    EXPECT_EQ(context.ProjectionMode(), c.projection);
  }
}

TEST_F(CameraTest, AStoredZoomOfZeroWandersNowhere) {
  // A stored zoom of 0 must not divide, so every wander target lands on the image centre, 400 x
  // 300.
  camera.zoom.Set(0);
  TurnOn(1);
  srand(7);
  for (int i = 0; i < 50; ++i) {
    camera.NextSegment(static_cast<float>(i));
    ASSERT_EQ(camera.CurrentSegment().end, D3DXVECTOR3(400, 300, 0));
  }
}

TEST(CameraParamsTest, SetSizeParamsNotifiesOnlyWhatChanged) {
  ChangeCounter widthSeen, heightSeen;
  DSM_Camera camera;
  camera.pathWidth.AddControl(&widthSeen);
  camera.pathHeight.AddControl(&heightSeen);
  struct Case {
    uint32_t width, height;
    unsigned int wantWidth, wantHeight;
    int widthNotices, heightNotices;
  };
  // Sizes are kept at 80 percent, truncated: 1000 x 500 becomes 800 x 400, and 999 x 5 becomes 799
  // x 4. A side is notified only when its own value changes.
  const Case cases[] = {
      {1000, 500, 800, 400, 1, 1},
      {1000, 500, 800, 400, 1, 1},  // the same again tells no one
      {1000, 750, 800, 600, 1, 2},
      {999, 5, 799, 4, 2, 3},  // truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    camera.SetSizeParams(c.width, c.height);
    EXPECT_EQ(camera.pathWidth.Value(), c.wantWidth);
    EXPECT_EQ(camera.pathHeight.Value(), c.wantHeight);
    EXPECT_EQ(widthSeen.count, c.widthNotices);
    EXPECT_EQ(heightSeen.count, c.heightNotices);
  }
}

TEST(CameraParamsTest, DefaultsAndCopiesBindToThemselves) {
  DSM_Camera original;
  EXPECT_EQ(original.cameraMode.Value(), 0);
  EXPECT_FLOAT_EQ(original.zoom.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(original.speed.ScaledValue(), 1.0f);
  EXPECT_FALSE(original.enabled.Value());
  EXPECT_EQ(original.cameraLink.Value(), (FileLinkKey{L"assetpak.dll", 6}));
  EXPECT_EQ(original.CurrentSegment().startZoom, 1.0f);

  original.cameraMode.Set(2);
  AddStop(original, {1, 2, 3, 1, 150});
  AddStop(original, {4, 5, 6, 1, 50});
  // Reset and one NextSegment move the original onto its second stop, so a copy must carry that
  // path position and segment.
  original.Reset();
  original.NextSegment(0);

  // The copy's zoom and speed must rebind their scaled values to the copy, so setting them leaves
  // the original's scale alone.
  DSM_Camera copy(original);
  copy.zoom.Set(200);
  copy.speed.Set(100);
  EXPECT_FLOAT_EQ(copy.zoom.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(copy.speed.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(original.zoom.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(original.speed.ScaledValue(), 1.0f);
  EXPECT_EQ(copy.path.GetPoint(1), original.path.GetPoint(1)) << "the points are shared";
  EXPECT_EQ(copy.PathPosition(), 1);

  ChangeCounter zoomSeen, modeSeen;
  DSM_Camera assigned;
  assigned.zoom.AddControl(&zoomSeen);
  assigned.cameraMode.AddControl(&modeSeen);
  // Assignment goes through each parameter's Set on the target, so each attached counter sees
  // exactly one notice.
  assigned = copy;
  EXPECT_EQ(zoomSeen.count, 1);
  EXPECT_EQ(modeSeen.count, 1);
  EXPECT_FLOAT_EQ(assigned.zoom.ScaledValue(), 2.0f) << "the scaled value follows the set";
  EXPECT_FLOAT_EQ(assigned.speed.ScaledValue(), 2.0f);
  EXPECT_EQ(assigned.path.GetPoint(0), original.path.GetPoint(0));
  EXPECT_EQ(assigned.CurrentSegment().end, D3DXVECTOR3(4, 5, 6));
  // The segment ran from the first stop to the second, so it started at the first stop's zoom of
  // 150, a scale of 1.5.
  EXPECT_FLOAT_EQ(assigned.CurrentSegment().startZoom, 1.5f);
  EXPECT_EQ(assigned.PathPosition(), 1);
  EXPECT_EQ(assigned.cameraLink.Value(), original.cameraLink.Value());

  assigned.zoom.Set(300);
  EXPECT_FLOAT_EQ(copy.zoom.ScaledValue(), 2.0f) << "nothing of the copy is bound to its source";
}

}  // namespace
