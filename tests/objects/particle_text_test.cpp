/*
 * Checks the particle text objects. The reading test writes a static text block over a still
 * object's saved chain and reads it back as a still text, a scrolling text and a link text. The
 * drawing tests build each text through Make, whose returned controller is the running copy, and
 * check which effect techniques a Draw begins and with which parameters. Scrolling is driven by
 * CycleTimeline, and the last test draws through the stored effect to check pixels.
 */
#include "objects/text/particle_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/all_classes.h"
#include "particles_classic/system/particle_system_mech.h"
#include "sprite_fixtures.h"
#include "text_fixtures.h"

namespace {

using sprite_fixtures::ReadWhole;
using sprite_fixtures::SavedBytes;
using sprite_fixtures::UseFixedTimeline;
using text_fixtures::EffectDrawTest;

// The key under which StoreEffect stores the text effect before the drawing tests.
const FileLinkKey kTextEffect{L"assetpak.dll", 198};

// A still object's stored chain with a quad of its own, as the parent of the texts.
std::vector<uint8_t> StaticObjectChain() {
  QXI_StaticObject parent;
  // Centred on (30, 20) with 12 × 8, its corner 0 lies at (24, 16), which the reader checks.
  parent.quad.SetCentered(D3DXVECTOR3(30, 20, 0), 12, 8);
  parent.spinSpeed.Set(0);
  parent.name = L"text quad";
  return SavedBytes(parent);
}

void WriteTextObjectBlock(ArchiveWriter& w) {
  // Stored order: text, face, font value, two ints, font colour, three ints, colour 1, two
  // unsigned values, a signed value, colour 2 and an unsigned value; the checks map -2 to
  // fontValueB and 5 to values[2].
  w.WString(L"Hello").WString(L"Serif").UInt(48).Int(-1).Int(-2).Int(0x010203);
  w.Int(3).Int(4).Int(5).Int(0x040506).UInt(6).UInt(7).Int(-8).Int(0x070809).UInt(9);
}

void WriteStaticTextBlock(ArchiveWriter& w) {
  w.Block(L"DS_StaticText", 1);
  WriteTextObjectBlock(w);
  // Shadow on, its colour and transparency 40, distance 8 and direction 90 (read as a unit x of
  // (0, 1)), then two colours each followed by its transparency, then two more values.
  w.Int(1).Int(0x112233).UInt(40).UInt(8).UInt(90).Int(0x445566).UInt(10).Int(0x778899).UInt(20);
  w.UInt(11).UInt(12);
  // The still object's chain follows the text fields and supplies the quad and the name.
  w.Bytes(StaticObjectChain());
}

TEST(ParticleTextArchive, ReadsTheTextsOverTheStillObjectChain) {
  RegisterAllClasses();
  ArchiveWriter w;
  WriteStaticTextBlock(w);
  auto text = ReadWhole<DS_StaticText>(w.bytes());
  ASSERT_NE(text, nullptr);
  const TextObjectParams& p = text->textParams;
  EXPECT_EQ(p.text.Value(), L"Hello");
  EXPECT_EQ(p.face.Value(), L"Serif");
  EXPECT_EQ(p.fontValue.Value(), 48u);
  EXPECT_EQ(p.fontValueB.Value(), -2);
  EXPECT_EQ(p.fontColour.Value(), 0x010203u);
  EXPECT_EQ(p.values[2].Value(), 5);
  EXPECT_EQ(p.colour1.Value(), 0x040506u);
  EXPECT_EQ(p.values2[1].Value(), 7u);
  EXPECT_EQ(p.value3.Value(), -8);
  EXPECT_EQ(p.colour2.Value(), 0x070809u);
  EXPECT_EQ(p.value4.Value(), 9u);
  EXPECT_EQ(text->shadowOn.Value(), 1);
  EXPECT_EQ(text->shadowColour.Value(), 0x112233u);
  EXPECT_EQ(text->shadowColour.transparency.Value(), 40u);
  EXPECT_EQ(text->shadowDistance.Value(), 8u);
  EXPECT_NEAR(text->shadowDirection.UnitX().y, 1.0f, 1e-6f);
  EXPECT_EQ(text->secondColour.Value(), 0x445566u);
  EXPECT_EQ(text->secondColour.transparency.Value(), 10u);
  EXPECT_EQ(text->thirdColour.Value(), 0x778899u);
  EXPECT_EQ(text->thirdColour.transparency.Value(), 20u);
  EXPECT_EQ(text->valueE.Value(), 11u);
  EXPECT_EQ(text->valueF.Value(), 12u);
  EXPECT_EQ(text->quad.corners[0].Value(), D3DXVECTOR3(24, 16, 0));
  EXPECT_EQ(text->name, L"text quad");

  ArchiveWriter scrolling;
  // The scrolling and link texts each store one value of their own, followed by the same static
  // text block.
  scrolling.Block(L"DS_ScrollingTex", 1).Int(3);
  WriteStaticTextBlock(scrolling);
  auto scroll = ReadWhole<DS_ScrollingTex>(scrolling.bytes());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->direction.Value(), 3);
  EXPECT_EQ(scroll->valueF.Value(), 12u);

  ArchiveWriter link;
  link.Block(L"DS_TextLink", 1).UInt(4);
  WriteStaticTextBlock(link);
  auto linked = ReadWhole<DS_TextLink>(link.bytes());
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->targetSlide.Value(), 4u);
  // Saving the read link must give back exactly the written bytes.
  EXPECT_EQ(SavedBytes(*linked), link.bytes());
}

// A timeline whose value, state and cycle a test sets.
class CycleTimeline final : public QXI_Timing {
 public:
  // Saving always succeeds and the value is fixed at 1; state and cycle are public so that a test
  // can change them while the text runs.
  bool Save(DS_IOF_Archive&) override { return true; }
  float GetValue() const override { return 1; }
  int GetState() const override { return state; }
  float GetCycleLength() const override { return cycle; }
  int state = kTimelineOn;
  float cycle = 5;
};

// Texts on a 32 x 16 quad around (32, 16) of the 64 x 32 scene.
class ParticleTextTest : public EffectDrawTest {
 protected:
  void SetUp() override {
    EffectDrawTest::SetUp();
    textPicture = PictureFile(L"text.dds", 256, 64, 0xFFFFFFFF);
    secondPicture = PictureFile(L"second.dds", 8, 8, 0xFF0000FF);
  }
  template <class T>
  T& Make(T& text, std::vector<DS_ImageFileLink> pictures) {
    // A 32 × 16 quad around (32, 16) spans 16 to 48 across and 8 to 24 down.
    text.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 32, 16);
    text.spinSpeed.Set(0);
    text.params.images.Set(DS_NamedFileLinkData(pictures));
    mech.reset(static_cast<QXI_ParticleSystemMech*>(text.CreateRenderObject()));
    mech->Update(0);
    // The controller is the running object's own text, not `text`; the tests change and read that
    // copy.
    return static_cast<T&>(*mech->Controller());
  }
  void Draw() {
    int pass = 0;
    device()->BeginScene();
    mech->Render(*light, pass);
    device()->EndScene();
  }
  // The text effect's record: the system also makes the glow's blur effect, which draws
  // nothing here.
  static const EffectRecord& TextRecord(const RecordingEffects& recording) {
    // The first effect that began any technique is taken as the text's; if none did, the first one
    // made is used.
    for (const auto& record : recording.made())
      if (!record->begun.empty()) return *record;
    return *recording.made().front();
  }
  std::vector<std::string> Techniques(const EffectRecord& record) {
    std::vector<std::string> names;
    for (const auto& begun : record.begun) names.push_back(begun.first);
    return names;
  }

  DS_ImageFileLink textPicture, secondPicture;
  std::unique_ptr<QXI_ParticleSystemMech> mech;
};

TEST_F(ParticleTextTest, StillTextPassesAndItsShadow) {
  RecordingEffects recording;
  StoreEffect(kTextEffect, "ParticleTextEffect");
  for (bool shadow : {false, true}) {
    SCOPED_TRACE(shadow);
    DS_StaticText text;
    text.shadowOn.Set(shadow ? 1 : 0);
    text.shadowDistance.Set(8);
    text.shadowColour.Set(0x00FF8040);
    Make(text, {textPicture, secondPicture});
    for (const auto& made : recording.made()) made->begun.clear();  // the document keeps its effect
    Draw();
    const EffectRecord& record = TextRecord(recording);
    // Each picture draws a Main pass, and the shadow adds its own pass after the first.
    const std::vector<std::string> expected = shadow ? std::vector<std::string>{"Main", "Shadow", "Main"}
                                                     : std::vector<std::string>{"Main", "Main"};
    ASSERT_EQ(Techniques(record), expected);
    EXPECT_EQ(record.begun[0].second.at("Shift"), (std::vector<float>{0, 0}));
    if (shadow) {
      // Distance 8 over the 256-pixel-wide picture gives a shift of 8 / 256; the colour 0x00FF8040
      // reads with red in its low byte, giving red 0x40, green 0x80, blue 0xFF and alpha 1.
      EXPECT_EQ(record.begun[1].second.at("Shift"), (std::vector<float>{8.0f / 256, 0}));
      EXPECT_EQ(record.begun[1].second.at("Color"), (std::vector<float>{0x40 / 255.0f, 0x80 / 255.0f, 1, 1}));
    }
    EXPECT_EQ(record.begun.back().second.at("Shift"), (std::vector<float>{0, 0}));
    EXPECT_TRUE(record.Balanced());
  }
}

TEST_F(ParticleTextTest, MissingPicturesSkipTheirPasses) {
  RecordingEffects recording;
  StoreEffect(kTextEffect, "ParticleTextEffect");
  DS_StaticText onlyText;
  Make(onlyText, {textPicture});
  Draw();
  EXPECT_EQ(Techniques(TextRecord(recording)), std::vector<std::string>{"Main"});

  // With no pictures, only the balance of each effect made is checked.
  DS_StaticText none;
  Make(none, {});
  Draw();
  for (const auto& record : recording.made()) EXPECT_TRUE(record->Balanced());
}

TEST_F(ParticleTextTest, ScrollingCrossesTheWindowInOneCycle) {
  struct Case {
    int direction;
    float start, end;
  };
  // V = 0.5 and a window of 0.25 (a quad of 16 of the picture's 32 rows, x V).
  const Case cases[] = {{0, 0.25f, -0.5f}, {1, -0.5f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    DS_ScrollingTex text;
    text.direction.Set(c.direction);
    DS_ScrollingTex& clone = Make(text, {PictureFile(L"scroll.dds", 64, 32, 0xFFFFFFFF)});
    // V is changed on the running copy, so the scroll quad is filled again before Restart sets the
    // window and offset.
    clone.params.textureSets[0].vScale = 0.5f;
    clone.FillScrollQuad();
    // The test keeps a raw pointer to the timeline so it can switch its state and cycle later.
    auto* timeline = new CycleTimeline;
    clone.timing.SetTimeline(DS_SafePtr<QXI_Timing>(timeline));
    clone.Restart();
    EXPECT_FLOAT_EQ(clone.window, 0.25f);
    EXPECT_FLOAT_EQ(clone.offset, c.start);
    float t = 0;
    clone.Update(t);
    // Fifty steps of 0.1 s make up the timeline's 5 s cycle, so the offset travels its whole 0.75
    // span, from 0.25 to -0.5 or back.
    for (int i = 0; i < 50; ++i) clone.Update(t += 0.1f);
    EXPECT_NEAR(clone.offset, c.end, 1e-4f);
    timeline->state = kTimelineOff;
    clone.Update(t += 0.1f);
    EXPECT_FLOAT_EQ(clone.offset, c.start) << "off: back to the start";
    timeline->state = kTimelineOn;
    timeline->cycle = 0;
    clone.Update(t += 0.1f);
    EXPECT_FLOAT_EQ(clone.offset, c.start) << "no cycle: no scrolling";
  }
}

TEST_F(ParticleTextTest, ScrollingDrawsOneShiftedTextPass) {
  RecordingEffects recording;
  StoreEffect(kTextEffect, "ParticleTextEffect");
  DS_ScrollingTex text;
  text.direction.Set(2);
  DS_ScrollingTex& clone = Make(text, {textPicture, secondPicture});
  // Direction 2 carries the offset in the shift's first component, with a single Main pass even
  // though two pictures are set.
  clone.offset = 0.375f;
  Draw();
  const EffectRecord& record = TextRecord(recording);
  ASSERT_EQ(Techniques(record), std::vector<std::string>{"Main"});
  EXPECT_EQ(record.begun[0].second.at("Shift"), (std::vector<float>{0.375f, 0}));
}

TEST_F(ParticleTextTest, LinkHitsBetweenItsFirstAndLastVertices) {
  DS_TextLink link;
  DS_TextLink& clone = Make(link, {textPicture});
  struct Case {
    float x, y;
    bool hit;
  };
  // Points on the quad's edges hit; points half a unit outside miss.
  const Case cases[] = {{32, 16, true},     {16, 8, true},     {48, 24, true},    {15.5f, 16, false},
                        {48.5f, 16, false}, {32, 7.5f, false}, {32, 24.5f, false}};
  for (const Case& c : cases) EXPECT_EQ(clone.Hits(c.x, c.y), c.hit) << c.x << ", " << c.y;
  // OnMouseOver reports 1 over the link, and 0 outside it or once the timeline is off.
  EXPECT_EQ(mech->OnMouseOver(32, 16), 1);
  EXPECT_EQ(mech->OnMouseOver(60, 16), 0);
  UseFixedTimeline(clone.timing, 0, kTimelineOff);
  EXPECT_EQ(mech->OnMouseOver(32, 16), 0);
}

// The written effect's "Main": the white text x the quad's colour, inside the quad only.
TEST_F(ParticleTextTest, TextPixelsThroughTheWrittenEffect) {
  StoreEffect(kTextEffect, "ParticleTextEffect");
  DS_StaticText text;
  // The green quad colour multiplied by the white text picture gives green, while outside the quad
  // the background stays 0x404040.
  text.params.colours.colours.Value() = {0x0000FF00};
  Make(text, {textPicture});
  mech->Update(0.1f);
  device()->BeginScene();
  light->ClearAndDrawQuad();
  int pass = 0;
  mech->Render(*light, pass);
  device()->EndScene();
  ExpectPixels(BackBuffer(), {{32, 16, 0x00FF00, "inside: the text in the quad's green"},
                              {20, 10, 0x00FF00, "near the top left corner"},
                              {8, 16, 0x404040, "left of the quad"},
                              {32, 28, 0x404040, "below the quad"}});
}

}  // namespace
