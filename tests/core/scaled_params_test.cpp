/*
 * Tests the unsigned parameters that keep a scaled copy of their value, scale × value + offset,
 * recomputed on each Set and SetScale. It covers the fixed scales of the named kinds, how values
 * made or copied keep their own callback, byte saturation, the speed clock's Advance, and the
 * stored blocks that group several such values. Record tests run in both archive modes. Each
 * record test loads from bytes written by ArchiveWriter, checks which SpyControls were told of a
 * change, and compares Save's output with the input through WrittenBytes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/params/scaled_blocks.h"
#include "core/params/scaled_param.h"
#include "param_spies.h"
#include "record_bytes.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// Makes a default P, sets the raw value and returns its scaled result, so each check is one
// expression.
template <class P>
float ScaledAt(unsigned int value) {
  P param;
  param.Set(value);
  return param.ScaledValue();
}

TEST(ScaledParamTest, FixedScalesGiveTheirDefaultsAndScaledValues) {
  EXPECT_EQ(UINTSclaleTo<float>().ScaledValue(), 0.0f);
  EXPECT_EQ(ScaledAt<UINTSclaleTo<float>>(7), 7.0f);

  EXPECT_EQ(TimeParam().ScaledValue(), 0.0f);
  // 150 gives 1.5, a scale of 0.01; for the angle, 90 gives pi/2 as a float.
  EXPECT_FLOAT_EQ(ScaledAt<TimeParam>(150), 1.5f);

  EXPECT_EQ(QXI_Angle().ScaledValue(), 0.0f);
  EXPECT_EQ(ScaledAt<QXI_Angle>(90), 1.57079637f);

  // Alpha scales as 1 − value/100: the default 0 gives full 1.0, 50 gives 0.5 and 100 gives 0.
  EXPECT_EQ(QXI_SmartAlpha().Value(), 0u);
  EXPECT_EQ(QXI_SmartAlpha().ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(ScaledAt<QXI_SmartAlpha>(50), 0.5f);
  EXPECT_EQ(ScaledAt<QXI_SmartAlpha>(100), 0.0f);

  EXPECT_EQ(QXI_JitterMediaPrm().ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(ScaledAt<QXI_JitterMediaPrm>(25), 0.75f);

  EXPECT_EQ(MediaSpeedParam().Value(), 1u);
  EXPECT_EQ(MediaSpeedParam().ScaledValue(), 1.0f);
  EXPECT_EQ(ScaledAt<MediaSpeedParam>(3), 3.0f);
}

// A parameter made with its value holds it as the set rule would have left it: the history
// mirrors it, the scaled value follows it, the callback follows later changes, and the
// value made is no change (setting it again tells no control).
TEST(ScaledParamTest, MadeWithAValueMirrorsAndScalesIt) {
  struct Case {
    const char* what;
    float scale, offset;
    unsigned int value;
    float scaled;
    unsigned int later;
    float laterScaled;
  };
  // Scaled is scale × value + offset: 0.25 × 12 + 1 = 4, and after 8, 0.25 × 8 + 1 = 3.
  const Case cases[] = {
      {"zero", 0.5f, 2.0f, 0, 2.0f, 4, 4.0f},
      {"non-zero", 0.25f, 1.0f, 12, 4.0f, 8, 3.0f},
      {"speed", 1.0f, 0.0f, 1, 1.0f, 3, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    SpyControl spy("S", log);
    UINTSclaleTo<float> param(c.scale, c.offset, c.value);
    EXPECT_EQ(param.Value(), c.value);
    EXPECT_EQ(param.UndoControl().Cached(), c.value);
    EXPECT_EQ(param.ScaledValue(), c.scaled);
    // The two controls there from the start are the parameter's own undo history and scaling
    // callback.
    EXPECT_EQ(param.ControlCount(), 2u);
    param.AddControl(&spy);
    // Setting the value already held must reach no control; only the later, different value
    // reaches the spy, once.
    param.Set(c.value);
    EXPECT_TRUE(log.empty());
    param.Set(c.later);
    EXPECT_EQ(param.ScaledValue(), c.laterScaled);
    EXPECT_EQ(param.UndoControl().Cached(), c.later);
    EXPECT_EQ(log.size(), 1u);
  }
  // MediaSpeedParam is made with value 1, so its undo history starts at 1 as well.
  const MediaSpeedParam speed;
  EXPECT_EQ(speed.UndoControl().Cached(), 1u);
}

TEST(ScaledParamTest, AlphaByteTruncatesAndSaturates) {
  struct Case {
    unsigned int percent;
    unsigned char alpha;
  };
  // Beyond 100 % the opacity is below 0 and stays at 0 instead of wrapping round.
  for (const Case& c : {Case{0, 255}, Case{1, 252}, Case{50, 127}, Case{99, 2}, Case{100, 0}, Case{101, 0},
                        Case{200, 0}, Case{0xFFFFFFFFu, 0}}) {
    SCOPED_TRACE(c.percent);
    UINTSclaleTo<unsigned char> alpha;
    // alpha = 255 − 2.55 × percent, truncated: 1 gives 252.45, so 252; 99 gives 2.55, so 2.
    alpha.SetScale(-2.55f, 255.0f);
    alpha.Set(c.percent);
    EXPECT_EQ(alpha.ScaledValue(), c.alpha);
  }
  UINTSclaleTo<unsigned char> plain;
  EXPECT_EQ(plain.ScaledValue(), 0);
  plain.Set(254);
  EXPECT_EQ(plain.ScaledValue(), 254);
  // Above 255 the byte saturates: 300 gives 255 rather than wrapping to 44.
  plain.Set(300);
  EXPECT_EQ(plain.ScaledValue(), 255);
}

TEST(ScaledParamTest, SetScaleRecomputesWithoutTellingAnyControl) {
  Log log;
  SpyControl spy("S", log);
  UINTSclaleTo<float> param;
  param.Set(20);
  param.AddControl(&spy);

  // 0.5 × 20 + 3 = 13 is recomputed at once but not reported; the next Set gives 0.5 × 40 + 3 = 23
  // and reaches the spy.
  param.SetScale(0.5f, 3.0f);
  EXPECT_EQ(param.ScaledValue(), 13.0f);
  EXPECT_TRUE(log.empty());

  param.Set(40);
  EXPECT_EQ(param.ScaledValue(), 23.0f);
  EXPECT_EQ(log, (Log{"S"}));
  // Its own undo history and callback come first.
  EXPECT_EQ(param.ControlCount(), 3u);
}

TEST(ScaledParamTest, CopyKeepsScaleAndFollowsOnlyItself) {
  Log log;
  SpyControl spy("S", log);
  UINTSclaleTo<float> original;
  original.SetScale(0.25f, 1.0f);
  original.Set(8);
  original.AddControl(&spy);

  // The copy takes scale, offset and value but not the added spy; its count of 2 is only its own
  // history and callback, bound to the copy: 0.25 × 20 + 1 = 6 leaves the original at 3.
  UINTSclaleTo<float> copy(original);
  EXPECT_EQ(copy.Scale(), 0.25f);
  EXPECT_EQ(copy.Offset(), 1.0f);
  EXPECT_EQ(copy.ScaledValue(), 3.0f);
  EXPECT_EQ(copy.ControlCount(), 2u);

  copy.Set(20);
  EXPECT_EQ(copy.ScaledValue(), 6.0f);
  EXPECT_EQ(original.ScaledValue(), 3.0f);
  EXPECT_EQ(original.Value(), 8u);
  EXPECT_TRUE(log.empty());

  original.Set(4);
  EXPECT_EQ(original.ScaledValue(), 2.0f);
  EXPECT_EQ(copy.ScaledValue(), 6.0f);

  // The copy outlives the original and still recomputes.
  auto* early = new QXI_SmartAlpha;
  early->Set(10);
  QXI_SmartAlpha survivor(*early);
  // Deleting the source first shows the copy's callback works on the copy alone: 30 gives 1 − 0.3
  // = 0.7.
  delete early;
  survivor.Set(30);
  EXPECT_FLOAT_EQ(survivor.ScaledValue(), 0.7f);
}

TEST(ScaledParamTest, MediaFloatWatchesItself) {
  MediaFloat<unsigned int> param(4);
  EXPECT_EQ(param.FloatValue(), 4.0f);
  // FloatValue follows SetScale and Set: 0.5 × 4 + 1 = 3, then 0.5 × 10 + 1 = 6; the copy keeps
  // the scale, so 2 gives 0.5 × 2 + 1 = 2.
  param.SetScale(0.5f, 1.0f);
  EXPECT_EQ(param.FloatValue(), 3.0f);
  param.Set(10);
  EXPECT_EQ(param.FloatValue(), 6.0f);

  MediaFloat<unsigned int> copy(param);
  copy.Set(2);
  EXPECT_EQ(copy.FloatValue(), 2.0f);
  EXPECT_EQ(param.FloatValue(), 6.0f);
  EXPECT_EQ(copy.ControlCount(), 2u);
}

TEST(MediaSpeedParamTest, AdvanceCapsTheStepAndScalesIt) {
  MediaSpeedParam speed;
  // With lastTime at infinity, the first Advance, like a jump back, steps by 0.
  EXPECT_EQ(speed.lastTime, std::numeric_limits<float>::infinity());
  speed.SetScale(0.5f);
  speed.Set(4);  // factor 2

  struct Step {
    float time;
    float step;
    float clock;
  };
  // The first call starts the clock; a long gap counts as 0.2 s; a jump back counts as 0
  // and the clock goes on from the earlier time.
  const Step steps[] = {{10.0f, 0.0f, 0.0f},
                        {10.125f, 0.25f, 0.25f},
                        {15.0f, 0.4f, 0.65f},
                        {12.0f, 0.0f, 0.65f},
                        {12.0625f, 0.125f, 0.775f}};
  // step = min(time − lastTime, 0.2) × factor, added to clockTime: 0.125 × 2 = 0.25; 15 − 10.125
  // is capped at 0.2, giving 0.4 and a clock of 0.65; 0.0625 × 2 = 0.125 gives 0.775.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    // Advance returns the time it was given and records it as lastTime for the next gap.
    EXPECT_EQ(speed.Advance(s.time), s.time);
    EXPECT_FLOAT_EQ(speed.step, s.step);
    EXPECT_FLOAT_EQ(speed.clockTime, s.clock);
    EXPECT_EQ(speed.lastTime, s.time);
  }
}

TEST(MediaSpeedParamTest, CopyCarriesTheClockAndItsOwnFactor) {
  MediaSpeedParam speed;
  speed.Advance(1.0f);
  speed.Advance(1.1f);
  MediaSpeedParam copy(speed);
  EXPECT_EQ(copy.clockTime, speed.clockTime);
  EXPECT_EQ(copy.lastTime, 1.1f);
  // The copy's factor becomes 3 while the original's stays 1: 1.2 − 1.1 = 0.1, times 3, is 0.3.
  copy.Set(3);
  copy.Advance(1.2f);
  EXPECT_FLOAT_EQ(copy.step, 0.3f);
  EXPECT_EQ(speed.ScaledValue(), 1.0f);
}

// --- stored records ---

class ScaledRecordTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(ScaledRecordTest);

TEST_P(ScaledRecordTest, JitterRunsItsControlsAfterEveryLoad) {
  const ArchiveWriter stored = ArchiveWriter().UInt(5).UInt(0);
  auto& a = Open(stored);
  Log log;
  SpyControl amountSpy("A", log), percentSpy("P", log);
  QXI_JitterParam jitter;
  jitter.AddControl(&amountSpy);
  jitter.percent.AddControl(&percentSpy);

  jitter.Load(a.archive());
  // The amount changed (set, then once more); the percent did not (once).
  EXPECT_EQ(log, (Log{"A", "A", "P"}));
  // The stored percent 0 scales to 1.0, as the jitter media parameter's default does.
  EXPECT_EQ(jitter.ScaledValue(), 5.0f);
  EXPECT_EQ(jitter.percent.ScaledValue(), 1.0f);
  // Save writes back the same two values, so load and save round-trip byte for byte.
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { jitter.Save(out); }), stored.bytes());
}

TEST(ScaledBlocksTest, DefaultsAreTheDocumentedOnes) {
  FourPercentParams four;
  EXPECT_EQ(four.startFraction.ScaledValue(), 0.0f);
  EXPECT_EQ(four.endFraction.ScaledValue(), 1.0f);
  EXPECT_EQ(four.startScale.ScaledValue(), 0.0f);
  EXPECT_EQ(four.endScale.ScaledValue(), 0.0f);

  SevenScaledParams seven;
  const UINTSclaleTo<float>* values[] = {&seven.fadeInStart, &seven.fadeInEnd,  &seven.fadeOutStart,
                                         &seven.fadeOutEnd,  &seven.birthLevel, &seven.deathLevel,
                                         &seven.factor};
  // The fade levels are percents scaled by 0.01, so 100 gives 1; the factor's default 1 scales to
  // 1.
  const unsigned int stored[] = {0, 0, 100, 100, 0, 0, 1};
  const float scaled[] = {0, 0, 1, 1, 0, 0, 1};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(values[i]->Value(), stored[i]) << i;
    EXPECT_EQ(values[i]->ScaledValue(), scaled[i]) << i;
  }

  ModeTwoScaledParams wave;
  EXPECT_EQ(wave.mode.Value(), 0);
  EXPECT_EQ(wave.frequency.Value(), 50u);
  // The two use different scales: frequency 50 gives 5, while amplitude 100 gives 0.5.
  EXPECT_EQ(wave.frequency.ScaledValue(), 5.0f);
  EXPECT_EQ(wave.amplitude.Value(), 100u);
  EXPECT_EQ(wave.amplitude.ScaledValue(), 0.5f);
}

TEST_P(ScaledRecordTest, FourPercentLoadsNotifyOnlyTheChangedValues) {
  const ArchiveWriter stored = ArchiveWriter().UInt(0).UInt(50).UInt(0).UInt(7);
  auto& a = Open(stored);
  Log log;
  SpyControl s0("0", log), s1("1", log), s2("2", log), s3("3", log);
  FourPercentParams four;
  four.startFraction.AddControl(&s0);
  four.endFraction.AddControl(&s1);
  four.startScale.AddControl(&s2);
  four.endScale.AddControl(&s3);

  // Only endFraction (default 100, now 50) and endScale (0, now 7) change, so only spies 1 and 3
  // run; 7 scales to 0.07.
  four.Load(a.archive());
  EXPECT_EQ(log, (Log{"1", "3"}));
  EXPECT_EQ(four.endFraction.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(four.endScale.ScaledValue(), 0.07f);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { four.Save(out); }), stored.bytes());

  // Assignment takes the values by the same rule, and the copy follows itself.
  log.clear();
  FourPercentParams copy(four);
  FourPercentParams target;
  target.endScale.AddControl(&s3);
  // Only target's endScale has a spy, and it goes from 0 to 7, so "3" is logged once; endFraction
  // also changes, but nothing watches it.
  target = copy;
  EXPECT_EQ(log, (Log{"3"}));
  EXPECT_EQ(target.endFraction.ScaledValue(), 0.5f);
  copy.endFraction.Set(20);
  EXPECT_EQ(four.endFraction.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(copy.endFraction.ScaledValue(), 0.2f);
}

TEST_P(ScaledRecordTest, SevenScaledLoadIgnoresTheStoredVersion) {
  auto& a =
      Open(ArchiveWriter().Long(9).UInt(10).UInt(20).UInt(100).UInt(90).UInt(0).UInt(5).UInt(3).Int(0x7E57));
  Log log;
  SpyControl spy("S", log);
  SevenScaledParams seven;
  seven.fadeOutStart.AddControl(&spy);
  seven.factor.AddControl(&spy);

  seven.Load(a.archive());
  EXPECT_EQ(log, (Log{"S"}));  // only the factor changed
  EXPECT_FLOAT_EQ(seven.fadeInStart.ScaledValue(), 0.1f);
  EXPECT_FLOAT_EQ(seven.fadeInEnd.ScaledValue(), 0.2f);
  EXPECT_FLOAT_EQ(seven.fadeOutEnd.ScaledValue(), 0.9f);
  EXPECT_FLOAT_EQ(seven.deathLevel.ScaledValue(), 0.05f);
  EXPECT_EQ(seven.factor.ScaledValue(), 3.0f);
  // The sentinel just after the values shows Load read the version and exactly seven values, no
  // more.
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 0x7E57);

  // Save writes version 1 whatever version was read, then the seven values unchanged.
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { seven.Save(out); }),
            ArchiveWriter().Long(1).UInt(10).UInt(20).UInt(100).UInt(90).UInt(0).UInt(5).UInt(3).bytes());
}

TEST_P(ScaledRecordTest, ModeTwoLoadSetsTheModeWithoutRunningItsControls) {
  const ArchiveWriter stored = ArchiveWriter().UInt(200).UInt(50).Long(2);
  auto& a = Open(stored);
  Log log;
  SpyControl modeSpy("M", log), amplitudeSpy("A", log), frequencySpy("F", log);
  ModeTwoScaledParams wave;
  wave.mode.AddControl(&modeSpy);
  wave.amplitude.AddControl(&amplitudeSpy);
  wave.frequency.AddControl(&frequencySpy);

  // Amplitude goes from 100 to 200, 0.005 × 200 = 1.0, and calls its spy. Frequency stays 50 and
  // stays silent. The mode takes 2 directly, leaving its undo history at 0.
  wave.Load(a.archive());
  EXPECT_EQ(log, (Log{"A"}));
  EXPECT_EQ(wave.mode.Value(), 2);
  EXPECT_EQ(wave.mode.UndoControl().Cached(), 0);
  EXPECT_EQ(wave.amplitude.ScaledValue(), 1.0f);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { wave.Save(out); }), stored.bytes());
}

}  // namespace
