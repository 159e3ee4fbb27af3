/*
 * Checks the value rules of typed parameters: when a Set counts as a change for each value type,
 * what a default-constructed parameter holds, how QXI_MediaFloat answers commands, what copying
 * and assignment carry over, and how LoadParam reads stored values. Notifications are observed
 * through SpyControl logs, and the undo control's cached mirror shows whether a path updated it.
 * The loading tests are parameterised through BothModesTest and read values in the order
 * ArchiveWriter wrote them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/params/media_float.h"
#include "core/params/media_param_t.h"
#include "core/params/param_archive.h"
#include "core/params/safe_ptr.h"
#include "param_spies.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// How many controls hear of setting `next` on a parameter holding `initial`.
template <class T>
int NotificationsOfSet(const T& initial, const T& next) {
  Log log;
  SpyControl spy("S", log);
  // MediaParamTB adds no undo control, so the log holds only the spy's entries: 0 for an equal
  // value, 1 for a change.
  MediaParamTB<T> param(initial);
  param.AddControl(&spy);
  param.Set(next);
  return static_cast<int>(log.size());
}

TEST(ParamSetRuleTest, EqualValuesNotifyNobodyByEachTypesComparison) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const GUID g1 = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  GUID g2 = g1;
  g2.Data4[7] = 9;
  using Colours = std::vector<unsigned long>;
  using Stops = std::pair<int, std::vector<std::pair<float, unsigned long>>>;

  EXPECT_EQ(NotificationsOfSet(5, 5), 0);
  EXPECT_EQ(NotificationsOfSet(5, 6), 1);
  EXPECT_EQ(NotificationsOfSet(0xFFFFFFFFu, 0xFFFFFFFFu), 0);
  // The unsigned long values differ only in the lowest bit.
  EXPECT_EQ(NotificationsOfSet(0xFFFFFFul, 0xFFFFFEul), 1);

  // Floats compare with ==: -0 equals 0, and a NaN never equals anything, itself included.
  EXPECT_EQ(NotificationsOfSet(0.0f, -0.0f), 0);
  EXPECT_EQ(NotificationsOfSet(1.5f, 1.5f), 0);
  EXPECT_EQ(NotificationsOfSet(1.5f, nan), 1);
  EXPECT_EQ(NotificationsOfSet(nan, nan), 1);

  EXPECT_EQ(NotificationsOfSet(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 3)), 0);
  EXPECT_EQ(NotificationsOfSet(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 4)), 1);

  EXPECT_EQ(NotificationsOfSet(g1, g1), 0);
  // g2 is g1 with only its last Data4 byte changed, so the whole GUID takes part in the
  // comparison.
  EXPECT_EQ(NotificationsOfSet(g1, g2), 1);

  // Strings and vectors compare whole: length, then every element.
  EXPECT_EQ(NotificationsOfSet(qxi_string(L"abc"), qxi_string(L"abc")), 0);
  EXPECT_EQ(NotificationsOfSet(qxi_string(L"abc"), qxi_string(L"ab")), 1);
  EXPECT_EQ(NotificationsOfSet(qxi_string(L"abc"), qxi_string(L"abd")), 1);
  EXPECT_EQ(NotificationsOfSet(Colours{1, 2, 3}, Colours{1, 2, 3}), 0);
  EXPECT_EQ(NotificationsOfSet(Colours{1, 2, 3}, Colours{1, 2}), 1);
  EXPECT_EQ(NotificationsOfSet(Colours{1, 2, 3}, Colours{1, 2, 4}), 1);
  EXPECT_EQ(NotificationsOfSet(Stops{0, {{0.5f, 7}}}, Stops{0, {{0.5f, 7}}}), 0);
  EXPECT_EQ(NotificationsOfSet(Stops{0, {{0.5f, 7}}}, Stops{1, {{0.5f, 7}}}), 1);
  // The pairs differ either in the int or in one colour inside the nested vector, and both count
  // as changes.
  EXPECT_EQ(NotificationsOfSet(Stops{0, {{0.5f, 7}}}, Stops{0, {{0.5f, 8}}}), 1);

  // Shared objects compare by the object held: two empty holders are equal.
  EXPECT_EQ(NotificationsOfSet(DS_SafePtr<int>(), DS_SafePtr<int>()), 0);
  DS_SafePtr<int> one = DS_SafePtr<int>::Create(1);
  EXPECT_EQ(NotificationsOfSet(one, DS_SafePtr<int>(one)), 0);
  // A copied holder refers to the same object and is equal. A fresh Create(1) holds an equal int
  // but a different object, so it notifies.
  EXPECT_EQ(NotificationsOfSet(one, DS_SafePtr<int>::Create(1)), 1);
}

TEST(ParamSetRuleTest, DefaultValuesAreZero) {
  EXPECT_EQ(MediaParamT<int>().Value(), 0);
  EXPECT_EQ(MediaParamT<unsigned long>().Value(), 0ul);
  EXPECT_EQ(MediaParamT<float>().Value(), 0.0f);
  EXPECT_EQ(MediaParamT<GUID>().Value(), GUID{});
  EXPECT_TRUE(MediaParamT<qxi_string>().Value().empty());

  // The vector's own default constructor leaves its components as the memory held them.
  alignas(MediaParamT<D3DXVECTOR3>) unsigned char storage[sizeof(MediaParamT<D3DXVECTOR3>)];
  // Filling with 0xCD first means zero components can only come from the parameter setting them,
  // not from memory that happened to be zero.
  std::memset(storage, 0xCD, sizeof storage);
  auto* vector = new (storage) MediaParamT<D3DXVECTOR3>;
  EXPECT_TRUE(vector->Value() == D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(vector->UndoControl().Cached() == D3DXVECTOR3(0, 0, 0));
  // Placement new needs this explicit destructor call.
  vector->~MediaParamT<D3DXVECTOR3>();
}

TEST(ParamCommandTest, MediaFloatStepsByOneAndSkipsTheSource) {
  struct Case {
    int command;
    float value;
    Log heard;
  };
  // From 2.5, command 0 gives 3.5 and command 1 gives 1.5, each told to B only. Commands 2 and -1
  // leave 2.5 and tell nobody.
  for (const Case& c : {Case{0, 3.5f, {"B"}}, Case{1, 1.5f, {"B"}}, Case{2, 2.5f, {}}, Case{-1, 2.5f, {}}}) {
    SCOPED_TRACE(c.command);
    Log log;
    SpyControl editor("A", log), other("B", log);
    QXI_MediaFloat param(2.5f);
    param.AddControl(&editor);
    param.AddControl(&other);
    param.DoCommand(c.command, &editor);
    EXPECT_EQ(param.Value(), c.value);
    EXPECT_EQ(log, c.heard);
    // The undo mirror matches the value in every case, including the unchanged ones.
    EXPECT_EQ(param.UndoControl().Cached(), c.value);
  }
}

TEST(ParamCommandTest, OtherParametersIgnoreCommands) {
  Log log;
  SpyControl spy("S", log);
  MediaParamT<float> param(2.5f);
  param.AddControl(&spy);
  // A plain float parameter neither changes nor notifies on command 0.
  param.DoCommand(0, nullptr);
  EXPECT_EQ(param.Value(), 2.5f);
  EXPECT_TRUE(log.empty());
}

TEST(ParamCopyTest, CopyTakesTheValueButNoListeners) {
  Log log;
  SpyControl spy("S", log);
  QXI_MediaFloat original(4.0f);
  original.AddControl(&spy);

  QXI_MediaFloat copy(original);
  EXPECT_EQ(copy.Value(), 4.0f);
  // The copy's single control is its own undo control; the spy stays on the original.
  EXPECT_EQ(copy.ControlCount(), 1u);
  EXPECT_EQ(copy.UndoControl().Cached(), 4.0f);

  // Changes reach the copy's own undo control and nothing of the original.
  copy.Set(6.0f);
  copy.DoCommand(QXI_MediaFloat::kIncrement, nullptr);
  // 6.0 raised by one step gives 7.0, and the copy's mirror follows it.
  EXPECT_EQ(copy.UndoControl().Cached(), 7.0f);
  EXPECT_EQ(original.Value(), 4.0f);
  EXPECT_EQ(original.UndoControl().Cached(), 4.0f);
  EXPECT_TRUE(log.empty());

  // The copy's undo control works on the copy: it puts back the copy's value only.
  copy.Value() = 1.0f;
  // With no history recorded, Undo restores the mirrored 7.0 over the silently written 1.0.
  copy.UndoControl().Undo();
  EXPECT_EQ(copy.Value(), 7.0f);
  EXPECT_EQ(original.Value(), 4.0f);
  EXPECT_TRUE(log.empty());
}

TEST(ParamCopyTest, AssignmentCopiesTheValueSilentlyAndKeepsTheTargetsControls) {
  Log log;
  SpyControl spy("S", log);
  MediaParamT<int> source(8), target(3);
  target.AddControl(&spy);

  target = source;
  EXPECT_EQ(target.Value(), 8);
  EXPECT_EQ(target.ControlCount(), 2u);
  EXPECT_EQ(source.ControlCount(), 1u);
  // Assignment writes only the value: the undo mirror still holds 3 and no control is told.
  EXPECT_EQ(target.UndoControl().Cached(), 3);
  EXPECT_TRUE(log.empty());

  target.Set(9);
  // The spy survived the assignment, so the next change reaches it.
  EXPECT_EQ(log, (Log{"S"}));
}

// --- loading ---

class ParamLoadTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(ParamLoadTest);

TEST_P(ParamLoadTest, StoredValueRunsEveryControlOnceOnlyWhenItDiffers) {
  // Values are read in order. same loads 0, equal to its default, so nobody hears it. changed
  // loads 40, and both its controls run once with a null source.
  auto& a = Open(ArchiveWriter().UInt(0).UInt(40).Int(-3).Int(0xFF00FF).Float(2.5f).WString(L"x"));
  Log log;
  SpyControl first("1", log), second("2", log);
  MediaParamT<unsigned int> same;
  MediaParamT<unsigned int> changed;
  same.AddControl(&first);
  changed.AddControl(&first);
  changed.AddControl(&second);

  LoadParam(a.archive(), same);
  EXPECT_TRUE(log.empty());
  LoadParam(a.archive(), changed);
  EXPECT_EQ(log, (Log{"1", "2"}));
  EXPECT_EQ(changed.Value(), 40u);
  EXPECT_EQ(changed.UndoControl().Cached(), 40u);
  EXPECT_EQ(first.sources.back(), nullptr);

  MediaParamT<int> integer;
  MediaParamT<unsigned long> colour;
  MediaParamT<float> real;
  MediaParamT<qxi_string> text;
  LoadParam(a.archive(), integer);
  LoadParam(a.archive(), colour);
  LoadParam(a.archive(), real);
  LoadParam(a.archive(), text);
  EXPECT_EQ(integer.Value(), -3);
  EXPECT_EQ(colour.Value(), 0xFF00FFul);
  EXPECT_EQ(real.Value(), 2.5f);
  EXPECT_EQ(text.Value(), L"x");
  EXPECT_FALSE(a.stream().Ended());
}

TEST_P(ParamLoadTest, GuidIsReadFromItsText) {
  const GUID guid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  // The GUID written by ArchiveWriter::Guid must come back equal field for field.
  auto& a = Open(ArchiveWriter().Guid(guid));
  MediaParamT<GUID> param;
  LoadParam(a.archive(), param);
  EXPECT_EQ(param.Value(), guid);
}

TEST_P(ParamLoadTest, CutShortStreamLeavesTheParameterAndNotifiesNobody) {
  Log log;
  SpyControl spy("S", log);
  MediaParamT<int> number(77);
  MediaParamT<qxi_string> text(L"kept");
  number.AddControl(&spy);
  text.AddControl(&spy);

  // Each stream ends before a complete value, so LoadParam must leave 77 and kept unchanged.
  LoadParam(Open(ArchiveWriter().Short(1)).archive(), number);
  LoadParam(Open(ArchiveWriter().WStringHeader(10).Short(0)).archive(), text);
  EXPECT_EQ(number.Value(), 77);
  EXPECT_EQ(text.Value(), L"kept");
  EXPECT_TRUE(log.empty());
}

}  // namespace
