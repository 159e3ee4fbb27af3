/*
 * Tests text objects built on the sprite chain drawn by an effect. It covers how each stored
 * version is read, how a render object places, scrolls and hit-tests its sprite, and what it
 * passes to the effect when drawn. The archive tests write the whole chain with WriteStaticText
 * and read it with ReadWhole, so each read also proves that the reader stopped at the chain's end.
 * The scene tests change and inspect the render object's controller, reached through Controller(),
 * not the text they built. The draw tests use EffectDrawTest to look at the recorded effect calls
 * and at back-buffer pixels.
 */
#include "objects/text/sprite_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/all_classes.h"
#include "core/text/guid_text.h"
#include "core/timing/timelines.h"
#include "objects/effect_sprites/fx_objects.h"
#include "sprite_fixtures.h"
#include "text_fixtures.h"

namespace {

using sprite_fixtures::FixedTimeline;
using sprite_fixtures::ReadWhole;
using sprite_fixtures::SceneTest;
using sprite_fixtures::UseFixedTimeline;
using sprite_fixtures::WriteSpriteBlock;
using text_fixtures::EffectDraw;
using text_fixtures::EffectDrawTest;

// The same link is stored in blocks and used by drawing to find the effect.
const FileLinkKey kSpriteEffect{L"assetpak.dll", 97};
const GUID kStoredKey = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// The effect-drawn sprite chain under a text block: the still object's centre and, from
// version 2, its box; the effect link; the sprite base.
void WriteFxChain(ArchiveWriter& w, int statVersion) {
  // The still block holds the centre x, y, z. From version 2 it also stores box height 24, then
  // width 40.
  w.Block(L"DS_StatBaseFXCtrl", statVersion).Float(30.5f).Float(12.25f).Float(0.5f);
  if (statVersion > 1) w.UInt(24).UInt(40);
  w.Block(L"DS_BaseFXCtrl", 1);
  w.Block(L"DS_FXParticleSystemCtrl", 1).WString(kSpriteEffect.name).Int64(kSpriteEffect.id);
  // A version 7 sprite block over a version 2 view with default values, so count 12 is the last
  // field read.
  WriteSpriteBlock(w, 7);
}

// A text block of `version` with legacy timings a = 250, b = 120, `c`, d = 400.
void WriteStaticText(ArchiveWriter& w, int version, uint32_t c = 35, int statVersion = 2) {
  w.Block(L"DS_StaticTextConstructor", version).Int(-4).Int(6).WString(L"Go on");
  w.Int(40).UInt(400).Int(3).WString(L"Serif");
  // Only versions 0 and 1 store the four legacy timings, and only version 3 and up store the key.
  // Version 2 stores neither.
  if (version < 2) w.UInt(250).UInt(120).UInt(c).UInt(400);
  if (version >= 3) w.Guid(kStoredKey).WString(L"key text").Bool(false);
  WriteFxChain(w, statVersion);
}

TEST(SpriteTextArchive, StaticTextVersions) {
  RegisterAllClasses();
  struct Case {
    int version;
    uint32_t c;
    bool randomTimeline;
    bool storedKey;
  };
  // Version 1 with c = 0 gets no random timeline, while c = 35 gets one, as version 0 does.
  // Versions without a key keep an empty name and flag 1.
  const Case cases[] = {{0, 35, true, false},
                        {1, 0, false, false},
                        {1, 35, true, false},
                        {2, 35, false, false},
                        {3, 35, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " c " << c.c);
    ArchiveWriter w;
    WriteStaticText(w, c.version, c.c);
    std::unique_ptr<DS_StaticTextConstructor> text = ReadWhole<DS_StaticTextConstructor>(w.bytes());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textA.Value(), -4);
    EXPECT_EQ(text->textB.Value(), 6);
    EXPECT_EQ(text->text.Value(), L"Go on");
    EXPECT_EQ(text->font.Value(), (FontData{40, 400, 3, L"Serif"}));
    EXPECT_EQ(text->centre.Value(), D3DXVECTOR3(30.5f, 12.25f, 0.5f));
    EXPECT_EQ(text->boxHeight.Value(), 24u);
    EXPECT_EQ(text->boxWidth.Value(), 40u);
    EXPECT_EQ(text->effect.Value(), kSpriteEffect);
    EXPECT_EQ(text->count.Value(), 12u) << "the sprite block comes last";
    EXPECT_EQ(IsEqualGUID(text->imageKey.guid, kStoredKey), c.storedKey);
    EXPECT_EQ(text->imageKey.name, c.storedKey ? L"key text" : L"");
    EXPECT_EQ(text->imageKey.flag, c.storedKey ? 0 : 1);
    auto* random = dynamic_cast<QXI_RandomTimeLine*>(text->timing.Current());
    ASSERT_EQ(random != nullptr, c.randomTimeline);
    if (!random) continue;
    // Hundredths, as the oldest blocks stored them: d / 10, c / 10, a / 10, b / 10.
    EXPECT_EQ(random->ranges.first.low.Value(), 40u);
    EXPECT_EQ(random->ranges.first.high.Value(), 40u);
    EXPECT_EQ(random->ranges.second.low.Value(), 3u);
    EXPECT_EQ(random->ranges.second.high.Value(), 3u);
    // Integer division drops the remainder, so a = 250 gives 25 and b = 120 gives 12.
    EXPECT_EQ(random->ranges.fadeIn.Value(), 25u);
    EXPECT_EQ(random->ranges.fadeOut.Value(), 12u);
  }
}

TEST(SpriteTextArchive, OlderStillBlockKeepsTheBox) {
  RegisterAllClasses();
  ArchiveWriter w;
  // A version 3 text over a version 1 still block has no box fields, so the box stays 0. Reading
  // count 12 proves the reader did not expect them.
  WriteStaticText(w, 3, 0, 1);
  std::unique_ptr<DS_StaticTextConstructor> text = ReadWhole<DS_StaticTextConstructor>(w.bytes());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->boxHeight.Value(), 0u);
  EXPECT_EQ(text->boxWidth.Value(), 0u);
  EXPECT_EQ(text->count.Value(), 12u);
}

TEST(SpriteTextArchive, ScrollingAndLinkBlocks) {
  RegisterAllClasses();
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    // Speed 7 and direction 3 are stored first. From version 2 the vertical repeat 8.5 and then
    // the horizontal 2.5 follow, and version 1 leaves both at 0.
    w.Block(L"DS_ScrollingTextConstructor", version).UInt(7).Int(3);
    if (version >= 2) w.Float(8.5f).Float(2.5f);
    WriteStaticText(w, 3);
    auto scrolling = ReadWhole<DS_ScrollingTextConstructor>(w.bytes());
    ASSERT_NE(scrolling, nullptr);
    EXPECT_EQ(scrolling->speed.Value(), 7u);
    EXPECT_EQ(scrolling->direction.Value(), 3);
    EXPECT_EQ(scrolling->repeatV, version >= 2 ? 8.5f : 0.0f);
    EXPECT_EQ(scrolling->repeatH, version >= 2 ? 2.5f : 0.0f);
    EXPECT_EQ(scrolling->text.Value(), L"Go on");
  }
  ArchiveWriter w;
  w.Block(L"DS_TextLinkConstructor", 1).UInt(5);
  WriteStaticText(w, 3);
  auto link = ReadWhole<DS_TextLinkConstructor>(w.bytes());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->targetSlide.Value(), 5u);
  EXPECT_EQ(link->boxWidth.Value(), 40u);
  // The link saves exactly the bytes it was read from, the whole chain included.
  EXPECT_EQ(sprite_fixtures::SavedBytes(*link), w.bytes());
}

// Texts in a 200 x 100 scene without a device.
class SpriteTextTest : public SceneTest {
 protected:
  template <class T>
  DS_FXObj& Make(T& text) {
    // The created object is owned by `run`, which replaces any earlier one.
    run.reset(static_cast<DS_FXObj*>(text.CreateRenderObject()));
    return *run;
  }
  std::unique_ptr<DS_FXObj> run;
};

TEST_F(SpriteTextTest, TheSpriteStandsInTheBoxWithTheFadedColour) {
  DS_StaticTextConstructor text;
  text.centre.Set(D3DXVECTOR3(40, 30, 0));
  text.boxWidth.Set(33);
  text.boxHeight.Set(10);
  text.colour.Set(0x00336699);
  text.transparency.Set(20);
  DS_FXObj& made = Make(text);
  // Transparency 20 leaves 80 percent of 255, which is 204, and pulse 0.5 makes that 102 (0x66).
  // The colour bytes come out reversed, so 0x336699 becomes 0x996633.
  made.Sprites()[0].pulse = 0.5f;
  made.Update(0.1f);
  const SpriteParticle& sprite = made.Sprites()[0];
  EXPECT_EQ(sprite.position, D3DXVECTOR3(40, 30, 0));
  // Half the box: 33 / 2 = 16.5 and 10 / 2 = 5.
  EXPECT_FLOAT_EQ(sprite.halfWidth, 16.5f);
  EXPECT_FLOAT_EQ(sprite.halfHeight, 5);
  EXPECT_EQ(sprite.colour, 0x66996633u) << "alpha 204 x 0.5, red from the low byte";
}

TEST_F(SpriteTextTest, AnObjectNotYetPlacedIsCentredWithAFreshKey) {
  DS_StaticTextConstructor text;
  text.centre.Set(D3DXVECTOR3(3, 4, 0));
  const GUID before = text.imageKey.guid;
  // With keepId false, the clone moves to the scene centre (200/2, 100/2), gets a new key, and
  // then sets keepId.
  text.keepId = false;
  DS_FXObj& made = Make(text);
  auto& clone = static_cast<DS_StaticTextConstructor&>(made.Controller());
  EXPECT_EQ(clone.centre.Value(), D3DXVECTOR3(100, 50, 0));
  EXPECT_FALSE(IsEqualGUID(clone.imageKey.guid, before));
  EXPECT_TRUE(clone.keepId);
}

TEST_F(SpriteTextTest, ScrollingOffsetsAndShifts) {
  struct Case {
    int direction;
    uint32_t speed;
    float offH, offV, shiftH, shiftV;
  };
  const float third = 1.0f / 3;
  const Case cases[] = {
      {1, 5, third, -0.5f, 0, -0.5f},
      {0, 5, third, 0.5f, 0, 0.5f},
      {2, 4, third + 0.625f, 0, 3 * (third + 0.625f) - 1, 0},
      {3, 2, third - 1.25f, 0, 3 * (third - 1.25f) + 1, 0},
      {7, 5, third, 0, 0, 0},  // no direction: no scrolling, shifted across
      {0, 0, third, 0, 0, 1},  // speed 0: still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " speed " << c.speed);
    DS_ScrollingTextConstructor text;
    text.direction.Set(c.direction);
    text.speed.Set(c.speed);
    DS_FXObj& made = Make(text);
    // Each update passes an absolute time from 0.1 to 2.5 s.
    for (int i = 1; i <= 25; ++i) made.Update(0.1f * static_cast<float>(i));
    auto& clone = static_cast<DS_ScrollingTextConstructor&>(made.Controller());
    EXPECT_NEAR(clone.offsetH, c.offH, 1e-4f);
    EXPECT_NEAR(clone.offsetV, c.offV, 1e-4f);
    EXPECT_NEAR(clone.shiftH, c.shiftH, 1e-4f);
    EXPECT_NEAR(clone.shiftV, c.shiftV, 1e-4f);
  }
}

TEST_F(SpriteTextTest, ScrollingStopsAtZeroWhileOffAndRepeatsByTheDivisors) {
  DS_ScrollingTextConstructor text;
  text.direction.Set(0);
  text.speed.Set(1);
  text.boxWidth.Set(64);
  text.boxHeight.Set(16);
  text.repeatH = 32;
  DS_FXObj& made = Make(text);
  auto& clone = static_cast<DS_ScrollingTextConstructor&>(made.Controller());
  made.Update(0.1f);
  // Speed 1 in direction 0 gives an offsetV of 0.1 after the first update.
  EXPECT_NEAR(clone.offsetV, 0.1f, 1e-6f);
  // While the timeline is off, the update resets both offsets to 0 instead of holding them.
  FixedTimeline& timeline = UseFixedTimeline(clone.timing, 0, kTimelineOff);
  made.Update(0.2f);
  EXPECT_EQ(clone.offsetV, 0);
  EXPECT_EQ(clone.offsetH, 0);
  timeline.state = kTimelineOn;
  made.Update(0.3f);
  EXPECT_NEAR(clone.offsetV, 0.1f, 1e-6f) << "on again, from 0";
  // A repeatH of 32 over a box width of 64 makes u reach 2.
  const SpriteParticle::TexRange& range = made.Sprites()[0].texRect;
  EXPECT_EQ(range.uPlus, 2.0f);
  EXPECT_EQ(range.vPlus, 1.0f) << "a divisor of 0 shows the picture once";
  EXPECT_EQ(range.uMinus, 0.0f);
}

class SpriteTextDrawTest : public EffectDrawTest {
 protected:
  void SetUp() override {
    EffectDrawTest::SetUp();
    // A smaller back buffer for the pixel checks.
    document->Frame().width = 64;
    document->Frame().height = 32;
  }
  template <class T>
  DS_FXObj& Make(T& text) {
    // A 16 x 8 box centred at (16, 16) spans x 8..24 and y 12..20. The pixel and hit checks rely
    // on this.
    text.centre.Set(D3DXVECTOR3(16, 16, 0));
    text.boxWidth.Set(16);
    text.boxHeight.Set(8);
    text.effect.Set(kSpriteEffect);
    run.reset(static_cast<DS_FXObj*>(text.CreateRenderObject()));
    // One update places the sprite before it is drawn.
    run->Update(0.1f);
    return *run;
  }
  std::unique_ptr<DS_FXObj> run;
};

TEST_F(SpriteTextDrawTest, StillAndScrollingTextsSetTheirEffect) {
  RecordingEffects recording;
  noting->recording = true;
  // Stored under the same link Make sets; without it nothing is drawn.
  StoreEffect(kSpriteEffect, "SpriteEffect");
  const GUID picture = StoreGuidPicture(8, 8, 0xFFFFFFFF);
  // Drawing must bind this stored texture as Texture1.
  IDirect3DTexture9* stored = document->GetStoredTexture(picture).Get();
  ASSERT_NE(stored, nullptr);

  DS_StaticTextConstructor still;
  still.imageKey.guid = picture;
  DrawWith(Make(still));
  ASSERT_EQ(noting->draws.size(), 1u);
  EXPECT_EQ(noting->draws[0].slot, "PCT");
  EXPECT_EQ(noting->draws[0].technique, "CommonVretexColor");
  EXPECT_EQ(noting->draws[0].textures.at("Texture1"), stored);

  DS_StaticTextConstructor fresh;  // a key of its own: no stored picture
  noting->draws.clear();
  DrawWith(Make(fresh));
  ASSERT_EQ(noting->draws.size(), 1u);
  EXPECT_EQ(noting->draws[0].textures.at("Texture1"), nullptr);

  DS_ScrollingTextConstructor scrolling;
  scrolling.imageKey.guid = picture;
  scrolling.direction.Set(2);
  scrolling.speed.Set(1);
  noting->draws.clear();
  DrawWith(Make(scrolling));
  ASSERT_EQ(noting->draws.size(), 1u);
  EXPECT_EQ(noting->draws[0].technique, "ScrollText");
  EXPECT_EQ(noting->draws[0].textures.at("Texture1"), stored);
  const float shiftH = 3 * (1.0f / 3 + 0.1f) - 1;
  // The horizontal shift goes in Shift's first component, and the vertical shift is 0.
  ASSERT_EQ(noting->draws[0].floats.at("Shift").size(), 2u);
  EXPECT_NEAR(noting->draws[0].floats.at("Shift")[0], shiftH, 1e-5f);
  EXPECT_EQ(noting->draws[0].floats.at("Shift")[1], 0.0f);
  for (const auto& record : recording.made()) EXPECT_TRUE(record->Balanced());
}

TEST_F(SpriteTextDrawTest, WithoutTheEffectNothingIsDrawn) {
  noting->recording = true;
  DS_StaticTextConstructor still;
  DrawWith(Make(still));
  EXPECT_TRUE(noting->draws.empty());
}

// The written effect: the picture's white x the sprite's red, over the grey scene.
TEST_F(SpriteTextDrawTest, TextPixelsThroughTheWrittenEffect) {
  StoreEffect(kSpriteEffect, "SpriteEffect");
  DS_StaticTextConstructor still;
  still.imageKey.guid = StoreGuidPicture(8, 8, 0xFFFFFFFF);
  DS_FXObj& made = Make(still);
  device()->BeginScene();
  // The scene is drawn first, so points outside the box show its grey.
  light->ClearAndDrawQuad();
  made.Draw(*light);
  device()->EndScene();
  const Pixels pixels = BackBuffer();
  ExpectPixels(pixels, {{16, 16, 0xFF0000, "inside the box: the text in the sprite's red"},
                        {10, 14, 0xFF0000, "near its left edge"},
                        {16, 24, 0x404040, "below the box: the scene"},
                        {40, 16, 0x404040, "right of the box"}});
}

TEST_F(SpriteTextDrawTest, LinkHitsItsBoxAndAnswersOnlyWhileLive) {
  DS_TextLinkConstructor link;
  DS_FXObj& made = Make(link);
  auto& clone = static_cast<DS_TextLinkConstructor&>(made.Controller());
  clone.boxWidth.Set(9);  // halves to 4
  struct Case {
    float x, y;
    bool hit;
  };
  // A half width of 4 and a half height of 4 around (16, 16) give hits from 12 to 20 on each axis,
  // ends included.
  const Case cases[] = {{16, 16, true},  {12, 12, true},  {20, 20, true},    {20.5f, 16, false},
                        {11, 16, false}, {16, 11, false}, {16, 20.5f, false}};
  for (const Case& c : cases) EXPECT_EQ(clone.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;

  SetCursor(nullptr);
  // Over the box it answers 1 and sets the hand cursor; outside the box it answers 0.
  EXPECT_EQ(made.OnMouseOver(16, 16), 1);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(made.OnMouseOver(40, 16), 0);
  SetCursor(nullptr);
  // While the timeline is off, the link neither answers nor sets a cursor.
  UseFixedTimeline(clone.timing, 0, kTimelineOff);
  EXPECT_EQ(made.OnMouseOver(16, 16), 0);
  EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace
