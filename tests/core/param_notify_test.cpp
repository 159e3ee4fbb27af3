#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/params/controls.h"
#include "core/params/media_param_t.h"
#include "core/params/param_bindings.h"
#include "param_spies.h"

namespace {

using Log = std::vector<std::string>;

class ParamNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override { TrapHits::count = 0; }

  Log log;
  SpyControl a{"A", log}, b{"B", log}, c{"C", log};
};

TEST_F(ParamNotifyTest, WalksInAttachmentOrderSkippingOnlyTheSource) {
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  param.AddControl(&c);

  param.Set(1, &b);
  EXPECT_EQ(log, (Log{"A", "C"}));
  EXPECT_EQ(a.sources, (std::vector<MediaControl*>{&b}));

  log.clear();
  param.Set(2, nullptr);
  EXPECT_EQ(log, (Log{"A", "B", "C"}));
  EXPECT_EQ(c.sources.back(), nullptr);

  log.clear();
  param.NotifyChanged(&a);
  EXPECT_EQ(log, (Log{"B", "C"}));
}

TEST_F(ParamNotifyTest, ControlAttachedTwiceIsCalledTwiceAndRemovedWhole) {
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  param.AddControl(&a);
  param.Set(1);
  EXPECT_EQ(log, (Log{"A", "B", "A"}));

  param.RemoveControl(&a);
  param.RemoveControl(&c);  // not attached: nothing happens
  EXPECT_EQ(param.ControlCount(), 1u);
  log.clear();
  param.Set(2);
  EXPECT_EQ(log, (Log{"B"}));
}

TEST_F(ParamNotifyTest, UndoableParameterStartsWithItsUndoControlFirst) {
  MediaParamT<int> param(7);
  EXPECT_EQ(param.ControlCount(), 1u);
  EXPECT_EQ(param.UndoControl().Cached(), 7);

  // The undo control is told first: it already mirrors the value when the others run.
  int seenByLater = 0;
  param.AddControl(&a);
  a.onChange = [&](MediaControl*) { seenByLater = param.UndoControl().Cached(); };
  param.Set(9);
  EXPECT_EQ(seenByLater, 9);
}

// --- controls that change the list while they are being told ---

TEST_F(ParamNotifyTest, ControlDetachedByAnEarlierOneIsNotCalled) {
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  param.AddControl(&c);
  a.onChange = [&](MediaControl*) { param.RemoveControl(&b); };

  param.Set(1);
  EXPECT_EQ(log, (Log{"A", "C"}));
  EXPECT_EQ(param.ControlCount(), 2u);
}

TEST_F(ParamNotifyTest, ControlDeletedByAnEarlierOneIsNeverCalled) {
  struct Owner {
    void Changed() { ++calls; }
    int calls = 0;
  } owner;
  MediaParamTB<int> param;
  param.AddControl(&a);
  Poisonable<SmartCalbackCtrl<Owner>, TrapControl> doomed(&Owner::Changed);
  doomed->Attach(&param, &owner);
  param.AddControl(&c);
  a.onChange = [&](MediaControl*) { doomed.Poison(); };

  param.Set(1);
  EXPECT_EQ(log, (Log{"A", "C"}));
  EXPECT_EQ(owner.calls, 0);
  EXPECT_EQ(TrapHits::count, 0);

  a.onChange = nullptr;
  param.Set(2);
  EXPECT_EQ(TrapHits::count, 0);
}

TEST_F(ParamNotifyTest, ControlRemovingItselfLetsTheWalkGoOn) {
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  param.AddControl(&c);
  b.onChange = [&](MediaControl*) { param.RemoveControl(&b); };

  param.Set(1);
  param.Set(2);
  EXPECT_EQ(log, (Log{"A", "B", "C", "A", "C"}));
}

TEST_F(ParamNotifyTest, ControlAttachedDuringAWalkJoinsFromTheNextChange) {
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  a.onChange = [&](MediaControl*) {
    if (param.Value() == 1) param.AddControl(&c);
  };

  param.Set(1);
  EXPECT_EQ(log, (Log{"A", "B"}));
  log.clear();
  param.Set(2);
  EXPECT_EQ(log, (Log{"A", "B", "C"}));
}

TEST_F(ParamNotifyTest, ControlSettingTheValueAgainNestsASecondWalk) {
  // A clamps the value with itself as source; B removes itself in the nested walk, so the
  // outer walk must not reach it either.
  MediaParamTB<int> param;
  param.AddControl(&a);
  param.AddControl(&b);
  param.AddControl(&c);
  a.onChange = [&](MediaControl*) {
    if (param.Value() > 10) param.Set(10, &a);
  };
  b.onChange = [&](MediaControl*) { param.RemoveControl(&b); };

  param.Set(15);
  EXPECT_EQ(log, (Log{"A", "B", "C", "C"}));
  EXPECT_EQ(param.Value(), 10);
  EXPECT_EQ(param.ControlCount(), 2u);
}

TEST_F(ParamNotifyTest, OwnerRebindingDuringAChangeKeepsOneControlPerParameter) {
  // The owner's handler rebuilds its bindings, deleting the very control that called it.
  struct Owner {
    explicit Owner(MediaParam* watched) : param(watched) { Rebind(); }
    void Rebind() {
      bindings.ClearControls();
      bindings.Bind(&Owner::Changed, param);
    }
    void Changed() {
      ++calls;
      Rebind();
    }
    MediaParam* param;
    ParamBindings<Owner> bindings{this};
    int calls = 0;
  };
  MediaParamT<int> param;
  Owner owner(&param);
  param.AddControl(&c);

  param.Set(1);
  param.Set(2);
  EXPECT_EQ(owner.calls, 2);
  EXPECT_EQ(log, (Log{"C", "C"}));
  EXPECT_EQ(param.ControlCount(), 3u);  // undo, C, the rebound control
}

// --- long lists, indexed past a few entries, keep the same rules ---

struct QuietControl : MediaControl {
  void OnParamChanged(MediaControl*) override {}
};

TEST_F(ParamNotifyTest, ListRulesHoldWhetherTheListIsScannedOrIndexed) {
  for (size_t padding : {size_t{0}, MediaParam::kScannedControls}) {
    std::vector<QuietControl> pads(padding);
    MediaParamTB<int> param;
    for (QuietControl& pad : pads) param.AddControl(&pad);
    param.AddControl(&a);
    param.AddControl(&b);
    param.AddControl(&c);
    param.AddControl(&a);
    // B takes both of A's entries and C off mid-walk: none of them is called after it.
    b.onChange = [&](MediaControl*) {
      param.RemoveControl(&a);
      param.RemoveControl(&c);
    };
    log.clear();
    param.Set(1);
    EXPECT_EQ(log, (Log{"A", "B"})) << padding;
    EXPECT_EQ(param.ControlCount(), padding + 1);

    b.onChange = nullptr;
    param.AddControl(&c);
    log.clear();
    param.Set(2);
    EXPECT_EQ(log, (Log{"B", "C"})) << padding;
    param.RemoveControl(&b);
    for (QuietControl& pad : pads) param.RemoveControl(&pad);
    log.clear();
    param.Set(3);
    EXPECT_EQ(log, (Log{"C"})) << padding;
    EXPECT_EQ(param.ControlCount(), 1u);
  }
}

// Guards removal time: every instance of an object array follows its owner's size, so one
// parameter carries a control per instance, and taking them off one scan each made tearing
// down 65,536 instances take minutes.
TEST_F(ParamNotifyTest, SixtyFiveThousandBindingsOnOneParameterComeOffInEitherOrder) {
  struct Instance {
    void SetSize(unsigned int value) { size = value; }
    unsigned int size = 0;
    ParamBindings<Instance> bindings{this};
  };
  MediaParamT<unsigned int> size(7);
  for (bool lastFirst : {true, false}) {
    std::vector<std::unique_ptr<Instance>> instances(65536);
    for (auto& instance : instances) {
      instance = std::make_unique<Instance>();
      instance->bindings.BindValue(&Instance::SetSize, &size);
    }
    ASSERT_EQ(size.ControlCount(), 65537u);
    size.Set(lastFirst ? 8 : 9);
    EXPECT_EQ(instances.front()->size, size.Value());
    EXPECT_EQ(instances.back()->size, size.Value());
    if (lastFirst) {
      while (!instances.empty()) instances.pop_back();
    } else {
      for (auto& instance : instances) instance.reset();
    }
    EXPECT_EQ(size.ControlCount(), 1u);
  }
}

// --- destruction in either order ---

struct Listener {
  void Changed() { ++calls; }
  void ChangedFrom(MediaControl*) { ++calls; }
  void Value(unsigned int) { ++calls; }
  int calls = 0;
};

TEST_F(ParamNotifyTest, ParameterDestroyedFirstLeavesItsControlsDetached) {
  Listener listener;
  auto plain = std::make_unique<SmartCalbackCtrl<Listener>>(&Listener::Changed);
  auto withSource = std::make_unique<QXI_SmartCalbackCtrl<Listener>>(&Listener::ChangedFrom);
  auto typed = std::make_unique<MediaControlT<MediaParamTB<unsigned int>>>();
  auto bindings = std::make_unique<ParamBindings<Listener>>(&listener);

  Poisonable<MediaParamT<unsigned int>, TrapParam> param(5u);
  plain->Attach(param.get(), &listener);
  withSource->Attach(param.get(), &listener);
  typed->SetParam(param.get());
  bindings->Bind(&Listener::Changed, param.get());
  bindings->BindValue(&Listener::Value, param.get());
  param->AddControl(&a);
  listener.calls = 0;

  param.Poison();
  EXPECT_EQ(log, (Log{"A~"}));
  EXPECT_EQ(plain->AttachedParam(), nullptr);
  EXPECT_EQ(withSource->AttachedParam(), nullptr);
  EXPECT_EQ(typed->Param(), nullptr);
  EXPECT_EQ(listener.calls, 0);

  // Each control now dies after its parameter: none may reach the trap in its place.
  plain.reset();
  withSource.reset();
  typed.reset();
  bindings.reset();
  EXPECT_EQ(TrapHits::count, 0);
}

TEST_F(ParamNotifyTest, ControlDestroyedFirstIsNeverCalledAgain) {
  Listener listener;
  Poisonable<SmartCalbackCtrl<Listener>, TrapControl> control(&Listener::Changed);
  {
    MediaParamT<int> param;
    control->Attach(&param, &listener);
    param.AddControl(&a);
    EXPECT_EQ(param.ControlCount(), 3u);
    control.Poison();
    EXPECT_EQ(param.ControlCount(), 2u);
    param.Set(1);
  }  // the parameter dies after the control
  EXPECT_EQ(TrapHits::count, 0);
  EXPECT_EQ(listener.calls, 0);
  EXPECT_EQ(log, (Log{"A", "A~"}));
}

TEST_F(ParamNotifyTest, DestroyedUndoableParameterTellsOthersWithoutItsUndoControl) {
  auto* param = new MediaParamT<int>(3);
  MediaParam* base = param;
  size_t listedWhenTold = 0;
  param->AddControl(&a);
  a.onDestroyed = [&] { listedWhenTold = base->ControlCount(); };
  delete param;
  EXPECT_EQ(log, (Log{"A~"}));
  EXPECT_EQ(listedWhenTold, 1u);  // A alone: the undo control left before the walk
}

TEST_F(ParamNotifyTest, ControlDeletedWhileTheParameterDiesIsNotToldAfterwards) {
  // A's owner goes down with the parameter and takes a later control with it.
  Listener listener;
  MediaParamTB<int>* param = new MediaParamTB<int>;
  Poisonable<SmartCalbackCtrl<Listener>, TrapControl> later(&Listener::Changed);
  param->AddControl(&a);
  later->Attach(param, &listener);
  param->AddControl(&c);
  a.onDestroyed = [&] { later.Poison(); };

  delete param;
  EXPECT_EQ(log, (Log{"A~", "C~"}));
  EXPECT_EQ(TrapHits::count, 0);
}

}  // namespace
