/*
 * Tests the text picture object: its archive block, its layout, and its drawing through the stored
 * text effect. TextPictureBytes writes one block with a distinct value in each field. Both archive
 * tests read it, one checking every field for text versions 1 and 2, the other saving it back byte
 * for byte. TextPictureTest places a 32 x 24 text in 64 x 32 pictures. TextPictureDrawTest adds
 * recording effects and turns on the noting light, so each case asserts which techniques ran and
 * what parameters they saw. The cases cover fade modes, fill animation, per-copy timelines and
 * missing resources.
 */
#include "objects/text/text_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/all_classes.h"
#include "core/links/named_file_link_data.h"
#include "core/timing/smart_timing.h"
#include "core/timing/timelines.h"
#include "sprite_fixtures.h"
#include "support/writing_stream.h"
#include "text_fixtures.h"

namespace {

using sprite_fixtures::ReadWhole;
using sprite_fixtures::UseFixedTimeline;
using sprite_fixtures::WriteSceneObjectBlock;
using text_fixtures::EffectDraw;
using text_fixtures::EffectDrawTest;

void WriteLinks(ArchiveWriter& w, const DS_NamedFileLinkData& links) {
  // The archive writes through a stream into the same writer, so the link data lands inline after
  // the bytes already in `w`.
  DS_IOF_Archive archive(std::make_unique<WritingStream>(w));
  WriteNamedFileLinkData(archive, links);
}

DS_NamedFileLinkData Links(std::vector<DS_ImageFileLink> links) { return DS_NamedFileLinkData(links); }

// A text picture block with its own value in every field; the text block of `textVersion`.
std::vector<uint8_t> TextPictureBytes(int textVersion) {
  ArchiveWriter w;
  w.Block(L"QXI_2DTex", 1).WString(L"text.fxo").Int64(77);
  // Twelve floats are four corners of x, y, z: corner 0 reads (1.5, 2.5, 3.5) and corner 3 reads
  // (10.5, 11.5, 12.5).
  for (int i = 0; i < 12; ++i) w.Float(1.5f + static_cast<float>(i));
  w.Int(-11).Int(0x102030).UInt(10).UInt(12).Int(-13).Int(0x405060).UInt(20).UInt(14);
  w.Int(1).Int(0x708090).UInt(40).UInt(8).UInt(15).UInt(90);
  WriteLinks(
      w, Links({DS_ImageFileLink(FileLinkKey{L"text.dds", 3}), DS_ImageFileLink(FileLinkKey{L"fx.dds", 4})}));
  w.Int(2);
  WriteLinks(w, Links({DS_ImageFileLink(FileLinkKey{L"fill.dds", 5})}));
  // These read back as fillScale 2.5 and speed 0.5, so both are scaled by 1/100 on reading.
  w.UInt(250).UInt(50);
  w.Int(0x0A0B0C).UInt(60).Int(0x0D0E0F).UInt(80).UInt(16).UInt(17).Int(3).Int(6);
  // The text's own random timeline follows inline; its last value is the fade-out range checked as
  // 70.
  w.Block(L"QXI_RandomTimeLine", 1).UInt(100).UInt(200).UInt(300).UInt(400).UInt(50).UInt(70);
  w.Block(L"QXI_Timing", 1);
  w.Block(L"QXI_Text", 1).Int(textVersion).WString(L"Hello");
  w.Int(1).WString(L"Serif").UInt(48).Int(-2).Int(-3).Int(0x00C0FFEE).UInt(30).Int(2).Int(1);
  // The third placement is only in text blocks above version 1; a version 1 read leaves it 0.
  if (textVersion > 1) w.Int(9);
  // The trailing scene object block supplies the name read back as "sprites".
  WriteSceneObjectBlock(w);
  return w.bytes();
}

TEST(TextPictureArchive, ReadsEveryFieldInOrder) {
  RegisterAllClasses();
  for (int textVersion : {1, 2}) {
    SCOPED_TRACE(textVersion);
    std::unique_ptr<QXI_2DTex> text = ReadWhole<QXI_2DTex>(TextPictureBytes(textVersion));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->effect.Value(), (FileLinkKey{L"text.fxo", 77}));
    EXPECT_EQ(text->quad.corners[0].Value(), D3DXVECTOR3(1.5f, 2.5f, 3.5f));
    EXPECT_EQ(text->quad.corners[3].Value(), D3DXVECTOR3(10.5f, 11.5f, 12.5f));
    EXPECT_EQ(text->value1.Value(), -11);
    EXPECT_EQ(text->colour1.Value(), 0x102030u);
    EXPECT_EQ(text->colour1.transparency.Value(), 10u);
    EXPECT_EQ(text->value2.Value(), 12u);
    EXPECT_EQ(text->value3.Value(), -13);
    EXPECT_EQ(text->colour2.Value(), 0x405060u);
    EXPECT_EQ(text->colour2.transparency.Value(), 20u);
    EXPECT_EQ(text->value4.Value(), 14u);
    EXPECT_EQ(text->shadowOn.Value(), 1);
    EXPECT_EQ(text->shadowColour.Value(), 0x708090u);
    EXPECT_EQ(text->shadowColour.transparency.Value(), 40u);
    EXPECT_EQ(text->shadowDistance.Value(), 8u);
    EXPECT_EQ(text->value5.Value(), 15u);
    EXPECT_EQ(text->shadowDirection.Value(), 90u);
    // A direction of 90 turns the unit x vector onto +y.
    EXPECT_NEAR(text->shadowDirection.UnitX().y, 1.0f, 1e-6f) << "the direction's vectors follow";
    ASSERT_EQ(text->textPictures.Value().imageLinks.size(), 2u);
    EXPECT_EQ(text->textPictures.Value().imageLinks[1].Value(), (FileLinkKey{L"fx.dds", 4}));
    EXPECT_EQ(text->fillMode.Value(), 2);
    ASSERT_EQ(text->fillPictures.Value().imageLinks.size(), 1u);
    EXPECT_FLOAT_EQ(text->fillScale.ScaledValue(), 2.5f);
    EXPECT_FLOAT_EQ(text->speed.ScaledValue(), 0.5f);
    EXPECT_EQ(text->colour3.Value(), 0x0A0B0Cu);
    EXPECT_EQ(text->colour3.transparency.Value(), 60u);
    EXPECT_EQ(text->colour4.Value(), 0x0D0E0Fu);
    EXPECT_EQ(text->colour4.transparency.Value(), 80u);
    EXPECT_EQ(text->value7.Value(), 16u);
    EXPECT_EQ(text->value8.Value(), 17u);
    EXPECT_EQ(text->fadeInMode.Value(), 3);
    EXPECT_EQ(text->fadeOutMode.Value(), 6);
    // The inline random timeline becomes the text's own timeline, not a shared one.
    auto* own = dynamic_cast<QXI_RandomTimeLine*>(text->ownTimeline.Get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ranges.fadeOut.Value(), 70u);

    const TextParams& p = text->params;
    EXPECT_EQ(p.text.Value(), L"Hello");
    EXPECT_EQ(p.face.Value(), L"Serif");
    EXPECT_EQ(p.size.Value(), 48u);
    EXPECT_EQ(p.fontValueA.Value(), -2);
    EXPECT_EQ(p.fontValueB.Value(), -3);
    EXPECT_EQ(p.fontColour.Value(), 0x00C0FFEEu);
    EXPECT_EQ(p.fontColour.transparency.Value(), 30u);
    EXPECT_EQ(p.verticalPlacement.Value(), 2);
    EXPECT_EQ(p.horizontalPlacement.Value(), 1);
    EXPECT_EQ(p.thirdPlacement.Value(), textVersion > 1 ? 9 : 0);
    EXPECT_EQ(text->name, L"sprites");
  }
}

TEST(TextPictureArchive, SavedBlockReadsBackTheSame) {
  RegisterAllClasses();
  std::unique_ptr<QXI_2DTex> text = ReadWhole<QXI_2DTex>(TextPictureBytes(2));
  ASSERT_NE(text, nullptr);
  // Shows a version 2 block saves back byte for byte; version 1 is not round-tripped here.
  EXPECT_EQ(sprite_fixtures::SavedBytes(*text), TextPictureBytes(2));
}

// A text of 32 x 24 scene pixels at (8, 4) over pictures of 64 x 32 texels: the text
// covers sx0 = 0.5 and sy0 = 0.75 of its picture; placed in the middle across and at the
// bottom, it starts at ox = 0.25, oy = 0.25. Drawn through the written effect.
class TextPictureTest : public EffectDrawTest {
 protected:
  // The quad spans x 8..40 and y 4..28. Its width 32 of 64 gives sx0 = 0.5 and its height 24 of 32
  // gives sy0 = 0.75. Centred across gives ox = (1 - 0.5) / 2 = 0.25; placed at the bottom gives
  // oy = 1 - 0.75 = 0.25.
  static constexpr float kOx = 0.25f, kOy = 0.25f, kSx0 = 0.5f, kSy0 = 0.75f;

  void SetUp() override {
    EffectDrawTest::SetUp();
    // The effect must be in the document before Make creates a run object that looks it up.
    StoreEffect(kEffect, "TextPictureEffect");
    text.effect.Set(kEffect);
    text.quad.SetCentered(D3DXVECTOR3(24, 16, 0), 32, 24);
    text.params.horizontalPlacement.Set(1);
    text.params.verticalPlacement.Set(2);
    text.params.fontColour.Set(0x00336699);
    text.shadowColour.Set(0x00112233);
    text.shadowDistance.Set(8);
    textLink = PictureFile(L"text.dds", 64, 32, 0xFFFFFFFF);
    effectLink = PictureFile(L"effect.dds", 64, 32, 0xFF808080);
    backgroundLink = PictureFile(L"background.dds", 16, 16, 0xFF0000FF);
    // Order matters: the text and effect pictures feed the shadow and main draws, and the third
    // picture is the one bound for the Background draw.
    text.textPictures.Set(Links({textLink, effectLink, backgroundLink}));
  }

  // The run-time object, its timeline fixed at `value` in `state`.
  QXI_TextObj& Make(float value, int state) {
    // Each call replaces and frees the previous run object, so references from an earlier Make
    // must not be kept.
    run.reset(static_cast<QXI_TextObj*>(text.CreateRenderObject()));
    UseFixedTimeline(run->Text().timing, value, state);
    return *run;
  }
  // The text the run object draws from, which holds the computed layout and the fill state the
  // fill test edits.
  QXI_2DTex& Made() { return static_cast<QXI_2DTex&>(run->Text()); }
  IDirect3DTexture9* TextureOf(const DS_ImageFileLink& link) {
    return document->GetTextureSet(link, 1).textures.front().Get();
  }

  const FileLinkKey kEffect{L"text.fxo", 0};
  QXI_2DTex text;
  DS_ImageFileLink textLink, effectLink, backgroundLink;
  std::unique_ptr<QXI_TextObj> run;
};

// The same through the recording effect, each draw noted.
class TextPictureDrawTest : public TextPictureTest {
 protected:
  void SetUp() override {
    TextPictureTest::SetUp();
    // Set after the base setup, so only draws made by the test itself are noted.
    noting->recording = true;
  }
  std::vector<std::string> Techniques() {
    std::vector<std::string> names;
    for (const EffectDraw& draw : noting->draws) names.push_back(draw.technique);
    return names;
  }

  // Lets tests check, through made(), that each recording effect reports Balanced after drawing.
  RecordingEffects recording;
};

TEST_F(TextPictureDrawTest, LayoutFollowsThePlacements) {
  Make(1, kTimelineOn);
  EXPECT_FLOAT_EQ(Made().sx0, kSx0);
  EXPECT_FLOAT_EQ(Made().sy0, kSy0);
  EXPECT_FLOAT_EQ(Made().ox, kOx);
  EXPECT_FLOAT_EQ(Made().oy, kOy);
  EXPECT_EQ(Made().mainMesh.Columns(), 1u);
  EXPECT_EQ(Made().backgroundMesh.Rows(), 1u);
}

TEST_F(TextPictureDrawTest, AnOffTimelineDrawsOnlyTheBackground) {
  DrawWith(Make(0, kTimelineOff));
  EXPECT_EQ(Techniques(), std::vector<std::string>{"Background"});
  // With the timeline off, only the background picture is bound.
  EXPECT_EQ(noting->draws[0].textures["TaxtImg"], TextureOf(backgroundLink));
  EXPECT_EQ(noting->draws[0].matrices.count("wvpMatrix"), 1u);
  EXPECT_TRUE(recording.made().back()->Balanced());
}

TEST_F(TextPictureDrawTest, ShadowThenTextWithTheirColoursAndShifts) {
  text.shadowOn.Set(1);
  DrawWith(Make(1, kTimelineOn));
  ASSERT_EQ(Techniques(), (std::vector<std::string>{"Background", "Shadow", "MainColorFill"}));
  const EffectDraw& shadow = noting->draws[1];
  EXPECT_EQ(shadow.textures.at("TaxtImg"), TextureOf(textLink));
  EXPECT_EQ(shadow.textures.at("TextEffect"), TextureOf(effectLink));
  // The shadow shift is shadowDistance over the picture width: 8 / 64 = 0.125 across, 0 down.
  EXPECT_EQ(shadow.floats.at("Shift"), (std::vector<float>{8.0f / 64, 0, 0, 0}));
  // The colour's low byte comes out first: 0x00112233 gives 0x33, 0x22, 0x11, with alpha 1.
  EXPECT_EQ(shadow.floats.at("Color"), (std::vector<float>{0x33 / 255.0f, 0x22 / 255.0f, 0x11 / 255.0f, 1}));
  const EffectDraw& main = noting->draws[2];
  EXPECT_EQ(main.floats.at("Shift"), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(main.floats.at("Color"), (std::vector<float>{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1}));
  // The last two values are the quad's centre, (24, 16).
  EXPECT_EQ(main.floats.at("fade_pos"), (std::vector<float>{0, 0, 24, 16}));
  EXPECT_EQ(main.floats.at("Fade_Alpha"), std::vector<float>{1});
  // Starting at 1 means a read of 0 shows the draw left clip planes off.
  DWORD clipPlanes = 1;
  device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipPlanes);
  EXPECT_EQ(clipPlanes, 0u);
}

TEST_F(TextPictureDrawTest, FadeModesAtHalfway) {
  struct Case {
    int mode, state;
    float alpha, sx, sy, fx, fy;
  };
  const int in = kTimelineFadingIn, out = kTimelineFadingOut;
  // The timeline sits at 0.5. For mode 2 fading in, the shift is (0.25 - 1) * 0.5 = -0.375; fading
  // out it is (0.25 + 0.5) * 0.5 = 0.375.
  const Case cases[] = {
      {0, in, 1, 0, 0, 0, 0},
      {1, in, 0.5f, 0, 0, 0, 0},
      {1, out, 0.5f, 0, 0, 0, 0},
      {2, in, 1, (kOx - 1) * 0.5f, 0, 0, 0},
      {2, out, 1, (kOx + kSx0) * 0.5f, 0, 0, 0},
      {3, in, 1, (kOx + kSx0) * 0.5f, 0, 0, 0},
      {3, out, 1, (kOx - 1) * 0.5f, 0, 0, 0},
      {4, in, 1, 0, (kOy + kSy0) * 0.5f, 0, 0},
      {4, out, 1, 0, (kOy - 1) * 0.5f, 0, 0},
      {5, in, 1, 0, (kOy - 1) * 0.5f, 0, 0},
      {5, out, 1, 0, (kOy + kSy0) * 0.5f, 0, 0},
      {6, in, 1, 0, 0, 0, 0.5f},
      {7, out, 1, 0, 0, 0.5f, 0},
      {8, in, 1, 0, 0, 0.5f, 0.5f},
      {9, out, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.state);
    text.fadeInMode.Set(c.mode);
    text.fadeOutMode.Set(c.mode);
    noting->draws.clear();
    DrawWith(Make(0.5f, c.state));
    // The shadow is off, so only Background and the main draw are expected.
    ASSERT_EQ(noting->draws.size(), 2u);
    const EffectDraw& main = noting->draws[1];
    EXPECT_FLOAT_EQ(main.floats.at("Fade_Alpha")[0], c.alpha);
    const std::vector<float>& shift = main.floats.at("Shift");
    EXPECT_FLOAT_EQ(shift[0], c.sx);
    EXPECT_FLOAT_EQ(shift[1], c.sy);
    // The last two shift values are the same shift in scene pixels of the 32 x 24 text: -0.375
    // gives -12.
    EXPECT_FLOAT_EQ(shift[2], 32 * c.sx);
    EXPECT_FLOAT_EQ(shift[3], 24 * c.sy);
    EXPECT_FLOAT_EQ(main.floats.at("fade_pos")[0], c.fx);
    EXPECT_FLOAT_EQ(main.floats.at("fade_pos")[1], c.fy);
  }
}

TEST_F(TextPictureDrawTest, FillPictureScaleAndFrames) {
  text.fillMode.Set(1);
  text.fillScale.Set(200);
  const DS_ImageFileLink fillLink = PictureFile(L"fill.dds", 8, 4, 0xFF00FF00);
  text.fillPictures.Set(Links({fillLink}));
  DrawWith(Make(1, kTimelineOn));
  ASSERT_EQ(Techniques(), (std::vector<std::string>{"Background", "MainTexFill"}));
  // fillScale 200 means 2.0, so the 8 x 4 fill gives 1 / (8 * 2) = 1/16 and 1 / (4 * 2) = 1/8.
  EXPECT_EQ(noting->draws[1].floats.at("fill_tex_scale"), (std::vector<float>{1.0f / 16, 1.0f / 8}));
  EXPECT_EQ(noting->draws[1].textures.at("Filling"), document->GetTextureSet(fillLink, 4).textures[0].Get());

  // Three frames of 0.1 s on the local time, which runs at the speed factor and steps at
  // most 0.2 s.
  QXI_2DTex& made = Made();
  made.fill.textures.resize(3);
  made.fill.delays = {0.1f, 0.1f, 0.1f};
  // Speed 50 halves the local time.
  made.speed.Set(50);
  struct Step {
    float time;
    float local;
    uint32_t frame;
  };
  // The local time follows half the time passed, but a jump from 0.96 to 3.0 adds only the 0.2 s
  // cap, 0.1 local, giving 0.58. Going back to 1.0 leaves it unchanged. The frames step once per
  // update after 0.1 s of local time since the last change: frame 2 shows at 0.28, holds at 0.35,
  // and wraps to 0 at 0.45.
  const Step steps[] = {{0.1f, 0.05f, 0},  {0.3f, 0.15f, 1}, {0.46f, 0.23f, 1},
                        {0.56f, 0.28f, 2}, {0.7f, 0.35f, 2}, {0.9f, 0.45f, 0},
                        {0.96f, 0.48f, 0}, {3.0f, 0.58f, 1}, {1.0f, 0.58f, 1}};
  for (const Step& s : steps) {
    run->Update(s.time);
    EXPECT_NEAR(made.localTime, s.local, 1e-5f) << s.time;
    EXPECT_EQ(made.fill.frame.index, s.frame) << s.time;
  }
}

// Every copy of a text runs a timeline of its own: a copy restarted later, as its slide
// restarts it, restarts its own, and the text an earlier copy shows stays.
TEST_F(TextPictureTest, EachCopyRunsItsOwnTimeline) {
  text.timing.Value() = kTimingRandom;
  auto& own = dynamic_cast<QXI_RandomTimeLine&>(*text.ownTimeline);
  // A fade-in of 0 turns the text on at once; the 100000 bounds keep it on.
  own.ranges.fadeIn.Set(0);  // on at once, for 1000 s
  own.ranges.second.low.Set(100000);
  own.ranges.second.high.Set(100000);
  auto* first = static_cast<QXI_TextObj*>(text.CreateRenderObject());
  // Only the first copy is in the list DrawFrame draws.
  const std::vector<DS_SafePtr<QXI_RenderObj>> objects = {DS_SafePtr<QXI_RenderObj>(first)};
  // Two ticks carry the first copy's timeline to on before the second copy exists.
  first->Tick(0.1f);
  first->Tick(0.2f);
  ASSERT_EQ(first->Text().timing.Current()->GetState(), kTimelineOn);
  const std::unique_ptr<QXI_TextObj> second(static_cast<QXI_TextObj*>(text.CreateRenderObject()));
  // Restarting the second copy must not touch the first copy's timeline, which the drawn pixels
  // then show.
  second->RestartIfEnabled();
  QXI_Timing* timelines[] = {text.ownTimeline.Get(), first->Text().timing.Current(),
                             second->Text().timing.Current()};
  EXPECT_NE(timelines[0], timelines[1]);
  EXPECT_NE(timelines[0], timelines[2]);
  EXPECT_NE(timelines[1], timelines[2]);
  EXPECT_EQ(dynamic_cast<QXI_RandomTimeLine&>(*timelines[2]).ranges.second.low.Value(), 100000u) << "a copy";
  EXPECT_EQ(timelines[2]->GetState(), kTimelineOff) << "restarted";

  const Pixels pixels = DrawFrame(objects);
  // The font colour by the grey effect picture, opaque over the blue background.
  const uint32_t inside = pixels.RgbAt(24, 16);
  // Expect the font colour times the grey effect value 0x80 / 0xFF in each channel, within 2.
  EXPECT_NEAR(static_cast<int>(inside >> 16), 0x99 * 0x80 / 0xFF, 2);
  EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0x66 * 0x80 / 0xFF, 2);
  EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x33 * 0x80 / 0xFF, 2);
}

TEST_F(TextPictureDrawTest, MissingPiecesDrawWhatTheyCan) {
  struct Case {
    const char* what;
    std::function<void(QXI_2DTex&)> change;
    std::vector<std::string> drawn;
    bool dropEffect = false;  // the document had no effect for the link
  };
  // Every case but the last draws nothing at all, not even the background. The zero-size quad with
  // fill scale 0 still draws Background and MainTexFill.
  const Case cases[] = {
      {"no effect", [](QXI_2DTex&) {}, {}, true},
      {"no pictures", [](QXI_2DTex& t) { t.textPictures.Set(DS_NamedFileLinkData()); }, {}},
      {"text only", [this](QXI_2DTex& t) { t.textPictures.Set(Links({textLink})); }, {}},
      {"missing files",
       [](QXI_2DTex& t) {
         t.textPictures.Set(Links({DS_ImageFileLink(L"a.dds"), DS_ImageFileLink(L"b.dds")}));
       },
       {}},
      {"zero quad and fill scale",
       [](QXI_2DTex& t) {
         t.quad.SetCentered(D3DXVECTOR3(0, 0, 0), 0, 0);
         t.fillMode.Set(1);
         t.fillScale.Set(0);
       },
       {"Background", "MainTexFill"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied so the quad and pictures can be restored after each case; fillMode is reset to 0
    // instead.
    QXI_2DTex saved(text);
    c.change(text);
    noting->draws.clear();
    QXI_TextObj& made = Make(1, kTimelineOn);
    // Drops the effect after creation, as if the document held none for the link.
    if (c.dropEffect) Made().effectObject.Reset();
    DrawWith(made);
    EXPECT_EQ(Techniques(), c.drawn);
    // Zero sizes and a zero fill scale must still give finite parameters for every noted float.
    for (const EffectDraw& draw : noting->draws)
      for (const auto& [name, values] : draw.floats)
        for (float value : values) EXPECT_TRUE(std::isfinite(value)) << name;
    for (const auto& record : recording.made()) EXPECT_TRUE(record->Balanced());
    EXPECT_TRUE(std::isfinite(Made().ox) && std::isfinite(Made().oy));
    text.quad.CopyCorners(saved.quad);
    text.textPictures.Set(saved.textPictures.Value());
    text.fillMode.Set(0);
  }
}

}  // namespace
