/*
 * Tests the persistent object base DS_ABObj_Constructor and its run-time counterpart DS_ABObj
 * through a minimal pair. TestObject counts restarts and makes a TestRun on a copy of itself;
 * TestRun records each local time it is updated with. The loading cases feed hand-built archives
 * of every version, each followed by a sentinel that shows exactly the object's fields were read.
 * Other cases cover saving, the id registry, cloning, how Tick derives the local time from the
 * timeline, restarting, and the colour handed to an effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/registration.h"
#include "core/registry/render_object_registry.h"
#include "core/timing/timelines.h"
#include "player/scene/effect_color.h"
#include "player/scene/render_object.h"
#include "support/gfx/recording_effect.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

class TestObject;

// The run-time half: records the local times it is updated with.
class TestRun final : public DS_ABObj {
 public:
  explicit TestRun(TestObject* clone);
  void Update(float localTime) override { updates.push_back(localTime); }
  std::vector<float> updates;
};

class TestObject final : public DS_ABObj_Constructor {
 public:
  // Each run object gets its own copy of the data, so changes made while running leave this object
  // alone. The copy still shares the timelines.
  DS_ABObj* CreateRenderObject() override { return new TestRun(new TestObject(*this)); }
  void Restart() override { ++restarts; }
  int restarts = 0;
};

TestRun::TestRun(TestObject* clone) : DS_ABObj(clone) {}

// A fixed id, so the registry and load cases can check that a stored id is kept.
const GUID kStoredId = {0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The legacy timing record's fields, mode first.
ArchiveWriter& LegacyFields(ArchiveWriter& w, int mode) {
  // The mode comes first and decides the kind of timing; the remaining eight values only fill out
  // the record.
  return w.Int(mode).Int(2).UInt(100).UInt(100).UInt(100).UInt(100).UInt(50).UInt(50).Int(0);
}

class ObjectBasesLoadTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterCoreClasses(); }
};
INSTANTIATE_BOTH_MODES(ObjectBasesLoadTest);

TEST_P(ObjectBasesLoadTest, ReadsEveryVersion) {
  struct Case {
    int version;
    ArchiveWriter fields;
    int depth;
    int kind;
    int enabled;
    bool hasId;
  };
  ArchiveWriter v3;
  v3.WString(L"three").Int(40).Block(L"DS_TimeLineControl", 1);
  LegacyFields(v3, 1);
  ArchiveWriter v4;
  v4.WString(L"four").Int(60).Block(L"QXI_RenderObjData", 2).Guid(kStoredId);
  v4.Block(L"QXI_SmartTiming", 1).Int(2).Int(1).Int(0).Block(L"QXI_ManualTimeLine", 1).UInt(1000).Int(0);
  v4.Block(L"QXI_Timing", 1).Int(0);
  ArchiveWriter v4old;  // a render-data block of version 1 has no enabled value
  v4old.WString(L"four").Int(60).Block(L"QXI_RenderObjData", 1).Guid(kStoredId);
  v4old.Block(L"QXI_SmartTiming", 1)
      .Int(0)
      .Int(0)
      .Int(0)
      .Block(L"QXI_ContinuesTimeLine", 1)
      .Block(L"QXI_Timing", 1);
  // Versions 0 and 1 carry only the name, so depth stays 100, timing stays continuous, enabled
  // stays 1 and there is no id. A render-data block of version 2 adds the enabled value, here 0.
  Case cases[] = {
      {0, ArchiveWriter().WString(L"zero"), 100, kTimingContinuous, 1, false},
      {1, ArchiveWriter().WString(L"one"), 100, kTimingContinuous, 1, false},
      {3, v3, 40, kTimingRandom, 1, false},
      {4, v4, 60, kTimingManual, 0, true},
      {4, v4old, 60, kTimingContinuous, 1, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version);
    // The sentinel after the fields must be the next value read, so Load neither stops short nor
    // reads past its own record.
    c.fields.Int(0x5EC);
    auto& a = Open(c.fields);
    TestObject object;
    object.Load(a.archive(), c.version);
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, 0x5EC);
    EXPECT_EQ(object.depth.Value(), c.depth);
    EXPECT_EQ(object.timing.Value(), c.kind);
    EXPECT_EQ(object.enabled.Value(), c.enabled);
    EXPECT_EQ(IsEqualGUID(object.id, kStoredId), c.hasId);
    ASSERT_NE(object.timing.Current(), nullptr);
    // Whatever the version, the current timeline is the one stored for the loaded kind.
    EXPECT_EQ(object.timing.StoredTimeline(c.kind), object.timing.Current());
  }
}

TEST(ObjectBasesSaveTest, SaveWritesTheLatestVersions) {
  RegisterCoreClasses();
  TestObject object;
  object.name = L"saved";
  object.depth.Set(70);
  object.id = kStoredId;
  object.enabled.Set(0);
  const std::vector<uint8_t> bytes = SavedBytes(object);
  TestArchive a(bytes, SourceMode::Memory);
  // Save writes the parent version first, and Load expects it to be read already.
  EXPECT_EQ(a.archive().ReadParentVersion(), 4);  // DS_ABObj_Constructor
  TestObject read;
  read.Load(a.archive(), 4);
  // Load consumes every byte that Save wrote.
  EXPECT_EQ(a.buffer().Remaining(), 0u);
  EXPECT_EQ(read.name, L"saved");
  EXPECT_EQ(read.depth.Value(), 70);
  EXPECT_TRUE(IsEqualGUID(read.id, kStoredId));
  EXPECT_EQ(read.enabled.Value(), 0);
}

TEST(RenderObjectTest, KeepsAStoredIdAndRegistersTheLastObjectMade) {
  TestObject object;
  object.id = kStoredId;
  std::unique_ptr<DS_ABObj> first(object.CreateRenderObject());
  std::unique_ptr<DS_ABObj> second(object.CreateRenderObject());
  EXPECT_TRUE(IsEqualGUID(first->Data()->id, kStoredId));
  RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  // The second run object replaced the first under the same id.
  EXPECT_EQ(registry->Find(kStoredId), second.get());
  EXPECT_EQ(registry->FindTiming(kStoredId), &second->Data()->timing);
  // A document read again makes its objects before the old ones go: destroying the old
  // object leaves the newer one's entry, with its timing, to the timeline links.
  first.reset();
  EXPECT_EQ(registry->Find(kStoredId), second.get());
  EXPECT_EQ(registry->FindTiming(kStoredId), &second->Data()->timing);
  second.reset();
  EXPECT_EQ(registry->Find(kStoredId), nullptr);
}

TEST(RenderObjectTest, AnObjectWithoutIdGetsAFreshOneEachTime) {
  TestObject object;  // as read from a version-1 block: no id
  std::unique_ptr<DS_ABObj> first(object.CreateRenderObject());
  std::unique_ptr<DS_ABObj> second(object.CreateRenderObject());
  // A fresh id is neither zero nor repeated, and it is given only to the run object's copy.
  EXPECT_FALSE(IsEqualGUID(first->Data()->id, GUID{}));
  EXPECT_FALSE(IsEqualGUID(first->Data()->id, second->Data()->id));
  EXPECT_TRUE(IsEqualGUID(object.id, GUID{}));  // the persistent object is untouched
  EXPECT_EQ(RenderObjectRegistry::Get()->Find(first->Data()->id), first.get());

  object.id = kStoredId;
  // With keepId false, even a stored id is replaced.
  object.keepId = false;
  std::unique_ptr<DS_ABObj> renewed(object.CreateRenderObject());
  EXPECT_FALSE(IsEqualGUID(renewed->Data()->id, kStoredId));
}

TEST(RenderObjectTest, RunsOnAnIndependentClone) {
  TestObject object;
  object.name = L"original";
  object.category = 2;
  std::unique_ptr<DS_ABObj> run(object.CreateRenderObject());
  DS_ABObj_Constructor* clone = run->Owner();
  EXPECT_NE(clone, &object);
  EXPECT_EQ(clone->name, L"original");
  EXPECT_EQ(clone->category, 2u);
  clone->depth.Set(5);
  clone->enabled.Set(0);
  // The original keeps its defaults, depth 100 and enabled 1.
  EXPECT_EQ(object.depth.Value(), 100);
  EXPECT_EQ(object.enabled.Value(), 1);
  // The timelines are shared.
  EXPECT_EQ(clone->timing.Current(), object.timing.Current());
  EXPECT_EQ(run->GetKind(), 3);
}

// A timeline whose value the test sets.
class FixedValue final : public QXI_Timing {
 public:
  // value_ is what the timeline reports, so each case fixes the rate that mode 2 uses.
  explicit FixedValue(float value) { value_ = value; }
  // Saving is not exercised, so it succeeds without writing anything.
  bool Save(DS_IOF_Archive&) override { return true; }
};

TEST(RenderObjectTest, TickMovesTheLocalTime) {
  struct Case {
    const char* what;
    int applyMode;
    uint32_t flags;
    float value;
    std::vector<float> times;
    std::vector<float> expected;
  };
  // Local time starts at 0, and each tick adds the step since the previous tick. Mode 2 scales the
  // step by the timeline's value, so ticks 1 and 2 at 0.5 give 0.5 and then 0.5 + 1 x 0.5 = 1.
  // Steps may be negative or large, and flag bit 5 makes mode 2 run unscaled.
  const Case cases[] = {
      {"first tick adds the whole time", 0, 0, 1, {2.5f, 3}, {2.5f, 3}},
      {"a step back goes back", 0, 0, 1, {2, 1.5f}, {2, 1.5f}},
      {"no cap on the local step", 1, 0, 0, {1, 5}, {1, 5}},
      {"mode 2 runs at the timeline's rate", 2, 0, 0.5f, {1, 2}, {0.5f, 1}},
      {"mode 2 with value 0 freezes", 2, 0, 0, {1, 2}, {0, 0}},
      {"flag bit 5 runs at full rate", 2, 32, 0, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestObject object;
    object.timing.applyMode.Set(c.applyMode);
    object.timing.flags = c.flags;
    object.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedValue(c.value)));
    std::unique_ptr<DS_ABObj> run(object.CreateRenderObject());
    for (float t : c.times) run->Tick(t);
    EXPECT_EQ(static_cast<TestRun&>(*run).updates, c.expected);
  }
}

TEST(RenderObjectTest, RestartResetsTheTimelineAndRestartsTheData) {
  TestObject object;
  auto* manual = new QXI_ManualTimeLine;
  object.timing.SetTimeline(DS_SafePtr<QXI_Timing>(manual));
  std::unique_ptr<DS_ABObj> run(object.CreateRenderObject());
  manual->speed.lastTime = 9;
  auto& clone = static_cast<TestObject&>(*run->Owner());
  clone.enabled.Set(0);
  // While disabled, the restart is skipped entirely: the timeline keeps 9 and the data is not
  // restarted.
  run->RestartIfEnabled();
  EXPECT_EQ(manual->speed.lastTime, 9);
  EXPECT_EQ(clone.restarts, 0);
  clone.enabled.Set(1);
  run->RestartIfEnabled();
  EXPECT_EQ(manual->speed.lastTime, 0);
  EXPECT_EQ(clone.restarts, 1);

  // Restart itself does not ask: it resets the timeline and reaches the data's Restart.
  clone.enabled.Set(0);
  manual->speed.lastTime = 9;
  run->Restart();
  EXPECT_EQ(manual->speed.lastTime, 0);
  EXPECT_EQ(clone.restarts, 2);
  EXPECT_EQ(object.restarts, 0);  // the persistent object is left alone
}

TEST(EffectColorTest, SetsColourBytesAndAlphaAsFractions) {
  auto* effect = new RecordingEffect(nullptr);
  const std::shared_ptr<EffectRecord> record = effect->record();
  SetEffectColor(effect, 0x00FF8000, 51);  // blue 255, green 128, red 0
  // The record is shared, so it outlives the effect released here.
  effect->Release();
  // The floats come in red, green, blue order, each byte divided by 255, then alpha as 51 / 255 =
  // 0.2.
  const std::vector<float> expected = {0, 128 / 255.0f, 1, 0.2f};
  EXPECT_EQ(record->floats.at("Color"), expected);
}

}  // namespace
