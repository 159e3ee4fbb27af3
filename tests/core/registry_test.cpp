#include "core/registry/registry.h"

#include <gtest/gtest.h>

#include "support/test_archive.h"

namespace {

// A small persistent family of our own: objects record what Load saw.
struct Shape : QXI_IOF_Item {
  static int alive;
  Shape() { ++alive; }
  ~Shape() override { --alive; }
  bool Save(DS_IOF_Archive&) override { return true; }
  void Load(DS_IOF_Archive& archive, int version) {
    loadedVersion = version;
    archive->ReadInt(field);
  }
  int loadedVersion = -1;
  int field = 0;
};
int Shape::alive = 0;

struct Circle : Shape {};
struct Square : Shape {};
struct Other : QXI_IOF_Item {
  bool Save(DS_IOF_Archive&) override { return true; }
  void Load(DS_IOF_Archive& archive, int) { archive->ReadInt(field); }
  int field = 0;
};

struct Plain : DS_IOF_Item {
  bool Save(DS_IOF_Archive&) override { return true; }
  void Load(DS_IOF_Archive& archive, int version) {
    archive->ReadWString(name);
    loadedVersion = version;
  }
  std::wstring name;
  int loadedVersion = -1;
};

// A box that may hold another box: the shape of every tree of tagged objects.
struct Box : QXI_IOF_Item {
  bool Save(DS_IOF_Archive&) override { return true; }
  void Load(DS_IOF_Archive& archive, int) {
    bool full = false;
    archive->ReadBool(full);
    if (full) inner = QXI_IOF_Item::ReadByClassName<Box>(archive);
    archive->ReadInt(field);
  }
  int Depth() const {
    int depth = 0;
    for (const Box* box = this; box; box = box->inner.get()) ++depth;
    return depth;
  }
  std::unique_ptr<Box> inner;
  int field = 0;
};

// A second family that knows nothing of the item family's tags.
struct Curve {
  virtual ~Curve() = default;
  void Load(DS_IOF_Archive&, int) {}
};
struct Arc : Curve {};

void RegisterTestClasses() {
  RegisterFamilyClass<Circle, QXI_IOF_Item>({L"Test_Circle", L"Test_Round"});  // with an alias
  RegisterFamilyClass<Square, QXI_IOF_Item>({L"Test_Square"});
  RegisterFamilyClass<Other, QXI_IOF_Item>({L"Test_Other"});
  RegisterFamilyClass<Box, QXI_IOF_Item>({L"Test_Box"});
  RegisterFamilyClass<Arc, Curve>({L"Test_Arc"});
  RegisterClass<Plain>({L"Test_Plain"});
}

class RegistryTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterTestClasses(); }
};
INSTANTIATE_BOTH_MODES(RegistryTest);

TEST_P(RegistryTest, ReadsAnObjectByTagAndVersion) {
  auto& a = Open(ArchiveWriter().Block(L"Test_Plain", 3).WString(L"hello").Int(99));
  auto item = IOF_Virtual_Reader::ReadByClassName(a.archive());
  auto* plain = dynamic_cast<Plain*>(item.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->loadedVersion, 3);
  EXPECT_EQ(plain->name, L"hello");
  int after = 0;
  a.stream().ReadInt(after);
  EXPECT_EQ(after, 99);
}

TEST_P(RegistryTest, AliasReadsAsTheSameClass) {
  auto& a = Open(ArchiveWriter().Block(L"Test_Round", 2).Int(7));
  auto item = QXI_IOF_Item::ReadByClassName(a.archive());
  auto* circle = dynamic_cast<Circle*>(item.get());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->loadedVersion, 2);
  EXPECT_EQ(circle->field, 7);
}

// Unknown tags, including near misses, yield null and end the stream: the unknown object's
// fields would otherwise be read as whatever comes next.
TEST_P(RegistryTest, UnknownTagYieldsNullAndEndsTheStream) {
  for (const wchar_t* tag : {L"test_circle", L"Test_Circle ", L"Test_Circl", L"", L"Test_Plain"}) {
    SCOPED_TRACE(testing::Message() << "tag " << testing::PrintToString(std::wstring(tag)));
    auto& a = Open(ArchiveWriter().Block(tag, 1).Int(5).Int(6));
    EXPECT_EQ(QXI_IOF_Item::ReadByClassName(a.archive()), nullptr);
    EXPECT_TRUE(a.stream().Ended());
    int next = -1;
    a.stream().ReadInt(next);
    EXPECT_EQ(next, -1);
  }
}

TEST_P(RegistryTest, ATagOfAnotherFamilyYieldsNull) {
  auto& a = Open(ArchiveWriter().Block(L"Test_Arc", 1));
  EXPECT_EQ(QXI_IOF_Item::ReadByClassName(a.archive()), nullptr);
  auto& b = Open(ArchiveWriter().Block(L"Test_Circle", 1).Int(0));
  EXPECT_EQ(ReadFamilyByClassName<Curve>(b.archive()), nullptr);
  auto& c = Open(ArchiveWriter().Block(L"Test_Circle", 1).Int(0));
  EXPECT_EQ(IOF_Virtual_Reader::ReadByClassName(c.archive()), nullptr);
}

TEST_P(RegistryTest, TypedReadOfAnotherClassYieldsNullAndLeaksNothing) {
  const int before = Shape::alive;
  auto& a = Open(ArchiveWriter().Block(L"Test_Square", 1).Int(4).Int(8));
  EXPECT_EQ(QXI_IOF_Item::ReadByClassName<Circle>(a.archive()), nullptr);
  EXPECT_EQ(Shape::alive, before);
  // The object was read whole, so what follows it is still in step.
  int next = 0;
  a.stream().ReadInt(next);
  EXPECT_EQ(next, 8);

  auto& b = Open(ArchiveWriter().Block(L"Test_Square", 1).Int(4));
  auto shape = QXI_IOF_Item::ReadByClassName<Shape>(b.archive());
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(dynamic_cast<Square*>(shape.get()), nullptr);
}

TEST_P(RegistryTest, AnEndedStreamReadsNoObject) {
  auto& a = Open(ArchiveWriter().WString(L"Test_Circle"));  // the version is missing
  EXPECT_EQ(QXI_IOF_Item::ReadByClassName(a.archive()), nullptr);
}

// Boxes inside one another, each followed by its field (innermost first), then 99.
ArchiveWriter NestedBoxes(int depth) {
  ArchiveWriter writer;
  for (int i = 0; i < depth; ++i) writer.Block(L"Test_Box", 1).Bool(i + 1 < depth);
  for (int i = depth; i > 0; --i) writer.Int(i);
  return writer.Int(99);
}

// Each nested object is a level of calls: a hostile tree must end the stream, not the stack.
TEST_P(RegistryTest, NestingDeeperThanTheBoundEndsTheStream) {
  struct Case {
    int depth;
    int read;
    bool ended;
  };
  const Case cases[] = {
      {DS_IOF_Archive::kMaxNesting, DS_IOF_Archive::kMaxNesting, false},
      {DS_IOF_Archive::kMaxNesting + 1, DS_IOF_Archive::kMaxNesting, true},
      {60000, DS_IOF_Archive::kMaxNesting, true},  // about 1.4 MB of nothing but block heads
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth);
    auto& a = Open(NestedBoxes(c.depth));
    const auto box = QXI_IOF_Item::ReadByClassName<Box>(a.archive());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Depth(), c.read);
    EXPECT_EQ(a.stream().Ended(), c.ended);
    if (c.ended) continue;
    EXPECT_EQ(box->field, 1);
    EXPECT_EQ(box->inner->field, 2);
    int next = 0;
    a.stream().ReadInt(next);
    EXPECT_EQ(next, 99);
  }
  // The bound counts open objects only: a reader that has finished deep trees reads on.
  auto& b = Open(ArchiveWriter().Bytes(NestedBoxes(200).bytes()).Bytes(NestedBoxes(200).bytes()));
  for (int tree = 0; tree < 2; ++tree) {
    const auto box = QXI_IOF_Item::ReadByClassName<Box>(b.archive());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Depth(), 200);
    int next = 0;
    b.stream().ReadInt(next);
    EXPECT_EQ(next, 99);
  }
  EXPECT_FALSE(b.stream().Ended());
}

TEST(RegistrationTest, CreateByNameMakesBlankObjectsWithoutReading) {
  RegisterTestClasses();
  auto arc = CreateFamilyByName<Curve>(L"Test_Arc");
  EXPECT_NE(dynamic_cast<Arc*>(arc.get()), nullptr);
  EXPECT_EQ(CreateFamilyByName<Curve>(L"Test_arc"), nullptr);
  EXPECT_EQ(CreateFamilyByName<Curve>(L"Test_Circle"), nullptr);
  auto circle = CreateFamilyByName<QXI_IOF_Item>(L"Test_Circle");
  ASSERT_NE(dynamic_cast<Circle*>(circle.get()), nullptr);
  EXPECT_EQ(static_cast<Circle*>(circle.get())->loadedVersion, -1);
  // The item family's own statics reach the same registry.
  EXPECT_EQ(&QXI_IOF_Item::ReaderRegistry(), &FamilyRegistry<QXI_IOF_Item>());
  EXPECT_NE(dynamic_cast<Square*>(QXI_IOF_Item::CreateByName(L"Test_Square").get()), nullptr);
}

TEST(RegistrationTest, RegisteringTwiceLeavesOneEntryForTheFirstReader) {
  struct Twice : Shape {};
  ClassRegistry<IOF_Virtual_ReaderII<QXI_IOF_Item>> registry;
  RegisterReader<IOF_Virtual_ReaderT_II<Twice, QXI_IOF_Item>>(registry, {L"Test_Twice"});
  auto* first = registry.Find(L"Test_Twice");
  // A second registration of the same reader type, even under another tag, adds nothing.
  RegisterReader<IOF_Virtual_ReaderT_II<Twice, QXI_IOF_Item>>(registry, {L"Test_Twice", L"Test_Again"});
  EXPECT_EQ(registry.Size(), 1u);
  EXPECT_EQ(registry.Find(L"Test_Twice"), first);
  EXPECT_EQ(registry.Find(L"Test_Again"), nullptr);
}

}  // namespace
