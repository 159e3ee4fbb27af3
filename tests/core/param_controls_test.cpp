/*
 * Exercises the callback controls that route a parameter's change notifications to an owner's
 * member functions, and the ParamBindings lists that create, hold and detach such controls for one
 * target. Owner and the local structs record every call, so each test compares the exact sequence
 * that a series of Set calls produced. The tests fix when a callback first fires, whether the
 * source is passed on or skipped, what reattaching or clearing leaves on a parameter, and when a
 * binding list deletes its target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/params/controls.h"
#include "core/params/param_bindings.h"
#include "param_spies.h"

namespace {

using Log = std::vector<std::string>;

// An object that follows its parameters through bound methods.
class Owner {
 public:
  // Virtual so that an owning binding list, which holds its target as an Owner pointer, runs the
  // Tracked destructor in the last test.
  virtual ~Owner() = default;
  void Changed() { calls.push_back("changed"); }
  void ChangedFrom(MediaControl* source) { sources.push_back(source); }
  void TakeValue(unsigned int value) { values.push_back(value); }
  void TakeEdge(int value) { edges.push_back(value); }

  std::vector<std::string> calls;
  std::vector<MediaControl*> sources;
  std::vector<unsigned int> values;
  std::vector<int> edges;
};

TEST(CallbackControlTest, BindCallsNothingUntilAChangeAndIgnoresTheSource) {
  Log log;
  SpyControl editor("E", log);
  Owner owner;
  MediaParamT<int> param;
  ParamBindings<Owner> bindings(&owner);
  bindings.Bind(&Owner::Changed, &param);
  EXPECT_TRUE(owner.calls.empty());

  param.Set(1);
  param.Set(2, &editor);
  param.Set(2);  // unchanged
  // Set(1) and Set(2, &editor) each call Changed, so the editor as source does not silence a bound
  // callback, and only the equal value is dropped.
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"changed", "changed"}));
}

TEST(CallbackControlTest, BindValueCallsOnceNowThenWithEachNewValue) {
  Owner owner;
  MediaParamT<unsigned int> param(40u);
  ParamBindings<Owner> bindings(&owner);
  bindings.BindValue(&Owner::TakeValue, &param);
  // BindValue delivers the current 40 at once, before any change.
  EXPECT_EQ(owner.values, (std::vector<unsigned int>{40u}));

  param.Set(41u);
  EXPECT_EQ(owner.values, (std::vector<unsigned int>{40u, 41u}));

  // Integer parameters, such as the edges of a view rectangle, bind the same way.
  MediaParamT<int> edge(-3);
  bindings.BindValue(&Owner::TakeEdge, &edge);
  edge.Set(-7);
  EXPECT_EQ(owner.edges, (std::vector<int>{-3, -7}));
}

TEST(CallbackControlTest, SourceControlPassesTheSourceOn) {
  Log log;
  SpyControl editor("E", log);
  Owner owner;
  MediaParamT<int> param;
  QXI_SmartCalbackCtrl<Owner> control(&Owner::ChangedFrom);
  control.Attach(&param, &owner);
  EXPECT_TRUE(owner.sources.empty());

  param.Set(1, &editor);
  param.Set(2);
  // The source arrives as given: the editor for the first set, null for the second.
  EXPECT_EQ(owner.sources, (std::vector<MediaControl*>{&editor, nullptr}));
}

TEST(CallbackControlTest, ReattachingLeavesTheOldParameter) {
  Owner owner;
  MediaParamT<int> first, second;
  SmartCalbackCtrl<Owner> control(&Owner::Changed);
  control.Attach(&first, &owner);
  control.Attach(&second, &owner);
  // The count of 1 is the undoable parameter's own undo control, because the callback control left
  // first when it moved to second.
  EXPECT_EQ(first.ControlCount(), 1u);
  EXPECT_EQ(control.AttachedParam(), &second);

  first.Set(1);
  EXPECT_TRUE(owner.calls.empty());
  second.Set(1);
  EXPECT_EQ(owner.calls.size(), 1u);
}

TEST(CallbackControlTest, ControlSettingItsOwnParameterIsNotCalledBack) {
  // A handler that normalises the value through its own control as source.
  struct Clamp {
    void Changed() {
      ++calls;
      if (param->Value() > 10) param->Set(10, control);
    }
    MediaParamT<int>* param;
    MediaControl* control;
    int calls = 0;
  };
  Log log;
  SpyControl other("O", log);
  MediaParamT<int> param;
  Clamp clamp{&param, nullptr};
  SmartCalbackCtrl<Clamp> control(&Clamp::Changed);
  clamp.control = &control;
  control.Attach(&param, &clamp);
  param.AddControl(&other);

  // Set(25) tells the controls in order. Changed clamps to 10 with its own control as source, and
  // that nested walk tells O but not the clamp control. The outer walk then reaches O, so O is
  // logged twice and Changed runs once.
  param.Set(25);
  EXPECT_EQ(param.Value(), 10);
  EXPECT_EQ(clamp.calls, 1);
  EXPECT_EQ(log, (Log{"O", "O"}));
}

TEST(CallbackControlTest, TypedControlActsOnTheCurrentValueWhenSet) {
  class Mirror : public MediaControlT<MediaParamTB<int>> {
   public:
    void OnParamChanged(MediaControl*) override { seen.push_back(Param()->Value()); }
    std::vector<int> seen;
  } mirror;
  MediaParamT<int> first(3), second(4);
  mirror.SetParam(&first);
  mirror.SetParam(&second);
  first.Set(30);
  second.Set(40);
  // SetParam reports the current value at once, 3 then 4. The later change on first goes unheard
  // because the control moved to second.
  EXPECT_EQ(mirror.seen, (std::vector<int>{3, 4, 40}));
  EXPECT_EQ(first.ControlCount(), 1u);
}

TEST(ParamBindingsTest, ClearingDetachesEveryControl) {
  Owner owner;
  MediaParamT<unsigned int> a, b;
  ParamBindings<Owner> bindings(&owner);
  bindings.Bind(&Owner::Changed, &a);
  bindings.Bind(&Owner::Changed, &b);
  bindings.BindValue(&Owner::TakeValue, &b);
  // b carries its undo control plus the two bindings.
  EXPECT_EQ(b.ControlCount(), 3u);

  bindings.ClearControls();
  EXPECT_EQ(a.ControlCount(), 1u);
  EXPECT_EQ(b.ControlCount(), 1u);
  a.Set(1u);
  b.Set(1u);
  EXPECT_TRUE(owner.calls.empty());
  // The one value is the 0 that BindValue delivered when bound; nothing arrived after clearing.
  EXPECT_EQ(owner.values.size(), 1u);

  // The list stays usable for the same target.
  bindings.Bind(&Owner::Changed, &a);
  a.Set(2u);
  EXPECT_EQ(owner.calls.size(), 1u);
}

TEST(ParamBindingsTest, DeletesTheTargetOnlyWhenItOwnsIt) {
  struct Tracked : Owner {
    explicit Tracked(int& deaths) : deaths(deaths) {}
    ~Tracked() override { ++deaths; }
    int& deaths;
  };
  int deaths = 0;
  MediaParamT<int> param;
  Tracked kept(deaths);
  {
    ParamBindings<Owner> owning(new Tracked(deaths), true);
    ParamBindings<Owner> borrowing(&kept);
    owning.Bind(&Owner::Changed, &param);
    borrowing.Bind(&Owner::Changed, &param);
  }
  // Only the owning list deleted its Tracked, and kept survives until the test ends. Both lists
  // detached their controls when destroyed, leaving param with its undo control alone.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(param.ControlCount(), 1u);
}

}  // namespace
