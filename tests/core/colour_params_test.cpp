/*
 * Tests colour parameters: SmartCOLORREF with alpha taken from a transparency percentage;
 * SmartColorHSB's conversion and its order of teardown; SmartGradientColor's blending between
 * stops; picking by ColorAtIndex and ColorSource; and ColorListParams. Records are loaded from
 * ArchiveWriter bytes. Each test checks which controls were notified: colours arrive silently,
 * percentages through their Set rule, and ColorSource parts afterwards. Each test also checks that
 * saving writes the same bytes back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/params/colour_records.h"
#include "param_spies.h"
#include "record_bytes.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;
using Colours = std::vector<unsigned long>;
using Stops = std::vector<std::pair<float, unsigned long>>;

// NaN is fed to the pickers and to the gradient to check that it lands on the first entry or on
// black.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SmartColorrefTest, WhiteAndOpaqueAtFirstAndAlphaFromThePercentage) {
  SmartCOLORREF colour;
  EXPECT_EQ(colour.Value(), 0xFFFFFFul);
  EXPECT_EQ(colour.Alpha(), 255);
  // 100 % gives alpha 0 and 0 % gives 255; 50 % gives 127, so the result is rounded down, and 150
  // % stays at 0.
  for (auto [percent, alpha] : {std::pair<unsigned int, int>{100, 0}, {50, 127}, {0, 255}, {150, 0}}) {
    colour.transparency.Set(percent);
    EXPECT_EQ(colour.Alpha(), alpha) << percent;
  }

  colour.transparency.Set(20);
  // The copy's transparency is its own: setting it to 100 leaves the original at 20 %, which is
  // alpha 204.
  SmartCOLORREF copy(colour);
  copy.transparency.Set(100);
  EXPECT_EQ(copy.Alpha(), 0);
  EXPECT_EQ(colour.Alpha(), 204);
}

struct HsbCase {
  unsigned int hue, saturation, brightness;
  float r, g, b;
};

TEST(SmartColorHsbTest, ConvertsHueSaturationAndBrightness) {
  const HsbCase cases[] = {
      {200, 0, 40, 0.4f, 0.4f, 0.4f},  // no saturation: grey whatever the hue
      {0, 100, 100, 1, 0, 0},         {60, 100, 100, 1, 1, 0},  {120, 100, 100, 0, 1, 0},
      {240, 100, 100, 0, 0, 1},       {300, 100, 100, 1, 0, 1}, {30, 50, 80, 0.8f, 0.6f, 0.4f},
      {360, 100, 100, 1, 0, 1},  // a full turn and beyond stay in the last sector
      {480, 100, 100, 1, 0, 1},
  };
  // For {30, 50, 80}, the brightness 0.8 is the red channel, and saturation 0.5 puts the floor at
  // 0.4. Hue 30 lies halfway from red to yellow, so green is 0.4 + 0.4 × 0.5 = 0.6.
  for (const HsbCase& c : cases) {
    SCOPED_TRACE(c.hue);
    SmartColorHSB hsb;
    hsb.hue.Set(c.hue);
    hsb.saturation.Set(c.saturation);
    hsb.brightness.Set(c.brightness);
    EXPECT_FLOAT_EQ(hsb.Color().r, c.r);
    EXPECT_FLOAT_EQ(hsb.Color().g, c.g);
    EXPECT_FLOAT_EQ(hsb.Color().b, c.b);
    EXPECT_EQ(hsb.Color().a, 1.0f);
  }
  SmartColorHSB fresh;
  // With default values, Color gives opaque black.
  EXPECT_TRUE(fresh.Color() == D3DXCOLOR(0, 0, 0, 1));
}

// Its parameters die after it: by then it must listen to none of them, or a notice sent
// while they die reaches an object half destroyed.
TEST(SmartColorHsbTest, LeavesItsParametersBeforeTheyDie) {
  Log log;
  SpyControl spy("S", log);
  auto hsb = std::make_unique<SmartColorHSB>();
  hsb->brightness.AddControl(&spy);
  const size_t hueControls = hsb->hue.ControlCount();  // its history and the colour
  size_t hueControlsAtTheEnd = hueControls;
  SmartColorHSB* dying = hsb.get();  // the owner lets go before it deletes
  // The spy's callback runs when brightness dies and reads hue's count at that moment; one fewer
  // than at the start shows that the colour had already stopped listening to hue.
  spy.onDestroyed = [&, dying] { hueControlsAtTheEnd = dying->hue.ControlCount(); };
  hsb.reset();
  EXPECT_EQ(log, (Log{"S~"}));
  EXPECT_EQ(hueControlsAtTheEnd, hueControls - 1);
}

class ColourRecordTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(ColourRecordTest);

TEST_P(ColourRecordTest, ColorrefReadsTheColourSilentlyAndThePercentBySetRule) {
  // The colour as an int, then the transparency percentage.
  const ArchiveWriter stored = ArchiveWriter().Int(0x123456).UInt(100);
  auto& a = Open(stored);
  Log log;
  SpyControl colourSpy("C", log), percentSpy("P", log);
  SmartCOLORREF colour;
  colour.AddControl(&colourSpy);
  colour.transparency.AddControl(&percentSpy);

  colour.Load(a.archive());
  EXPECT_EQ(colour.Value(), 0x123456ul);
  EXPECT_EQ(colour.Alpha(), 0);
  // Only the percent spy is logged: the colour value is read silently, while the transparency goes
  // through Set.
  EXPECT_EQ(log, (Log{"P"}));
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { colour.Save(out); }), stored.bytes());
}

TEST_P(ColourRecordTest, LoadedHsbKeepsItsStoredColourUntilAChange) {
  // Hue, saturation and brightness, then the four floats of the stored colour.
  const ArchiveWriter stored =
      ArchiveWriter().UInt(0).UInt(100).UInt(100).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f);
  auto& a = Open(stored);
  SmartColorHSB hsb;
  hsb.Load(a.archive());
  EXPECT_EQ(hsb.hue.Value(), 0u);
  EXPECT_EQ(hsb.brightness.Value(), 100u);
  // The stored colour is kept as read, not recomputed; the HSB values would give red.
  EXPECT_TRUE(hsb.Color() == D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { hsb.Save(out); }), stored.bytes());

  // A copy (a run-time clone) shows the colour its values give, and follows its own
  // parameters only.
  SmartColorHSB copy(hsb);
  EXPECT_EQ(copy.hue.Value(), 0u);
  EXPECT_EQ(copy.saturation.Value(), 100u);
  // The copy computes its colour from its values: hue 0, saturation 100 and brightness 100 give
  // red.
  EXPECT_TRUE(copy.Color() == D3DXCOLOR(1, 0, 0, 1));
  copy.hue.Set(120);
  EXPECT_TRUE(copy.Color() == D3DXCOLOR(0, 1, 0, 1));
  EXPECT_TRUE(hsb.Color() == D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
  hsb.saturation.Set(0);
  // A change on the original makes it recompute; saturation 0 at brightness 100 is white.
  EXPECT_TRUE(hsb.Color() == D3DXCOLOR(1, 1, 1, 1));
  EXPECT_TRUE(copy.Color() == D3DXCOLOR(0, 1, 0, 1));
}

struct GradientCase {
  Stops stops;
  float t;
  unsigned long colour;
};

TEST(SmartGradientTest, BlendsBetweenStopsAndStaysInRange) {
  const Stops defaults = SmartGradientColor().Value().second;
  // The default stops run from white at 0 to black at 1, with channels rounded down: at 0.25, 255
  // × 0.75 = 191.25 gives 0xBF. Outside 0..1, for NaN, and with fewer than two stops, the result
  // is black.
  const GradientCase cases[] = {
      {defaults, 0.0f, 0xFFFFFF},
      {defaults, 0.25f, 0xBFBFBF},
      {defaults, 0.5f, 0x7F7F7F},
      {defaults, 0.75f, 0x3F3F3F},
      {defaults, 1.0f, 0x000000},
      {defaults, -0.01f, 0},
      {defaults, 1.01f, 0},
      {defaults, kNaN, 0},
      {{{0.0f, 0xFFFFFF}}, 0.5f, 0},
      {{}, 0.5f, 0},
      // Channels blend each in its own byte.
      {{{0.0f, 0x0000FF}, {1.0f, 0xFF0000}}, 0.5f, 0x7F007F},
      // At or after the last stop: that stop's colour, not black.
      {{{0.0f, 0x0000FF}, {0.5f, 0x00FF00}}, 0.5f, 0x00FF00},
      {{{0.0f, 0x0000FF}, {0.5f, 0x00FF00}}, 0.75f, 0x00FF00},
      // Zero-width segments are passed over instead of dividing by zero.
      {{{0.5f, 0x808080}, {0.5f, 0x808080}, {1.0f, 0xFFFFFF}}, 0.25f, 0x404040},
      {{{0.0f, 0x000000}, {0.5f, 0x101010}, {0.5f, 0x202020}, {1.0f, 0x404040}}, 0.5f, 0x202020},
      // Before the first stop the first segment runs on, and channels saturate.
      {{{0.5f, 0x000000}, {1.0f, 0xFFFFFF}}, 0.1f, 0x000000},
      {{{0.5f, 0xFFFFFF}, {1.0f, 0x000000}}, 0.1f, 0xFFFFFF},
  };
  for (const GradientCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << ", " << c.stops.size() << " stops");
    SmartGradientColor gradient;
    gradient.Value().second = c.stops;
    // In the zero-width case at t = 0.25, the segment at 0.5 is passed over and the segment from
    // 0x80 at 0.5 to 0xFF at 1 runs back: 128 - 127 × 0.5 = 64.5, which gives 0x40.
    EXPECT_EQ(gradient.GetColor(c.t), c.colour);
  }
}

TEST(ColorAtIndexTest, ClampsToTheListAndGivesWhiteForNone) {
  const Colours three{1, 2, 3};
  EXPECT_EQ(ColorAtIndex(three, 0), 1ul);
  // The index is truncated (1.9 gives entry 1) and clamped to the list. Negative and NaN give the
  // first entry; an empty list gives white.
  EXPECT_EQ(ColorAtIndex(three, 1.9f), 2ul);
  EXPECT_EQ(ColorAtIndex(three, 2), 3ul);
  EXPECT_EQ(ColorAtIndex(three, 3), 3ul);
  EXPECT_EQ(ColorAtIndex(three, 1e30f), 3ul);
  EXPECT_EQ(ColorAtIndex(three, -5), 1ul);
  EXPECT_EQ(ColorAtIndex(three, kNaN), 1ul);
  EXPECT_EQ(ColorAtIndex({}, 0), 0xFFFFFFul);
}

TEST(ColorSourceTest, PicksFromTheArrayOrTheGradientByMode) {
  ColorSource source;
  EXPECT_EQ(source.mode.Value(), 0);
  EXPECT_EQ(source.colours.Value().second, (Colours{0xFFFFFF}));
  // The default source is mode 0 with a single white colour, so every t gives white.
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(source.GetColor(t), 0xFFFFFFul) << t;

  source.colours.Value().second = {10, 20, 30};
  // With three colours, t × 2 is rounded to an index: 0.24 gives 0.48, the first colour, and 0.25
  // gives 0.5, the second; out-of-range t and NaN are clamped.
  const std::pair<float, unsigned long> picks[] = {{0.0f, 10},  {0.24f, 10}, {0.25f, 20},
                                                   {0.74f, 20}, {0.75f, 30}, {1.0f, 30},
                                                   {-1.0f, 10}, {2.0f, 30},  {kNaN, 10}};
  for (const auto& pick : picks) EXPECT_EQ(source.GetColor(pick.first), pick.second) << pick.first;

  source.colours.Value().second.clear();
  // An empty colour list in mode 0 falls back to white.
  EXPECT_EQ(source.GetColor(0.5f), 0xFFFFFFul);

  source.mode.Set(1);
  // Mode 1 uses the default gradient from white to black: at 0.25 that is 0xBF in each channel.
  EXPECT_EQ(source.GetColor(0.25f), 0xBFBFBFul);
}

TEST(ColorListTest, StartsWithWhiteThenBlackAndOpaque) {
  ColorListParams list;
  EXPECT_EQ(list.mode.Value(), 0);
  EXPECT_EQ(list.positionSource.Value(), 0);
  EXPECT_EQ(list.colours.Value(), (Colours{0xFFFFFF, 0x000000}));
  EXPECT_EQ(list.colours.UndoControl().Cached(), list.colours.Value());
  // The transparency starts at a scaled 255.
  EXPECT_EQ(list.transparency.ScaledValue(), 255);
}

TEST_P(ColourRecordTest, ColorListReadsStraightExceptTheTransparency) {
  auto& a =
      Open(ArchiveWriter().Long(7).Int(3).Int(0x0000FF).Int(0x00FF00).Int(0xFF0000).Long(1).Long(1).UInt(50));
  Log log;
  SpyControl spy("S", log), percentSpy("P", log);
  ColorListParams list;
  list.mode.AddControl(&spy);
  list.positionSource.AddControl(&spy);
  list.colours.AddControl(&spy);
  list.transparency.AddControl(&percentSpy);

  list.Load(a.archive());
  EXPECT_EQ(list.colours.Value(), (Colours{0x0000FF, 0x00FF00, 0xFF0000}));
  EXPECT_EQ(list.mode.Value(), 1);
  EXPECT_EQ(list.positionSource.Value(), 1);
  // 50 % scales to 127.
  EXPECT_EQ(list.transparency.ScaledValue(), 127);
  // Mode, position source and colours are read silently; only the transparency notifies.
  EXPECT_EQ(log, (Log{"P"}));
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { list.Save(out); }), ArchiveWriter()
                                                                            .Long(1)
                                                                            .Int(3)
                                                                            .Int(0x0000FF)
                                                                            .Int(0x00FF00)
                                                                            .Int(0xFF0000)
                                                                            .Long(1)
                                                                            .Long(1)
                                                                            .UInt(50)
                                                                            .bytes());
}

TEST_P(ColourRecordTest, ColorListWithNoColoursStaysEmptyAndAHostileCountEndsTheStream) {
  auto& a = Open(ArchiveWriter().Long(1).Int(0).Long(2).Long(0).UInt(0));
  ColorListParams list;
  list.Load(a.archive());
  EXPECT_TRUE(list.colours.Value().empty());
  EXPECT_EQ(list.mode.Value(), 2);
  EXPECT_EQ(ColorAtIndex(list.colours.Value(), 0), 0xFFFFFFul);

  // A count of 1000 colours with eight bytes behind it ends the stream, and the list keeps its
  // default colours and mode.
  auto& b = Open(ArchiveWriter().Long(1).Int(1000).Int(5).Long(2));
  ColorListParams kept;
  kept.Load(b.archive());
  EXPECT_TRUE(b.stream().Ended());
  EXPECT_EQ(kept.colours.Value(), (Colours{0xFFFFFF, 0x000000}));
  EXPECT_EQ(kept.mode.Value(), 0);
}

TEST_P(ColourRecordTest, ColorSourceReadsStraightThenNotifiesEachPartOnce) {
  const ArchiveWriter stored = ArchiveWriter()
                                   .Long(1)
                                   .Long(1)
                                   .Int(2)
                                   .Int(0x111111)
                                   .Int(0x222222)
                                   .Long(1)
                                   .Int(2)
                                   .Float(0.0f)
                                   .Int(0x0000FF)
                                   .Float(1.0f)
                                   .Int(0xFF0000);
  auto& a = Open(stored);
  Log log;
  SpyControl modeSpy("M", log), coloursSpy("C", log), gradientSpy("G", log);
  ColorSource source;
  source.mode.AddControl(&modeSpy);
  source.colours.AddControl(&coloursSpy);
  source.gradient.AddControl(&gradientSpy);

  source.Load(a.archive());
  // Each part is notified exactly once, in the order mode, colours, gradient.
  EXPECT_EQ(log, (Log{"M", "C", "G"}));
  EXPECT_EQ(source.mode.Value(), 1);
  EXPECT_EQ(source.colours.Value().second, (Colours{0x111111, 0x222222}));
  EXPECT_EQ(source.gradient.Value().second, (Stops{{0.0f, 0x0000FF}, {1.0f, 0xFF0000}}));
  // Loading also updates the gradient's undo cache to the loaded stops.
  EXPECT_EQ(source.gradient.UndoControl().Cached(), source.gradient.Value());
  // Halfway between blue and red, each channel blends on its own: 0x7F007F.
  EXPECT_EQ(source.GetColor(0.5f), 0x7F007Ful);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { source.Save(out); }), stored.bytes());
}

}  // namespace
