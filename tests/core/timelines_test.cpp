#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/registration.h"
#include "core/registry/render_object_registry.h"
#include "core/timing/legacy_timeline.h"
#include "core/timing/smart_timing.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// Steps of 1/8 s are exact in float and stay under the 0.2 s cap.
constexpr float kStep = 0.125f;

void RunTo(QXI_Timing& timeline, float& now, float until) {
  while (now < until) {
    now += kStep;
    timeline.Advance(now);
  }
}

struct Expected {
  float time;
  int state;
  float value;
};

TEST(RandomTimeLineTest, RunsThroughAWholeCycle) {
  QXI_RandomTimeLine timeline;  // off 1 s, on 1 s, fades 0.5 s
  EXPECT_EQ(timeline.GetState(), kTimelineOff);
  const Expected expected[] = {
      {0.125f, kTimelineFadingIn, 0.25f},
      {0.5f, kTimelineFadingIn, 1},
      {0.625f, kTimelineOn, 1},
      {1.5f, kTimelineOn, 1},
      {1.625f, kTimelineFadingOut, 0.75f},
      {2.0f, kTimelineFadingOut, 0},
      {2.125f, kTimelineOff, 0},
      {3.0f, kTimelineOff, 0},
      {3.125f, kTimelineFadingIn, 0.25f},
  };
  float now = 0;
  for (const Expected& e : expected) {
    RunTo(timeline, now, e.time);
    EXPECT_EQ(timeline.GetState(), e.state) << "at " << e.time;
    EXPECT_FLOAT_EQ(timeline.GetValue(), e.value) << "at " << e.time;
  }
  EXPECT_FLOAT_EQ(timeline.GetCycleLength(), 2.0f);
}

TEST(RandomTimeLineTest, PhaseIsProgressThroughTheOnPeriod) {
  QXI_RandomTimeLine timeline;
  float now = 0;
  RunTo(timeline, now, 0.5f);
  EXPECT_EQ(timeline.GetPhase(), 0);  // not on yet
  RunTo(timeline, now, 0.75f);
  EXPECT_FLOAT_EQ(timeline.GetPhase(), 0.25f);
}

TEST(RandomTimeLineTest, ZeroFadesSwitchBetweenOffAndOn) {
  QXI_RandomTimeLine timeline;
  timeline.ranges.fadeIn.Set(0);
  timeline.ranges.fadeOut.Set(0);
  float now = 0;
  float lowest = 1, highest = 0;
  for (int i = 0; i < 40; ++i) {
    RunTo(timeline, now, now + kStep);
    const float v = timeline.GetValue();
    EXPECT_TRUE(v == 0 || v == 1) << "value " << v << " at " << now;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 1);
}

TEST(RandomTimeLineTest, OffPeriodsAreDrawnFromTheirRange) {
  QXI_RandomTimeLine timeline;
  timeline.ranges.first.low.Set(100);
  timeline.ranges.first.high.Set(300);
  std::srand(3);
  for (int i = 0; i < 50; ++i) {
    const float drawn = timeline.ranges.first.Random();
    EXPECT_GE(drawn, 1.0f);
    EXPECT_LE(drawn, 3.0f);
  }
  timeline.ranges.first.low.Set(300);
  timeline.ranges.first.high.Set(100);
  EXPECT_FLOAT_EQ(timeline.ranges.first.Random(), 3.0f);  // a high at or below low gives low
}

// The draws, mirrored from the same seed: the on time when reset, then at the end of each
// fade-out the off time and after it the next on time. Drawing in another order, or at
// another moment, moves every later period.
TEST(RandomTimeLineTest, DrawsItsPeriodsInTheCRuntimeOrder) {
  QXI_RandomTimeLine timeline;         // fades 0.5 s
  timeline.ranges.first.low.Set(100);  // off 1 to 4 s
  timeline.ranges.first.high.Set(400);
  timeline.ranges.second.low.Set(150);  // on 1.5 to 2.5 s
  timeline.ranges.second.high.Set(250);
  constexpr unsigned kSeed = 2024;

  // The expected periods first: the generator is shared, so the timeline draws after them.
  std::srand(kSeed);
  const auto draw = [](unsigned low, unsigned high) {
    return static_cast<float>(low + std::rand() % (high - low + 1)) * 0.01f;
  };
  struct Period {
    float start, end;
    int state;
  };
  std::vector<Period> periods;
  float at = 0;
  const auto add = [&](float length, int state) {
    periods.push_back({at, at + length, state});
    at += length;
  };
  float onTime = draw(150, 250);
  for (int cycle = 0; cycle < 3; ++cycle) {
    add(0.5f, kTimelineFadingIn);
    add(onTime, kTimelineOn);
    add(0.5f, kTimelineFadingOut);
    add(draw(100, 400), kTimelineOff);
    onTime = draw(150, 250);
  }

  std::srand(kSeed);
  timeline.Reset();  // draws the first on time
  float now = 0;
  for (const Period& p : periods) {
    // The first step past the middle lies at least a step inside the period.
    RunTo(timeline, now, (p.start + p.end) / 2);
    SCOPED_TRACE(testing::Message() << "at " << now << " in [" << p.start << ", " << p.end << ")");
    EXPECT_EQ(timeline.GetState(), p.state);
    if (p.state == kTimelineFadingIn) {
      EXPECT_NEAR(timeline.GetValue(), (now - p.start) / 0.5f, 1e-4f);
    }
    if (p.state == kTimelineFadingOut) {
      EXPECT_NEAR(timeline.GetValue(), (p.end - now) / 0.5f, 1e-4f);
    }
  }
}

// A step far longer than every period still makes at most two transitions.
TEST(RandomTimeLineTest, OneStepMakesAtMostTwoTransitions) {
  QXI_RandomTimeLine timeline;  // off 1 s, on 1 s
  timeline.ranges.fadeIn.Set(0);
  timeline.ranges.fadeOut.Set(0);
  timeline.speed.Set(100);  // each step below runs the clock 20 s
  timeline.Reset();
  const int expected[] = {kTimelineFadingIn,   // off to fading in
                          kTimelineFadingOut,  // fading in to on to fading out
                          kTimelineFadingIn,   // fading out to off to fading in
                          kTimelineFadingOut};
  float now = 0;
  for (int state : expected) {
    now += 1;
    timeline.Advance(now);
    EXPECT_EQ(timeline.GetState(), state) << "at " << now;
  }
}

TEST(TimelineClockTest, AFrameGapAdvancesByTheCapTimesTheSpeed) {
  QXI_ContinuesTimeLine timeline;
  timeline.speed.Set(2);
  timeline.Advance(1);  // a new timeline's first step is 0
  EXPECT_EQ(timeline.speed.clockTime, 0);
  timeline.Advance(3);
  EXPECT_FLOAT_EQ(timeline.speed.clockTime, 0.4f);
  timeline.Advance(2);  // backwards: no step
  EXPECT_FLOAT_EQ(timeline.speed.clockTime, 0.4f);
  timeline.Reset();
  timeline.Advance(0.125f);
  EXPECT_FLOAT_EQ(timeline.speed.clockTime, 0.25f);
  EXPECT_EQ(timeline.GetValue(), 1);
  EXPECT_EQ(timeline.GetState(), kTimelineOn);
}

KeyInterval Interval(float start, float end, float fadeInEnd, float fadeOutStart) {
  KeyInterval k;
  k.start = start;
  k.end = end;
  k.fadeInEnd = fadeInEnd;
  k.fadeOutStart = fadeOutStart;
  return k;
}

class ManualTimeLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timeline.intervals.insert(Interval(1, 3, 1.5f, 2.5f));
    timeline.intervals.insert(Interval(2, 4, 2.5f, 3.5f));  // overlaps the first: dropped
    timeline.intervals.insert(Interval(7, 8, 7.25f, 7.75f));
  }
  QXI_ManualTimeLine timeline;  // a 10 s loop
  float now = 0;
};

TEST_F(ManualTimeLineTest, OverlappingIntervalsAreDropped) { EXPECT_EQ(timeline.intervals.size(), 2u); }

TEST_F(ManualTimeLineTest, FollowsTheIntervalsWithTheirFades) {
  struct Case {
    float time;
    int state;
    float value;
    float length;
  };
  const Case cases[] = {
      {0.5f, kTimelineOff, 0, 2},  // before the first interval, which starts within 3 s
      {1.25f, kTimelineFadingIn, 0.5f, 2}, {2.0f, kTimelineOn, 1, 2},  {2.75f, kTimelineFadingOut, 0.5f, 2},
      {3.5f, kTimelineOff, 0, 0},  // the next interval starts more than 3 s ahead
      {4.0f, kTimelineOff, 0, 1},  // now it starts within 3 s
      {7.5f, kTimelineOn, 1, 1},           {9.0f, kTimelineOff, 0, 0},
  };
  for (const Case& c : cases) {
    RunTo(timeline, now, c.time);
    EXPECT_EQ(timeline.GetState(), c.state) << "at " << c.time;
    EXPECT_FLOAT_EQ(timeline.GetValue(), c.value) << "at " << c.time;
    EXPECT_FLOAT_EQ(timeline.GetCycleLength(), c.length) << "at " << c.time;
  }
}

TEST_F(ManualTimeLineTest, PositionLoops) {
  RunTo(timeline, now, 10.25f);
  EXPECT_FLOAT_EQ(timeline.Position(), 0.25f);
  RunTo(timeline, now, 12.0f);
  EXPECT_EQ(timeline.GetState(), kTimelineOn);
  EXPECT_FLOAT_EQ(timeline.GetPhase(), 0.5f);
}

TEST_F(ManualTimeLineTest, DegenerateLoopAndFadesStayFinite) {
  timeline.loopLength.Set(0);  // no wrap, no NaN
  RunTo(timeline, now, 2.0f);
  EXPECT_FLOAT_EQ(timeline.Position(), 2.0f);
  EXPECT_EQ(timeline.GetValue(), 1);

  QXI_ManualTimeLine sharp;
  sharp.intervals.insert(Interval(0.5f, 1, 0.5f, 1));  // fades of no length
  float t = 0;
  RunTo(sharp, t, 1.0f);
  EXPECT_EQ(sharp.GetState(), kTimelineFadingOut);
  EXPECT_EQ(sharp.GetValue(), 0);  // the end of a fade-out of no length
}

// A timing that another object's dependent timeline can find by id.
class DependedTimeLineTest : public ::testing::Test {
 protected:
  // A timeline whose state and value the test sets.
  class Scripted : public QXI_Timing {
   public:
    bool Save(DS_IOF_Archive&) override { return true; }
    void Set(int state, float value) {
      state_ = state;
      value_ = value;
    }
  };

  void SetUp() override {
    scripted = new Scripted;
    target.SetTimeline(DS_SafePtr<QXI_Timing>(scripted));
    RenderObjectRegistry::Get()->Store(kTargetId, nullptr, &target);
  }
  void TearDown() override { RenderObjectRegistry::Get()->Remove(kTargetId); }

  void Follow(QXI_DependedTimeLine& timeline, int mode) {
    timeline.followMode.Set(mode);
    timeline.targetId.Set(kTargetId);  // resolves at once
  }

  static constexpr GUID kTargetId = {0xD1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  QXI_SmartTiming target;
  Scripted* scripted = nullptr;
};

TEST_F(DependedTimeLineTest, FollowsItsTarget) {
  QXI_DependedTimeLine timeline;
  EXPECT_EQ(timeline.GetValue(), 0);  // no target yet
  EXPECT_EQ(timeline.GetState(), kTimelineOff);
  Follow(timeline, 0);
  scripted->Set(kTimelineFadingOut, 0.375f);
  EXPECT_EQ(timeline.GetState(), kTimelineFadingOut);
  EXPECT_EQ(timeline.GetValue(), 0.375f);

  // A target that is no longer registered is no longer followed.
  RenderObjectRegistry::Get()->Remove(kTargetId);
  EXPECT_EQ(timeline.GetState(), kTimelineOff);
  EXPECT_EQ(timeline.GetValue(), 0);
}

TEST_F(DependedTimeLineTest, CopiesStartOnlyWhenTheTargetLeavesOff) {
  QXI_DependedTimeLine timeline;  // delay 0, hold 1 s, fades 0.5 s
  timeline.ranges.first.low.Set(25);
  timeline.ranges.first.high.Set(25);  // delay 0.25 s
  Follow(timeline, 1);

  scripted->Set(kTimelineOn, 1);  // on from the start: the last state seen is off
  timeline.Advance(1.0f);
  ASSERT_TRUE(timeline.IsActive());
  // copy: starts 1.25, fade-in ends 1.75, fade-out starts 2.75, ends 3.25
  const Expected copy[] = {{1.125f, kTimelineOff, 0},
                           {1.5f, kTimelineFadingIn, 0.5f},
                           {2.0f, kTimelineOn, 1},
                           {3.0f, kTimelineFadingOut, 0.5f},
                           {3.5f, kTimelineOff, 0}};
  for (const Expected& e : copy) {
    // The target leaving and re-entering off while a copy runs changes nothing.
    scripted->Set(e.time < 2.5f ? kTimelineOff : kTimelineOn, 0);
    timeline.Advance(e.time);
    EXPECT_EQ(timeline.GetState(), e.state) << "at " << e.time;
    EXPECT_FLOAT_EQ(timeline.GetValue(), e.value) << "at " << e.time;
  }
  EXPECT_FALSE(timeline.IsActive());
  // The target was on when the copy ended: no new copy until it has been off.
  timeline.Advance(3.625f);
  EXPECT_FALSE(timeline.IsActive());
  scripted->Set(kTimelineOff, 0);
  timeline.Advance(3.75f);
  scripted->Set(kTimelineFadingIn, 0);
  timeline.Advance(3.875f);
  EXPECT_TRUE(timeline.IsActive());
}

// A copy watches its own target id: given one, it follows that target alone.
TEST_F(DependedTimeLineTest, ACopyFollowsTheTargetItIsGiven) {
  QXI_DependedTimeLine timeline;
  const std::unique_ptr<QXI_Timing> copy(timeline.Clone());
  auto& dependent = dynamic_cast<QXI_DependedTimeLine&>(*copy);
  Follow(dependent, 0);
  scripted->Set(kTimelineFadingIn, 0.25f);
  EXPECT_EQ(dependent.GetState(), kTimelineFadingIn);
  EXPECT_EQ(dependent.GetValue(), 0.25f);
  EXPECT_EQ(timeline.GetState(), kTimelineOff) << "the original has no target";
}

TEST_F(DependedTimeLineTest, ChainsThatLeadBackAnswerOff) {
  QXI_SmartTiming first, second;
  const GUID firstId = {0xA1, 0, 0, {}}, secondId = {0xA2, 0, 0, {}};
  auto* a = new QXI_DependedTimeLine;
  auto* b = new QXI_DependedTimeLine;
  first.SetTimeline(DS_SafePtr<QXI_Timing>(a));
  second.SetTimeline(DS_SafePtr<QXI_Timing>(b));
  RenderObjectRegistry::Get()->Store(firstId, nullptr, &first);
  RenderObjectRegistry::Get()->Store(secondId, nullptr, &second);
  a->targetId.Set(secondId);
  b->targetId.Set(firstId);
  EXPECT_EQ(a->GetValue(), 0);
  EXPECT_EQ(a->GetState(), kTimelineOff);
  b->followMode.Set(1);
  a->followMode.Set(1);
  a->Advance(1);
  b->Advance(1);
  EXPECT_EQ(b->GetState(), kTimelineOff);

  QXI_DependedTimeLine unlinked;
  unlinked.followMode.Set(1);
  unlinked.Advance(1);  // no target: nothing happens
  EXPECT_FALSE(unlinked.IsActive());
  RenderObjectRegistry::Get()->Remove(firstId);
  RenderObjectRegistry::Get()->Remove(secondId);
}

// `links` dependent timelines in mode 0, each following the next, the last the timing
// registered under `targetId`; registered while the chain lives.
class DependentChain {
 public:
  DependentChain(int links, const GUID& targetId) : timings_(links) {
    for (int i = links - 1; i >= 0; --i) {
      auto* timeline = new QXI_DependedTimeLine;
      timings_[i].SetTimeline(DS_SafePtr<QXI_Timing>(timeline));
      RenderObjectRegistry::Get()->Store(Id(i), nullptr, &timings_[i]);
      timeline->targetId.Set(i + 1 < links ? Id(i + 1) : targetId);
    }
  }
  ~DependentChain() {
    for (size_t i = 0; i < timings_.size(); ++i) RenderObjectRegistry::Get()->Remove(Id(static_cast<int>(i)));
  }
  QXI_Timing& Head() { return *timings_.front().Current(); }

 private:
  static GUID Id(int i) { return GUID{0xC0000000u + static_cast<unsigned long>(i), 7, 7, {7}}; }
  std::vector<QXI_SmartTiming> timings_;
};

// A chain as long as the bound still follows its target; one link more answers as a cycle
// does, and a very long chain answers at once instead of walking every link.
TEST_F(DependedTimeLineTest, ChainsLongerThanTheBoundAnswerOff) {
  scripted->Set(kTimelineFadingIn, 0.75f);
  struct Case {
    int links;
    int state;
    float value;
  };
  const Case cases[] = {{1, kTimelineFadingIn, 0.75f},
                        {64, kTimelineFadingIn, 0.75f},
                        {65, kTimelineOff, 0},
                        {30000, kTimelineOff, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.links << " links");
    DependentChain chain(c.links, kTargetId);
    EXPECT_EQ(chain.Head().GetState(), c.state);
    EXPECT_EQ(chain.Head().GetValue(), c.value);
  }
}

TEST(SmartTimingTest, KindChangesSwitchBetweenStoredTimelines) {
  QXI_SmartTiming timing;
  QXI_Timing* continuous = timing.Current();
  ASSERT_NE(dynamic_cast<QXI_ContinuesTimeLine*>(continuous), nullptr);
  timing.defaultFadeIn = 0.25f;
  timing.defaultHold = 2.0f;
  timing.Set(kTimingRandom);
  auto* random = dynamic_cast<QXI_RandomTimeLine*>(timing.Current());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->ranges.fadeIn.Value(), 25u);
  EXPECT_EQ(random->ranges.second.low.Value(), 200u);
  EXPECT_EQ(random->ranges.second.high.Value(), 200u);
  EXPECT_EQ(random->ranges.first.low.Value(), 100u);  // the off pair keeps its defaults
  timing.Set(kTimingContinuous);
  EXPECT_EQ(timing.Current(), continuous);
  timing.Set(kTimingRandom);
  EXPECT_EQ(timing.Current(), random);

  // A copy shares the timelines.
  QXI_SmartTiming copy(timing);
  EXPECT_EQ(copy.Current(), random);
  EXPECT_EQ(copy.StoredTimeline(kTimingContinuous), continuous);
}

class SmartTimingLoadTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterCoreClasses(); }
};
INSTANTIATE_BOTH_MODES(SmartTimingLoadTest);

TEST_P(SmartTimingLoadTest, ReadsTheCurrentTimelineAndResetsIt) {
  auto& a = Open(ArchiveWriter()
                     .Int(kTimingManual)
                     .Int(2)
                     .Int(0x21)
                     .Block(L"QXI_ManualTimeLine", 1)
                     .UInt(200)
                     .Int(2)
                     .Float(0)
                     .Float(1)
                     .Float(0.25f)
                     .Float(0.75f)
                     .Float(0.5f)
                     .Float(2)
                     .Float(1)
                     .Float(1.5f)  // overlaps: dropped
                     .Block(L"QXI_Timing", 1)
                     .Int(77));
  QXI_SmartTiming timing;
  timing.Load(a.archive(), 1);
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 77);
  EXPECT_EQ(timing.Value(), kTimingManual);
  EXPECT_EQ(timing.applyMode.Value(), 2);
  EXPECT_EQ(timing.flags, 0x21u);
  auto* manual = dynamic_cast<QXI_ManualTimeLine*>(timing.Current());
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(timing.StoredTimeline(kTimingManual), manual);
  EXPECT_FLOAT_EQ(manual->loopLength.ScaledValue(), 2.0f);
  EXPECT_EQ(manual->intervals.size(), 1u);
  EXPECT_EQ(manual->speed.lastTime, 0);  // reset
}

TEST_P(SmartTimingLoadTest, UnknownClassAndOddKindKeepAWorkingTimeline) {
  auto& a = Open(ArchiveWriter().Int(1).Int(0).Int(0).Block(L"QXI_SoundTimeLine", 1).Int(5));
  QXI_SmartTiming unknown;
  QXI_Timing* before = unknown.Current();
  unknown.Load(a.archive(), 1);
  EXPECT_EQ(unknown.Current(), before);
  EXPECT_EQ(unknown.Value(), 1);

  auto& b = Open(ArchiveWriter()
                     .Int(7)
                     .Int(0)
                     .Int(0)
                     .Block(L"QXI_RandomTimeLine", 1)
                     .UInt(100)
                     .UInt(100)
                     .UInt(100)
                     .UInt(100)
                     .UInt(50)
                     .UInt(50)
                     .Block(L"QXI_Timing", 1));
  QXI_SmartTiming odd;
  odd.Load(b.archive(), 1);
  EXPECT_EQ(odd.Value(), 7);
  ASSERT_NE(dynamic_cast<QXI_RandomTimeLine*>(odd.Current()), nullptr);
  EXPECT_EQ(odd.StoredTimeline(7), odd.Current());  // kept in the slot of kind 0
  odd.NotifyChanged(nullptr);
  EXPECT_EQ(odd.StoredTimeline(kTimingContinuous), odd.Current());
}

TEST_P(SmartTimingLoadTest, DependentTimelineOfVersionOneFollows) {
  const GUID id = {0x1234, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};
  auto& a = Open(ArchiveWriter().Block(L"QXI_DependedTimeLine", 1).Guid(id).Block(L"QXI_Timing", 1).Int(9));
  auto timeline = QXI_Timing::ReadByClassName(a.archive());
  auto* dependent = dynamic_cast<QXI_DependedTimeLine*>(timeline.get());
  ASSERT_NE(dependent, nullptr);
  EXPECT_TRUE(IsEqualGUID(dependent->targetId.Value(), id));
  EXPECT_EQ(dependent->followMode.Value(), 0);
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 9);
}

TEST_P(SmartTimingLoadTest, HostileIntervalCountEndsTheStream) {
  auto& a = Open(ArchiveWriter().Block(L"QXI_ManualTimeLine", 1).UInt(1000).Int(0x7FFFFFFF).Float(0));
  auto timeline = QXI_Timing::ReadByClassName(a.archive());
  auto* manual = dynamic_cast<QXI_ManualTimeLine*>(timeline.get());
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(manual->intervals.empty());
  EXPECT_TRUE(a.stream().Ended());
}

TEST(TimelineSaveTest, EachTimelineWritesWhatItReads) {
  RegisterCoreClasses();
  QXI_RandomTimeLine random;
  random.ranges.first.high.Set(300);
  QXI_ManualTimeLine manual;
  manual.intervals.insert(Interval(1, 2, 1.25f, 1.75f));
  QXI_DependedTimeLine dependent;
  dependent.followMode.Set(1);
  dependent.targetId.Set(GUID{0x77, 0, 0, {}});
  QXI_ContinuesTimeLine continuous;
  for (QXI_Timing* timeline : std::initializer_list<QXI_Timing*>{&random, &manual, &dependent, &continuous}) {
    const std::vector<uint8_t> bytes = SavedBytes(*timeline);
    TestArchive a(bytes, SourceMode::Memory);
    auto read = QXI_Timing::ReadByClassName(a.archive());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(a.buffer().Remaining(), 0u);
    EXPECT_EQ(SavedBytes(*read), bytes);
  }
}

// A copy has the class, the settings and the clock of its timeline, and runs on its own.
TEST(TimelineCopyTest, EachTimelineCopiesItsSettingsAndClock) {
  RegisterCoreClasses();
  QXI_RandomTimeLine random;
  random.ranges.first.high.Set(300);
  random.ranges.fadeOut.Set(70);
  QXI_ManualTimeLine manual;
  manual.intervals.insert(Interval(1, 2, 1.25f, 1.75f));
  manual.loopLength.Set(400);
  QXI_DependedTimeLine dependent;
  dependent.followMode.Set(1);
  dependent.targetId.Set(GUID{0x77, 0, 0, {}});
  dependent.ranges.second.low.Set(30);
  QXI_ContinuesTimeLine continuous;
  for (QXI_Timing* timeline : std::initializer_list<QXI_Timing*>{&random, &manual, &dependent, &continuous}) {
    timeline->speed.Set(3);
    timeline->Advance(0.05f);
    timeline->Advance(0.1f);
    const std::unique_ptr<QXI_Timing> copy(timeline->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*timeline));
    EXPECT_EQ(SavedBytes(*copy), SavedBytes(*timeline));
    EXPECT_EQ(copy->speed.ScaledValue(), 3.0f);
    EXPECT_EQ(copy->speed.clockTime, timeline->speed.clockTime);
    EXPECT_EQ(copy->GetState(), timeline->GetState());
    const float clock = timeline->speed.clockTime;
    copy->Advance(0.2f);
    if (timeline != &dependent) {  // a depended timeline runs no clock
      EXPECT_NEAR(copy->speed.clockTime, clock + 0.3f, 1e-5f);
    }
    EXPECT_EQ(timeline->speed.clockTime, clock) << "the original's clock stays";
  }
}

// The timing record of older projects, converted by mode.
class LegacyTimingTest : public ::testing::Test {
 protected:
  QXI_SmartTiming Convert(int mode) {
    DS_TimeLineControl legacy;
    legacy.mode.Set(mode);
    legacy.applyMode.Set(1);
    legacy.offMin.Set(10);
    legacy.offMax.Set(20);
    legacy.onMin.Set(30);
    legacy.onMax.Set(40);
    legacy.fadeIn.Set(25);
    legacy.intervals.insert(Interval(1, 2, 1.25f, 1.75f));
    legacy.loopLength.Set(400);
    QXI_SmartTiming timing;
    legacy.ConvertInto(timing);
    return timing;
  }
};

TEST_F(LegacyTimingTest, ConvertsEachMode) {
  QXI_SmartTiming continuous = Convert(0);
  EXPECT_EQ(continuous.Value(), 0);
  EXPECT_NE(dynamic_cast<QXI_ContinuesTimeLine*>(continuous.Current()), nullptr);
  EXPECT_EQ(continuous.applyMode.Value(), 1);

  QXI_SmartTiming random = Convert(1);
  EXPECT_EQ(random.Value(), 1);
  auto* r = dynamic_cast<QXI_RandomTimeLine*>(random.Current());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ranges.first.low.Value(), 10u);
  EXPECT_EQ(r->ranges.first.high.Value(), 20u);
  EXPECT_EQ(r->ranges.second.low.Value(), 30u);
  EXPECT_EQ(r->ranges.second.high.Value(), 40u);
  EXPECT_FLOAT_EQ(r->ranges.FadeInSeconds(), 0.25f);
  EXPECT_EQ(random.StoredTimeline(1), r);

  QXI_SmartTiming manual = Convert(2);
  auto* m = dynamic_cast<QXI_ManualTimeLine*>(manual.Current());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->intervals.size(), 1u);
  EXPECT_FLOAT_EQ(m->loopLength.ScaledValue(), 4.0f);

  // No timeline for the other modes: the continuous one made with the timing stays.
  QXI_SmartTiming dependent = Convert(3);
  EXPECT_EQ(dependent.Value(), 3);
  EXPECT_NE(dynamic_cast<QXI_ContinuesTimeLine*>(dependent.Current()), nullptr);
  QXI_SmartTiming beyond = Convert(7);
  EXPECT_EQ(beyond.Value(), 0);
  EXPECT_NE(dynamic_cast<QXI_ContinuesTimeLine*>(beyond.Current()), nullptr);
  EXPECT_EQ(beyond.applyMode.Value(), 1);
}

class LegacyTimingLoadTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(LegacyTimingLoadTest);

TEST_P(LegacyTimingLoadTest, ReadsBothVersions) {
  ArchiveWriter fields;
  fields.Int(2)
      .Int(1)
      .UInt(1)
      .UInt(2)
      .UInt(3)
      .UInt(4)
      .UInt(10)
      .UInt(20)
      .Int(1)
      .Float(0)
      .Float(1)
      .Float(0.5f)
      .Float(0.5f);
  ArchiveWriter v2 = fields;
  v2.UInt(300).Int(5);
  auto& a = Open(v2);
  DS_TimeLineControl legacy;
  legacy.Load(a.archive(), 2);
  EXPECT_EQ(legacy.mode.Value(), 2);
  EXPECT_EQ(legacy.onMax.Value(), 4u);
  EXPECT_FLOAT_EQ(legacy.fadeOut.ScaledValue(), 0.2f);
  EXPECT_EQ(legacy.intervals.size(), 1u);
  EXPECT_FLOAT_EQ(legacy.loopLength.ScaledValue(), 3.0f);
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 5);

  ArchiveWriter v1 = fields;
  v1.Int(6);
  auto& b = Open(v1);
  DS_TimeLineControl older;
  older.Load(b.archive(), 1);
  EXPECT_FLOAT_EQ(older.loopLength.ScaledValue(), 10.0f);  // the default
  b.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 6);
}

}  // namespace
