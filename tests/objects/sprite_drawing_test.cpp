/*
 * Tests how sprite array objects draw by rendering frames and reading colours at chosen pixels,
 * all of which fall in a 64 x 32 area. The fixture writes DDS pictures into a scratch folder. It
 * gives TestSprites an init function that puts the first sprite at a point and parks the rest
 * off-scene. It hands each run-time object to the base fixture's objects list, which the frames
 * draw. DrawOnly instead draws one object through the light with chosen pass flags. Each test sets
 * up the sprites, makes the object, then checks pixels, sprite counts or device state after one or
 * more frames.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "object_draw_fixture.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprites/sprite_array_obj.h"
#include "objects/sprites/sprite_vertices.h"
#include "sprite_fixtures.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/scratch_folder.h"

namespace {

using sprite_fixtures::TestSprites;

// ARGB words with a full alpha byte. The tests OR each read pixel with 0xFF000000, so a comparison
// looks only at the colour channels, whatever alpha the draw left.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Adds picture files, placement and single-object drawing to ObjectDrawTest. The scratch member
// keeps the written pictures on disk for the fixture's lifetime.
class SpriteDrawTest : public ObjectDrawTest {
 protected:
  // A picture as a file, which texture sets are made from.
  DS_ImageFileLink PictureFile(const wchar_t* name, uint32_t width, uint32_t height,
                               const std::vector<uint32_t>& argb) {
    // If the file cannot be opened, nothing is written and the link is still returned, so the
    // failure shows only when the picture is loaded.
    const std::wstring path = scratch.path() + name;
    // Texels go in row order from the top. The 2 x 2 four-colour picture puts red and green on the
    // top row and blue and white below it, which is what the unflipped flip case expects.
    const std::vector<uint8_t> bytes = MakeDdsImage(width, height, argb);
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return DS_ImageFileLink(path);
  }
  DS_ImageFileLink FourColours() { return Picture(L"four.dds", 2, 2, {kRed, kGreen, kBlue, kWhite}); }

  // Sprites of `size` whose first sprite stands at (x, y) and the others far outside.
  static void PlaceFirstAt(TestSprites& sprites, float x, float y) {
    // The first flag lives inside the mutable lambda, so only the first sprite initialised gets
    // (x, y). Every later call parks its sprite at (-1000, -1000), clear of the scene.
    sprites.init = [x, y, first = true](SpriteParticle& s) mutable {
      s.position = first ? D3DXVECTOR3(x, y, 0) : D3DXVECTOR3(-1000, -1000, 0);
      first = false;
    };
  }

  // The object joins the fixture's objects list, which owns it and which the frames draw. The
  // returned pointer stays usable until a test clears that list, as the case loops do before
  // making the next object.
  DS_SpriteArrayObj* Make(DS_ParticleSystemCtrl& sprites) {
    auto* run = static_cast<DS_SpriteArrayObj*>(sprites.CreateRenderObject());
    objects.emplace_back(run);
    return run;
  }

  // The object alone through the sprite slot, with the light's pass flags as given.
  Pixels DrawOnly(DS_SpriteArrayObj& object, uint32_t passFlags) {
    // The light clears and draws its background quad first, so the object always lands over the
    // same grey. The back buffer is read after EndScene.
    device()->BeginScene();
    light->ClearAndDrawQuad();
    // With this set, a call with no pass flags shows an ordinary source-alpha blend, which is the
    // 0x60 case of the capture test.
    device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    light->passFlags = passFlags;
    light->DrawObject(object);
    // Reset at once so the flags never leak into a later Frame or DrawOnly call.
    light->passFlags = 0;
    device()->EndScene();
    return BackBuffer();
  }

  ScratchFolder scratch{L"sprites"};
};

// A 32 x 32 sprite in the left half of the scene.
void LeftSquare(TestSprites& sprites) {
  // Combined with PlaceFirstAt(..., 16, 16), the 32-pixel sprite spans 0 to 32 both ways. Pixels
  // at 8 and 24 fall in its four quadrants, and x 48 lies outside it.
  sprites.size.Set(32);
  sprites.count.Set(1);
}

TEST_F(SpriteDrawTest, FlipsTurnThePictureOver) {
  struct Case {
    int flipV, flipH;
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  // flipV swaps the rows and flipH swaps the columns. Both together turn the picture half a turn,
  // which brings white to the top left.
  const Case cases[] = {
      {0, 0, kRed, kGreen, kBlue, kWhite},
      {1, 0, kBlue, kWhite, kRed, kGreen},
      {0, 1, kGreen, kRed, kWhite, kBlue},
      {1, 1, kWhite, kBlue, kGreen, kRed},
  };
  const DS_ImageFileLink four = FourColours();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flips " << c.flipV << ", " << c.flipH);
    TestSprites sprites;
    LeftSquare(sprites);
    sprites.image = four;
    sprites.flipVertical.Set(c.flipV);
    sprites.flipHorizontal.Set(c.flipH);
    PlaceFirstAt(sprites, 16, 16);
    // Drops the previous case's object so that only this case's sprite is drawn.
    objects.clear();
    Make(sprites);
    const Pixels pixels = Frame(0.1f);
    EXPECT_EQ(pixels.At(8, 8) | 0xFF000000, c.topLeft);
    EXPECT_EQ(pixels.At(24, 8) | 0xFF000000, c.topRight);
    EXPECT_EQ(pixels.At(8, 24) | 0xFF000000, c.bottomLeft);
    EXPECT_EQ(pixels.At(24, 24) | 0xFF000000, c.bottomRight);
    // A right-half pixel past the sprite keeps the background, which shows the flips did not move
    // or widen the quad.
    EXPECT_EQ(pixels.RgbAt(48, 16), kBackground & 0xFFFFFF);
  }
}

TEST_F(SpriteDrawTest, AStripShowsItsFramesInTurn) {
  TestSprites sprites;
  LeftSquare(sprites);
  sprites.image = Picture(L"strip.dds", 4, 1, {kRed, kGreen, kBlue, kWhite});
  sprites.stripAnimation = true;
  sprites.frameCount = 4;
  sprites.frameRate = 2;
  PlaceFirstAt(sprites, 16, 16);
  Make(sprites);
  std::vector<uint32_t> shown;
  // Only colour changes are kept, so the check is on the order of frames, not the moment each one
  // changes. At 2 frames a second, 0.1 s to 2.6 s spans all four frames and the start of a second
  // round.
  for (int step = 1; step <= 26; ++step) {
    const uint32_t colour = Frame(0.1f * step).At(16, 16) | 0xFF000000;
    if (shown.empty() || shown.back() != colour) shown.push_back(colour);
  }
  EXPECT_EQ(shown, (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite, kRed}));
}

TEST_F(SpriteDrawTest, BlendModesAndTheSecondPart) {
  // A half-transparent black sprite over the grey picture: 0x20 blended, 0x40 added.
  struct Case {
    int blendMode;
    bool second;
    uint32_t grey;
  };
  // Blended, black at about half alpha leaves 0x40 x 0.5 = 0x20 of the grey. Added, black adds
  // nothing, so 0x40 stays.
  const Case cases[] = {{0, false, 0x20}, {1, false, 0x40}, {0, true, 0x8F}, {1, true, 0xA0}};
  const DS_ImageFileLink white = Picture(L"white.dds", 1, 1, {kWhite});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blendMode << (c.second ? " with" : " without")
                                    << " a second picture");
    TestSprites sprites;
    LeftSquare(sprites);
    sprites.image = white;
    if (c.second) sprites.secondImage = white;
    sprites.colour.Set(0);
    sprites.transparency.Set(50);  // alpha 127
    sprites.blendMode.Set(c.blendMode);
    PlaceFirstAt(sprites, 16, 16);
    objects.clear();
    DS_SpriteArrayObj* run = Make(sprites);
    // Only a second picture gives the object a texture of its own. The first picture alone leaves
    // both queries empty.
    EXPECT_EQ(run->HasTexture(), c.second);
    EXPECT_EQ(run->GetTexture().Get() != nullptr, c.second);
    const Pixels pixels = Frame(0.1f);
    // The tolerance of 2 absorbs rounding from an alpha of 127 rather than an exact half.
    EXPECT_NEAR(static_cast<int>(pixels.At(16, 16) & 0xFF), static_cast<int>(c.grey), 2);
    DWORD blending = TRUE, dest = 0;
    device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    device()->GetRenderState(D3DRS_DESTBLEND, &dest);
    // After the frame, the device is left with blending off and the destination blend at inverse
    // source alpha, in every case.
    EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
    EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  }
}

TEST_F(SpriteDrawTest, CaptureFlagsWriteTheSpritesStraightOrAddThem) {
  TestSprites sprites;
  LeftSquare(sprites);
  sprites.image = Picture(L"white.dds", 1, 1, {kWhite});
  sprites.colour.Set(0x00808080);
  sprites.transparency.Set(50);
  PlaceFirstAt(sprites, 16, 16);
  DS_SpriteArrayObj* run = Make(sprites);
  // Updated once by hand because DrawOnly draws without stepping the object, so the sprite must
  // already stand at (16, 16).
  run->Update(0.1f);
  struct Case {
    uint32_t flags;
    int grey;  // 0x80 sprite at alpha 127 over 0x40
  };
  // Over a 0x40 background at about half alpha: blended gives 0x80 x 0.5 + 0x40 x 0.5 = 0x60.
  // Written straight keeps the sprite's 0x80. Added with source one gives 0x80 + 0x40 x 0.5 =
  // 0xA0.
  const Case cases[] = {
      {0, 0x60},                             // blended
      {DS_2D_Light::kCapturing, 0x80},       // written straight
      {DS_2D_Light::kMoreConsumers, 0x80},   // the same
      {DS_2D_Light::kAddNext, 0x80 + 0x20},  // source one, destination x (1 - alpha)
  };
  for (const Case& c : cases) {
    const Pixels pixels = DrawOnly(*run, c.flags);
    EXPECT_NEAR(static_cast<int>(pixels.At(16, 16) & 0xFF), c.grey, 2) << "flags " << c.flags;
  }
}

TEST_F(SpriteDrawTest, PaddedTexturesShowOnlyThePicture) {
  TestSprites sprites;
  LeftSquare(sprites);
  sprites.image = PictureFile(L"three.dds", 3, 3, std::vector<uint32_t>(9, kBlue));
  // Mode 2 puts the 3 x 3 picture in a 4 x 4 texture and scales the texture coordinates by 3 / 4,
  // so only the picture's texels are sampled.
  sprites.textureMode = 2;
  PlaceFirstAt(sprites, 16, 16);
  DS_SpriteArrayObj* run = Make(sprites);
  ASSERT_EQ(run->frames.uScale, 0.75f) << "a 3-texel picture in a 4-texel texture";
  const Pixels pixels = Frame(0.1f);
  // Row 30 and columns 1 and 30 lie just inside the sprite's edges. Coordinates past 0.75 would
  // sample the padding there instead of blue.
  for (int x : {1, 16, 30}) EXPECT_EQ(pixels.At(x, 30) | 0xFF000000, kBlue) << x;
}

TEST_F(SpriteDrawTest, TwentyThousandSpritesAreAllDrawn) {
  TestSprites sprites;
  sprites.size.Set(16);
  sprites.count.Set(20000);
  sprites.image = Picture(L"green.dds", 1, 1, {kGreen});
  // n counts init calls, so only the 20000th sprite comes into view, at (48, 16). Seeing it green
  // shows the draw got past the first batch.
  sprites.init = [n = 0](SpriteParticle& s) mutable {
    s.position = ++n == 20000 ? D3DXVECTOR3(48, 16, 0) : D3DXVECTOR3(-1000, -1000, 0);
  };
  DS_SpriteArrayObj* run = Make(sprites);
  const Pixels pixels = Frame(0.1f);
  EXPECT_EQ(run->ParticleCount(), 20000u);
  EXPECT_EQ(pixels.At(48, 16) | 0xFF000000, kGreen) << "the last sprite, in the second batch";
}

TEST_F(SpriteDrawTest, HostileObjectsDrawWhatTheyCan) {
  // Every sprite the cap allows, at once.
  TestSprites many;
  // 0xFFFFFFFF is written straight into the count. The object keeps only 65536 sprites, and all of
  // them are counted as drawn after a frame.
  many.count.Value() = 0xFFFFFFFF;
  many.size.Set(2);
  DS_SpriteArrayObj* crowd = Make(many);
  EXPECT_EQ(crowd->Sprites().size(), 65536u);
  Frame(0.1f);
  EXPECT_EQ(crowd->ParticleCount(), 65536u);
  objects.clear();

  // A strip of no frames shows the whole picture; a missing picture leaves the vertex colour.
  TestSprites strip;
  LeftSquare(strip);
  strip.image = FourColours();
  strip.stripAnimation = true;
  // A strip of 0 frames keeps the whole 2 x 2 picture on the sprite, so its corners still read red
  // and white after three frames.
  strip.frameCount = 0;
  strip.frameRate = 10;
  PlaceFirstAt(strip, 16, 16);
  TestSprites missing;
  LeftSquare(missing);
  // A link to a file that does not exist. The sprite still draws in its vertex colour, pure green.
  missing.image = DS_ImageFileLink(FileLinkKey{L"nowhere.dds", 3});
  missing.colour.Set(0x0000FF00);
  PlaceFirstAt(missing, 48, 16);
  Make(strip);
  Make(missing);
  Pixels pixels;
  // Several frames, so a strip that advanced would have changed the colours by the last one.
  for (float t : {0.1f, 0.3f, 0.5f}) pixels = Frame(t);
  EXPECT_EQ(pixels.At(8, 8) | 0xFF000000, kRed);
  EXPECT_EQ(pixels.At(24, 24) | 0xFF000000, kWhite);
  EXPECT_EQ(pixels.RgbAt(48, 16), 0x00FF00u);
}

TEST_F(SpriteDrawTest, OneObjectFillsTheSceneAtMostTheBoundsWorthOfTimes) {
  // Every sprite covers the whole scene and adds 1 to each channel of every pixel it
  // covers: what a pixel gains counts the sprites drawn over it.
  TestSprites sprites;
  sprites.count.Value() = 0xFFFFFFFF;
  sprites.size.Set(1000);
  sprites.image = Picture(L"white.dds", 1, 1, {kWhite});
  sprites.colour.Set(0x00010101);
  sprites.blendMode.Set(1);
  sprites.init = [](SpriteParticle& s) { s.position = D3DXVECTOR3(32, 16, 0); };
  DS_SpriteArrayObj* run = Make(sprites);
  ASSERT_EQ(run->Sprites().size(), 65536u);
  const Pixels pixels = Frame(0.1f);
  // Drawing stops after kMaxSpriteSceneCovers scene-covering sprites. Each sampled pixel gains
  // exactly that many steps of 1 over the 0x40 background.
  const uint32_t covers = static_cast<uint32_t>(kMaxSpriteSceneCovers);
  EXPECT_EQ(run->ParticleCount(), covers);
  // Every 7th column and 5th row, which reaches the corners and the middle of the scene.
  for (int y = 0; y < 32; y += 5)
    for (int x = 0; x < 64; x += 7)
      ASSERT_EQ(pixels.RgbAt(x, y), (0x40 + covers) * 0x010101u) << x << ", " << y;
}

TEST_F(SpriteDrawTest, ImageFramesChangeOnTheAnimationClockAndStillPicturesAreWrittenOnce) {
  TestSprites sprites;
  LeftSquare(sprites);
  sprites.image = Picture(L"still.dds", 1, 1, {kRed});
  // staticFrames 1 writes the sprite vertices once, when the object is made, and not on later
  // updates.
  sprites.staticFrames.Set(1);
  PlaceFirstAt(sprites, 16, 16);
  DS_SpriteArrayObj* run = Make(sprites);
  EXPECT_EQ(run->SpritesWritten(), 1u) << "written once the sprites are made";
  // The sprite moves to x 48, but its vertices are not rewritten, so red still shows at x 16.
  run->Sprites()[0].position.x = 48;  // moved, but never written again
  EXPECT_EQ(Frame(0.1f).At(16, 16) | 0xFF000000, kRed);

  // More durations than textures: a frame change writes the sprites again, and a frame past
  // the textures draws them untextured.
  run->frames.delays = {0.25f, 0.25f, 0.25f};
  // Three durations with only one texture make the frame index step 0, 1, 2 and back to 0. Each
  // change writes the vertices again.
  std::vector<uint32_t> frames;
  for (int step = 1; step <= 10; ++step) {
    const Pixels pixels = Frame(0.1f + 0.1f * step);
    const uint32_t frame = run->FrameIndex();
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
    // After the first change, the vertices are rewritten at x 48. Frame 0 has the red texture;
    // frames 1 and 2 have none and show the white vertex colour.
    if (frames.size() > 1) {  // written again where the sprite now stands
      EXPECT_EQ(pixels.At(48, 16) | 0xFF000000, frame == 0 ? kRed : kWhite) << "frame " << frame;
    }
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 2, 0}));
}

// More sprites need new buffers, which a still picture's updates never write: it writes
// them as it makes them.
TEST_F(SpriteDrawTest, AStillPictureShowsTheSpritesItGainsLater) {
  TestSprites sprites;
  sprites.size.Set(8);
  sprites.count.Set(1);
  sprites.image = Picture(L"still.dds", 1, 1, {kRed});
  sprites.staticFrames.Set(1);
  // Each new sprite stands 16 pixels right of the last, at 8, 24 and 40. A count of 3 fills those
  // places, and x 56 stays background.
  sprites.init = [n = 0](SpriteParticle& s) mutable { s.position = D3DXVECTOR3(8.0f + 16.0f * n++, 16, 0); };
  DS_SpriteArrayObj* run = Make(sprites);
  const uint32_t grey = kBackground & 0xFFFFFF;
  ExpectPixels(Frame(0.1f), {{8, 16, 0xFF0000, "the first sprite"}, {24, 16, grey, "no second yet"}});
  // Raising the count on the running object's own settings makes the next frame build bigger
  // buffers, which a still picture writes as it makes them.
  run->Source().count.Set(3);
  ExpectPixels(Frame(0.2f), {{8, 16, 0xFF0000, "the first sprite, in the new buffer"},
                             {24, 16, 0xFF0000, "the second"},
                             {40, 16, 0xFF0000, "the third"},
                             {56, 16, grey, "no fourth"}});
}

// With its default edges rain keeps falling: drops that leave at the bottom come back at
// the top.
TEST_F(SpriteDrawTest, RainKeepsFallingIntoTheView) {
  // Seeds the generator so the drops' random placement repeats from run to run.
  std::srand(1);
  DS_RainConstructor rain;
  rain.image = Picture(L"drop.dds", 1, 1, {kWhite});
  rain.size.Set(8);
  rain.count.Set(50);
  DS_SpriteArrayObj* run = Make(rain);
  float time = 0;
  // 180 steps of 1/60 s give three seconds of falling, long enough for drops to leave at the
  // bottom and come back.
  for (int frame = 0; frame < 180; ++frame) Step(time += 1.0f / 60);
  int inView = 0;
  for (const SpriteParticle& drop : run->Sprites())
    inView += drop.position.y > -drop.halfHeight && drop.position.y < 32 + drop.halfHeight ? 1 : 0;
  EXPECT_GE(inView, 10) << "of 50, after 3 s";
  const Pixels pixels = Frame(time += 1.0f / 60);
  int lit = 0;
  for (UINT y = 0; y < 32; ++y)
    for (UINT x = 0; x < 64; ++x) lit += pixels.RgbAt(x, y) != (kBackground & 0xFFFFFF) ? 1 : 0;
  EXPECT_GT(lit, 0) << "drops drawn";
}

TEST_F(SpriteDrawTest, RestartRewindsTheClocksAndTheSpritesState) {
  TestSprites sprites;
  sprites.count.Set(2);
  DS_SpriteArrayObj* run = Make(sprites);
  run->Update(0.1f);
  for (SpriteParticle& s : run->Sprites()) {
    // Every clock word gets a nonzero value and holder gets 2, to see which of them Restart
    // clears.
    s.timer = s.delay = s.releaseTime = s.holdClock = 1;
    s.holder = 2;
  }
  run->Restart();
  EXPECT_EQ(run->Source().frameTime, 0.0f);
  for (const SpriteParticle& s : run->Sprites()) {
    EXPECT_EQ(s.timer + s.delay + s.releaseTime + s.holdClock, 0.0f);
    EXPECT_EQ(s.holder, 2) << "not a restartable word";
  }
  std::vector<FloatRect> rects;
  // Returns false, yet still fills one rectangle per sprite.
  EXPECT_FALSE(run->CollectScreenRects(rects));
  EXPECT_EQ(rects.size(), 2u);
}

TEST_F(SpriteDrawTest, FramesAllocateNothingOnceRunning) {
  DS_FlowConstructor flow;
  flow.count.Set(500);
  flow.size.Set(4);
  flow.flowSpeed = 300;
  flow.lateralAmplitude.Set(5);
  flow.lateralRate.Set(8);
  // Mode 0 on all four edges, so sprites leave and come back during the run.
  for (DS_BoundControl& edge : flow.edges) edge.mode.Set(0);
  flow.image = Picture(L"drop.dds", 1, 1, {kWhite});
  Make(flow);
  // The first step builds the buffers. The counter starts only after it, so the 38 later steps
  // must allocate nothing.
  Step(0.05f);
  AllocationCounter counter;
  for (int step = 2; step < 40; ++step) Step(0.05f * step);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
