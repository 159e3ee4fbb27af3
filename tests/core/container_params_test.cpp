/*
 * Tests MediaParamT holding DS_SafePtr values and the QXI_SmartVector containers: reference counts
 * as values change, which attached controls are told of a change, how the undo control's cached
 * mirror keeps objects alive, and the archive layout of counted vectors. Item counts its living
 * instances in a static, so each test can check that every object it made is gone once its scope
 * ends. SpyControl appends its name to a shared Log when notified, and the tests read the order of
 * that log as the order of notifications. CountedVectorTest repeats each read case under both
 * source modes.
 */
#include "core/params/container_params.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/params/param_archive.h"
#include "param_spies.h"
#include "record_bytes.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// A shared item that counts its living instances and saves a marker block.
class Item : public DS_IOF_Item {
 public:
  // Every construction counts up and every destruction counts down, so alive is the number of
  // Items still held anywhere; tests expect 0 once all holders have left scope.
  explicit Item(int id = 0) : id(id) { ++alive; }
  ~Item() override { --alive; }
  // One block head named Item carrying the id, which the save test matches against Block(L"Item",
  // id).
  bool Save(DS_IOF_Archive& archive) override {
    archive.WriteBlockHead(L"Item", id);
    return true;
  }
  int id;
  // Shared by every test; each test returns it to 0 before it ends.
  static inline int alive = 0;
};

using ItemParam = MediaParamT<DS_SafePtr<Item>>;

TEST(SharedObjectParamTest, DefaultsHoldNothingAndCompareEqual) {
  Log log;
  SpyControl spy("S", log);
  ItemParam param;
  EXPECT_EQ(param.Value().Get(), nullptr);
  EXPECT_EQ(param.Value().RefCount(), 2);  // a holder of its own, mirrored by the history
  param.AddControl(&spy);

  // Another empty holder is the same value: putting the cached one back notifies nobody.
  param.Value() = DS_SafePtr<Item>();
  // Undo writes the cached empty holder over an equal empty value; an empty log shows that equal
  // values are not reported as a change.
  param.UndoControl().Undo();
  EXPECT_TRUE(log.empty());
}

TEST(SharedObjectParamTest, TakesReferencesAndAssignAlwaysNotifies) {
  Log log;
  SpyControl editor("E", log), other("O", log);
  {
    DS_SafePtr<Item> item = DS_SafePtr<Item>::Create(1);
    ItemParam param(item);
    // The argument, the value and the undo history's mirror.
    EXPECT_EQ(item.RefCount(), 3);
    param.AddControl(&editor);
    param.AddControl(&other);

    // Assign reports a change even when item is already the value, and skips the control passed as
    // source, so only O is logged; the count stays 3 because an equal holder replaced the value.
    param.Assign(item, &editor);
    EXPECT_EQ(log, (Log{"O"}));
    EXPECT_EQ(item.RefCount(), 3);

    // The new Item replaces item in both the value and the mirror, leaving only the local holder;
    // alive is 2 because item and the new Item both still exist.
    param.Assign(DS_SafePtr<Item>::Create(2));
    EXPECT_EQ(item.RefCount(), 1);
    EXPECT_EQ(Item::alive, 2);
  }
  // Leaving the scope destroys param and the local holder, so neither Item survives.
  EXPECT_EQ(Item::alive, 0);
}

TEST(SharedObjectParamTest, SetNewWrapsANewObjectOnce) {
  Log log;
  SpyControl spy("S", log);
  {
    ItemParam param;
    param.AddControl(&spy);
    // A raw object handed to SetNew, which wraps it in a holder of its own.
    Item* first = new Item(1);
    param.SetNew(first);
    EXPECT_EQ(param.Value().Get(), first);
    EXPECT_EQ(param.Value().RefCount(), 2);  // the value and the undo mirror
    EXPECT_EQ(log, (Log{"S"}));

    // The object already held is left alone: a second holder would delete it.
    param.SetNew(first);
    EXPECT_EQ(Item::alive, 1);
    EXPECT_EQ(param.Value()->id, 1);
    EXPECT_EQ(log.size(), 1u);

    // A different raw object replaces the first, whose last holders go with it, so alive stays 1
    // and a second notification is logged.
    param.SetNew(new Item(2));
    EXPECT_EQ(param.Value()->id, 2);
    EXPECT_EQ(Item::alive, 1);
    EXPECT_EQ(log.size(), 2u);
  }
  EXPECT_EQ(Item::alive, 0);
}

TEST(SmartVectorTest, NewVectorIsEmptyWithIndexMinusOne) {
  QXI_SmartVectorPtr<Item> nodes;
  EXPECT_TRUE(nodes.Value().empty());
  EXPECT_EQ(nodes.currentIndex.Value(), -1);
  // The one control is the vector's own undo history; currentIndex starts with none.
  EXPECT_EQ(nodes.ControlCount(), 1u);
  EXPECT_EQ(nodes.currentIndex.ControlCount(), 0u);
}

TEST(SmartVectorTest, AppendNotifiesAndTheHistoryKeepsRemovedElementsAlive) {
  Log log;
  SpyControl editor("E", log), other("O", log);
  {
    QXI_SmartVectorPtr<Item> nodes;
    nodes.AddControl(&editor);
    nodes.AddControl(&other);
    // With editor as source only O is logged; the second Append, with no source, logs E then O,
    // giving the order O, E, O.
    nodes.Append(DS_SafePtr<Item>::Create(1), &editor);
    nodes.Append(DS_SafePtr<Item>::Create(2));
    EXPECT_EQ(log, (Log{"O", "E", "O"}));
    EXPECT_EQ(nodes.UndoControl().Cached().size(), 2u);

    // Erasing through Value() bypasses the parameter, yet the removed Item stays alive because the
    // undo mirror still holds it.
    nodes.Value().erase(nodes.Value().begin());
    EXPECT_EQ(Item::alive, 2);
    nodes.UndoControl().Undo();  // puts the mirrored two back
    EXPECT_EQ(nodes.Value().size(), 2u);
    EXPECT_EQ(nodes.Value()[0]->id, 1);
  }
  EXPECT_EQ(Item::alive, 0);
}

TEST(SmartVectorTest, CopySharesTheElementsAndKeepsTheIndex) {
  Log log;
  SpyControl spy("S", log);
  QXI_SmartVectorPtr<Item> nodes;
  nodes.Append(DS_SafePtr<Item>::Create(1));
  nodes.currentIndex.Set(2);
  nodes.AddControl(&spy);
  nodes.currentIndex.AddControl(&spy);

  // The copy shares the Item objects, not new ones, and copies the index value but none of the
  // original's controls.
  QXI_SmartVectorPtr<Item> copy(nodes);
  EXPECT_EQ(copy.Value()[0].Get(), nodes.Value()[0].Get());
  // The original's value and mirror, and the copy's two.
  EXPECT_EQ(nodes.Value()[0].RefCount(), 4);
  EXPECT_EQ(copy.currentIndex.Value(), 2);
  EXPECT_EQ(copy.ControlCount(), 1u);
  EXPECT_EQ(copy.currentIndex.ControlCount(), 0u);
  EXPECT_EQ(copy.UndoControl().Cached().size(), 1u);

  // Changes to the copy leave the original's size and index alone, and since the spy sits only on
  // the original, nothing is logged.
  copy.Append(DS_SafePtr<Item>::Create(2));
  copy.currentIndex.Set(0);
  EXPECT_EQ(nodes.Value().size(), 1u);
  EXPECT_EQ(nodes.currentIndex.Value(), 2);
  EXPECT_TRUE(log.empty());
}

TEST(SmartVectorTest, SaveWritesTheCountThenEachElement) {
  QXI_SmartVectorPtr<Item> nodes;
  // An empty vector writes just its count, 0.
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { nodes.Save(out); }), ArchiveWriter().Int(0).bytes());
  nodes.Append(DS_SafePtr<Item>::Create(4));
  nodes.Append(DS_SafePtr<Item>::Create(5));
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { nodes.Save(out); }),
            ArchiveWriter().Int(2).Block(L"Item", 4).Block(L"Item", 5).bytes());

  // A vector of plain values writes each one as an int after the count.
  QXI_SmartVector<unsigned long> colours;
  colours.Append(0xFFFFFF);
  colours.Append(0x123456);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { colours.Save(out); }),
            ArchiveWriter().Int(2).Int(0xFFFFFF).Int(0x123456).bytes());
}

class CountedVectorTest : public BothModesTest {};
// Each TEST_P of this fixture runs once per source mode.
INSTANTIATE_BOTH_MODES(CountedVectorTest);

TEST_P(CountedVectorTest, DwordVectorReadsItsCountOfValues) {
  struct Case {
    int count;
    std::vector<unsigned long> read;
    bool ended;
  };
  // Count 2 reads 7, and -1 as 0xFFFFFFFF; 0 and -3 read nothing and leave the stream open; 3 and
  // 0x7FFFFFFF claim more values than the two stored, so nothing is read and the stream ends.
  const Case cases[] = {
      {2, {7, 0xFFFFFFFF}, false}, {0, {}, false}, {-3, {}, false}, {3, {}, true}, {0x7FFFFFFF, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Every case stores its count followed by the same two ints, 7 and -1.
    auto& a = Open(ArchiveWriter().Int(c.count).Int(7).Int(-1));
    std::vector<unsigned long> values;
    ReadDwordVector(a.archive(), values);
    EXPECT_EQ(values, c.read);
    EXPECT_EQ(a.stream().Ended(), c.ended);
  }
}

TEST_P(CountedVectorTest, PairVectorReadsFirstThenSecond) {
  const ArchiveWriter stored = ArchiveWriter().Int(2).Float(0.25f).Int(0x0000FF).Float(1.0f).Int(0xFF0000);
  auto& a = Open(stored);
  // The pre-filled pair stays in front: the reader appends after what the vector already holds.
  std::vector<std::pair<float, unsigned long>> stops{{0.5f, 1}};
  ReadPairVector(a.archive(), stops);
  const std::vector<std::pair<float, unsigned long>> expected{{0.5f, 1}, {0.25f, 0x0000FF}, {1.0f, 0xFF0000}};
  EXPECT_EQ(stops, expected);
  // With the pre-filled pair gone, writing reproduces the stored bytes exactly: the count, then
  // each pair's float followed by its int.
  stops.erase(stops.begin());
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { WriteCountedVector(out, stops); }), stored.bytes());

  // Three pairs claimed, two and a half present.
  auto& b = Open(ArchiveWriter().Int(3).Float(0).Int(1).Float(0).Int(2).Float(0));
  stops.clear();
  // A short read appends no partial pairs, leaving stops empty, and ends the stream.
  ReadPairVector(b.archive(), stops);
  EXPECT_TRUE(stops.empty());
  EXPECT_TRUE(b.stream().Ended());
}

}  // namespace
