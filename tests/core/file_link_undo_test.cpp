/*
 * Tests the undo history of an image file link. A change announced through `Set` or
 * `NotifyChanged` goes to the installed recorder, which saves the previous key into the link's
 * undo control; `Undo` and `Redo` then restore keys and notify every attached control. Copies,
 * assignment and vector growth must each leave a link bound to its own undo control, and image
 * link lists compare by length and by the key at each position.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "core/links/image_file_link.h"
#include "file_link_printing.h"
#include "param_spies.h"

namespace {

using Log = std::vector<std::string>;
using Keys = std::list<FileLinkKey>;

// An editor's undo service: saves a state on every change handed to it.
class SavingRecorder : public UndoRecorder {
 public:
  // Saving here is what pushes the previously cached key into History, so after `Set(b)` the
  // history is `{a}`.
  void RecordChange(UndoCtrl* control, MediaControl* source) override {
    calls.push_back(source);
    control->SaveState();
  }
  std::vector<MediaControl*> calls;
};

class ImageLinkUndoTest : public ::testing::Test {
 protected:
  // The recorder is installed before any control is added; `TearDown` removes it so no later test
  // is handed a recorder that has been destroyed.
  void SetUp() override {
    UndoRecorder::Install(&recorder);
    link.AddControl(&editor);
    link.AddControl(&other);
  }
  void TearDown() override { UndoRecorder::Install(nullptr); }

  DS_ImageFileLink::UndoImage& undo() { return link.UndoControl(); }

  // `a` equals the key the link is built from (id 5, same name), which is why `Cached` starts as
  // `a`.
  const FileLinkKey a{L"assetpak.dll", 5}, b{L"C:\\images\\fish.png", 1234567890}, c{L"{GUID}", 0};
  SavingRecorder recorder;
  Log log;
  DS_ImageFileLink link{5, L"assetpak.dll"};
  SpyControl editor{"E", log}, other{"O", log};
};

TEST_F(ImageLinkUndoTest, UndoRestoresTheKeyAndAlwaysTellsTheOtherControls) {
  EXPECT_EQ(undo().Cached(), a);  // primed when the link was made
  link.Set(b, &editor);
  EXPECT_EQ(undo().History(), Keys{a});
  log.clear();

  undo().Undo();
  EXPECT_EQ(link.Value(), a);
  // Controls are told in the order they were added, and each sees the undo control as the source.
  EXPECT_EQ(log, (Log{"E", "O"}));
  EXPECT_EQ(other.sources.back(), &undo());

  // Nothing older: the key stays, yet the controls are told again.
  undo().Undo();
  EXPECT_EQ(link.Value(), a);
  EXPECT_EQ(log, (Log{"E", "O", "E", "O"}));

  undo().Redo();
  EXPECT_EQ(link.Value(), b);
  EXPECT_EQ(undo().Cached(), b);
  EXPECT_EQ(undo().History(), Keys{a});
  // Only the `Set` call reached the recorder; neither `Undo` nor `Redo` records anything.
  EXPECT_EQ(recorder.calls, (std::vector<MediaControl*>{&editor}));
}

TEST_F(ImageLinkUndoTest, StepsThroughTheSharedHistory) {
  link.Set(b, &editor);
  link.Set(c, &editor);
  EXPECT_EQ(undo().History(), (Keys{b, a}));
  undo().Undo();
  undo().Undo();
  EXPECT_EQ(link.Value(), a);
  EXPECT_EQ(undo().History(), (Keys{c, b}));
  // Two steps back over a two-entry history leave the cursor at 2.
  EXPECT_EQ(undo().CursorIndex(), 2u);
  // A save after two steps back drops what Redo could still reach.
  undo().SaveState();
  // The save pushes the current key `a` and drops `c` and `b`.
  EXPECT_EQ(undo().History(), Keys{a});
}

TEST_F(ImageLinkUndoTest, ANoticeThatLeavesTheKeyAsItWasRecordsNothing) {
  link.NotifyChanged(&editor);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(undo().History().empty());

  // Read or assigned without a notice: nothing is recorded and Undo puts the mirror back.
  link.Value() = c;
  EXPECT_TRUE(recorder.calls.empty());
  undo().Undo();
  EXPECT_EQ(link.Value(), a);
}

TEST_F(ImageLinkUndoTest, CopiesGetTheirOwnHistoryBoundToThemselves) {
  link.Set(b, &editor);
  DS_ImageFileLink copy(link);
  EXPECT_EQ(copy.Value(), b);
  // The copy carries only its own undo control, not the editor or the other control.
  EXPECT_EQ(copy.ControlCount(), 1u);  // its own history only
  EXPECT_TRUE(copy.UndoControl().History().empty());

  copy.Set(c, &editor);
  EXPECT_EQ(copy.UndoControl().Cached(), c);
  EXPECT_EQ(undo().Cached(), b);
  EXPECT_EQ(undo().History(), Keys{a});

  // Assigning takes the key quietly; the history mirrors it and keeps its entries.
  log.clear();
  link = copy;
  EXPECT_EQ(link.Value(), c);
  EXPECT_EQ(undo().Cached(), c);
  EXPECT_EQ(undo().History(), Keys{a});
  EXPECT_TRUE(log.empty());
}

TEST(ImageLinkListTest, LinksKeepTheirHistoryBoundAcrossVectorGrowth) {
  std::vector<DS_ImageFileLink> links;
  // Growth moves earlier links; checking `Cached` after each `Set` shows each undo control still
  // follows its moved link.
  for (int i = 0; i < 20; ++i) links.emplace_back(i, L"assetpak.dll");
  for (int i = 0; i < 20; ++i) {
    links[i].Set(FileLinkKey{L"moved", i});
    EXPECT_EQ(links[i].UndoControl().Cached(), (FileLinkKey{L"moved", i}));
    EXPECT_EQ(links[i].ControlCount(), 1u);
  }
}

TEST(ImageLinkListTest, ListsDifferInLengthOrInAnyKey) {
  const std::vector<DS_ImageFileLink> base = {DS_ImageFileLink(1, L"m.dll"), DS_ImageFileLink(2, L"m.dll")};
  struct Case {
    const char* what;
    std::vector<DS_ImageFileLink> other;
    bool differ;
  };
  const Case cases[] = {
      {"same keys", {DS_ImageFileLink(1, L"m.dll"), DS_ImageFileLink(2, L"m.dll")}, false},
      {"shorter", {DS_ImageFileLink(1, L"m.dll")}, true},
      {"other id", {DS_ImageFileLink(1, L"m.dll"), DS_ImageFileLink(3, L"m.dll")}, true},
      {"other name", {DS_ImageFileLink(1, L"m.dll"), DS_ImageFileLink(2, L"n.dll")}, true},
      {"same keys, other order", {DS_ImageFileLink(2, L"m.dll"), DS_ImageFileLink(1, L"m.dll")}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageLinkListsDiffer(base, c.other), c.differ) << c.what;
    // Both argument orders are checked, so a shorter list differs whichever side it is on.
    EXPECT_EQ(ImageLinkListsDiffer(c.other, base), c.differ) << c.what;
  }
  EXPECT_FALSE(ImageLinkListsDiffer({}, {}));
}

}  // namespace
