#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/text/qxi_string.h"
#include "param_spies.h"

namespace {

using Log = std::vector<std::string>;
using Texts = std::list<qxi_string>;

// Stands in for an editor's undo service: records each hand-over, with what the undo
// control mirrored at that moment, and saves a state when asked to.
class TestRecorder : public UndoRecorder {
 public:
  void RecordChange(UndoCtrl* control, MediaControl* source) override {
    calls.push_back(source);
    if (saveOnChange) control->SaveState();
  }
  std::vector<MediaControl*> calls;
  bool saveOnChange = true;
};

class ParamUndoTest : public ::testing::Test {
 protected:
  void SetUp() override { UndoRecorder::Install(&recorder); }
  void TearDown() override { UndoRecorder::Install(nullptr); }

  // Three edits through `editor` from "a": the recorder saves a, b and d, and c is current.
  void EditToTheExample() {
    param.AddControl(&editor);
    param.AddControl(&other);
    param.Set(L"b", &editor);
    param.Set(L"d", &editor);
    param.Set(L"c", &editor);
    log.clear();
  }

  void ExpectState(const wchar_t* value, const Texts& history, size_t cursor) {
    EXPECT_EQ(param.Value(), value);
    EXPECT_EQ(undo().Cached(), value);
    EXPECT_EQ(undo().History(), history);
    EXPECT_EQ(undo().CursorIndex(), cursor);
  }

  UndoCtrlT<qxi_string>& undo() { return param.UndoControl(); }

  TestRecorder recorder;
  Log log;
  SpyControl editor{"E", log}, other{"O", log};
  MediaParamT<qxi_string> param{L"a"};
};

TEST_F(ParamUndoTest, WorkedExampleStepByStep) {
  EditToTheExample();
  ExpectState(L"c", {L"d", L"b", L"a"}, 0);

  undo().Undo();
  ExpectState(L"d", {L"c", L"b", L"a"}, 1);
  undo().Undo();
  ExpectState(L"b", {L"c", L"d", L"a"}, 2);
  undo().Redo();
  ExpectState(L"d", {L"c", L"b", L"a"}, 1);
  undo().SaveState();
  ExpectState(L"d", {L"d", L"b", L"a"}, 0);

  // Every step told the other controls, with the undo control as source; the undo control
  // itself was never told, so nothing more reached the recorder.
  EXPECT_EQ(log, (Log{"E", "O", "E", "O", "E", "O"}));
  EXPECT_EQ(other.sources.back(), &undo());
  EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(ParamUndoTest, SaveAfterTwoUndoStepsDropsTheRedoEntries) {
  EditToTheExample();
  undo().Undo();
  undo().Undo();
  undo().SaveState();
  ExpectState(L"b", {L"b", L"a"}, 0);
}

TEST_F(ParamUndoTest, StepsPastEitherEndDoNotMove) {
  EditToTheExample();
  undo().Redo();  // the cursor is already at the newest entry
  ExpectState(L"c", {L"d", L"b", L"a"}, 0);
  undo().Undo();
  undo().Undo();
  undo().Undo();
  ExpectState(L"a", {L"c", L"d", L"b"}, 3);
  undo().Undo();  // at the end
  ExpectState(L"a", {L"c", L"d", L"b"}, 3);
  EXPECT_EQ(log, (Log{"E", "O", "E", "O", "E", "O"}));

  undo().Redo();  // from the end: the last entry
  ExpectState(L"b", {L"c", L"d", L"a"}, 2);
}

TEST_F(ParamUndoTest, TwentyFirstSavedStateDropsTheOldest) {
  UndoRecorder::Install(nullptr);
  MediaParamT<int> counter;
  for (int i = 1; i <= 21; ++i) {
    counter.Set(i);
    counter.UndoControl().SaveState();
  }
  const std::list<int>& history = counter.UndoControl().History();
  EXPECT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), 21);
  EXPECT_EQ(history.back(), 2);
}

TEST_F(ParamUndoTest, RecorderSeesOnlyChangesWithASourceThatKeepsUndo) {
  class Silent : public SpyControl {
   public:
    using SpyControl::SpyControl;
    bool SuppressesUndo() const override { return true; }
  } silent("Q", log);
  param.AddControl(&editor);
  param.AddControl(&silent);

  param.Set(L"x");
  param.Set(L"y", &silent);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(undo().History().empty());
  EXPECT_EQ(undo().Cached(), L"y");

  // The recorder is called before the new value is mirrored, so the saved state is the old one.
  param.Set(L"z", &editor);
  EXPECT_EQ(recorder.calls, (std::vector<MediaControl*>{&editor}));
  EXPECT_EQ(undo().History(), (Texts{L"y"}));
  EXPECT_EQ(undo().Cached(), L"z");
  param.RemoveControl(&silent);  // it dies before the parameter
}

TEST_F(ParamUndoTest, WithoutHistoryUndoPutsBackTheMirroredValue) {
  UndoRecorder::Install(nullptr);
  param.AddControl(&other);
  param.Set(L"b", &editor);
  EXPECT_TRUE(undo().History().empty());
  log.clear();

  param.Value() = L"changed silently";
  undo().Undo();
  EXPECT_EQ(param.Value(), L"b");
  EXPECT_EQ(log, (Log{"O"}));

  // With the value back in step, neither direction changes or tells anything.
  undo().Undo();
  undo().Redo();
  EXPECT_EQ(param.Value(), L"b");
  EXPECT_EQ(log, (Log{"O"}));
}

struct Counted {
  explicit Counted(int& alive) : alive(alive) { ++alive; }
  virtual ~Counted() { --alive; }
  int& alive;
};

TEST_F(ParamUndoTest, HistoryOfSharedObjectsHoldsAndReleasesItsReferences) {
  int alive = 0;
  {
    MediaParamT<DS_SafePtr<Counted>> shared;
    shared.AddControl(&editor);
    EXPECT_EQ(shared.UndoControl().Cached().RefCount(), 2);  // the default holder, shared

    DS_SafePtr<Counted> first = DS_SafePtr<Counted>::Create(alive);
    shared.Set(first, &editor);
    shared.Set(DS_SafePtr<Counted>::Create(alive), &editor);
    Counted* firstObject = first.Get();
    first.Release();
    EXPECT_EQ(alive, 2);  // the first object lives on in the history
    EXPECT_EQ(shared.UndoControl().History().size(), 2u);

    shared.UndoControl().Undo();
    EXPECT_EQ(shared.Value().Get(), firstObject);
    EXPECT_EQ(shared.Value().RefCount(), 2);  // the value and the mirror
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
