/*
 * Draws the clock, falling leaves and butterflies onto the objects' test slide and reads back
 * chosen pixels, then checks hit testing and that steady frames allocate nothing. SetUp swaps the
 * local time source for ShownTime and TearDown puts the old one back, so each test writes
 * shownTime before it asks for a Frame. Textures are 2 x 2 solid DDS images made in memory. Meshes
 * are X text, either stored in the document under a file link (StoreMesh) or handed to a
 * constructor as raw bytes (Record). Pixel checks compare only the 24-bit RGB part, so the
 * expected values drop the alpha byte.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "object_draw_fixture.h"
#include "objects/three_d/butterfly.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/falling_leaves.h"
#include "objects/three_d/local_clock.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/x_mesh.h"

namespace {

// Full-alpha ARGB colours; the pixel checks expect the same colour without its top byte, e.g.
// kYellow as 0xFFFF00.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// Zero-initialised, so the clock shows 00:00:00 until a test sets the hour or minute.
SYSTEMTIME shownTime{};
// Installed by SetUp as the local time source; it copies shownTime and always reports success.
bool ShownTime(SYSTEMTIME& time) {
  time = shownTime;
  return true;
}

// The byte count is narrowed to uint32_t for SetBytes.
StoredResource Record(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  StoredResource record(name);
  record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return record;
}

// All four pixels are the same colour, so every point sampled on the texture gives argb.
std::vector<uint8_t> SolidDds(uint32_t argb) { return MakeDdsImage(2, 2, std::vector<uint32_t>(4, argb)); }

// Mesh objects on the objects' test slide, with the local time under the test's control.
class ThreeDDrawTest : public ObjectDrawTest {
 protected:
  // SetLocalTimeSource returns the source it replaced; keeping it lets TearDown restore it so
  // later tests see the usual clock.
  void SetUp() override {
    ObjectDrawTest::SetUp();
    previousTime_ = SetLocalTimeSource(ShownTime);
  }
  // Undoes SetUp in reverse order: the time source first, then the base fixture.
  void TearDown() override {
    SetLocalTimeSource(previousTime_);
    ObjectDrawTest::TearDown();
  }

  DS_ImageFileLink Picture(const wchar_t* name, uint32_t argb) {
    return document->LoadImageLink(Record(name, SolidDds(argb)));
  }
  // A mesh the document stores under the link it returns.
  FileLinkKey StoreMesh(const wchar_t* name, const std::string& text) {
    // Index 0 in the key; the mesh is appended to the stored resources under ResourceKey(key),
    // which is where a constructor holding this key as its model looks for it.
    const FileLinkKey key{name, 0};
    document->GetStoredResources(ResourceKey(key)).push_back(Record(name, MeshBytes(text)));
    return key;
  }

  template <class T>
  T* Make(DS_ABObj_Constructor& constructor) {
    // The cast is unchecked, so T must match the type the constructor creates; the object is also
    // added to the fixture's objects list.
    auto* run = static_cast<T*>(constructor.CreateRenderObject());
    objects.emplace_back(run);
    return run;
  }
  // A clock over the whole buffer, dial blue, hands yellow, both from one square model.
  DS_3DObjArray* MakeClock() {
    DS_ClockConstructor clock;
    // The same flat square, laid in the x-z plane, serves as the dial and the hands.
    clock.model.Value() = StoreMesh(L"dial.x", FlatSquareX(50, "xz"));
    clock.texture = Picture(L"dial.dds", kBlue);
    clock.handsTexture = Picture(L"hands.dds", kYellow);
    // The centre is (32, 16); the hand checks below read points to the right, left and above it.
    clock.handRect.centreX.Value() = 32;
    clock.handRect.centreY.Value() = 16;
    return Make<DS_3DObjArray>(clock);
  }

 private:
  LocalTimeSource previousTime_ = nullptr;
};

// At 3:00 the hour hand lies along +x from the centre (56, 16) and the minute hand along -y (32,
// 4); dial points away from both show blue.
TEST_F(ThreeDDrawTest, AClockShowsItsHandsAtTheLocalTimeOverTheDial) {
  DS_3DObjArray* clock = MakeClock();
  shownTime.wHour = 3;
  shownTime.wMinute = 0;
  ExpectPixels(Frame(0.1f), {{56, 16, 0xFFFF00, "the hour hand points right"},
                             {32, 4, 0xFFFF00, "the minute hand points up"},
                             {8, 16, 0x0000FF, "the dial left of the centre"},
                             {8, 4, 0x0000FF, "the dial"}});
  // Only the hour moves to 9, so the hour hand swings to the left of the centre and the minute
  // hand stays up.
  shownTime.wHour = 9;
  ExpectPixels(Frame(0.2f), {{8, 16, 0xFFFF00, "the hour hand points left"},
                             {60, 16, 0x0000FF, "the dial right of the centre"},
                             {32, 4, 0xFFFF00, "the minute hand"}});

  // A new dial texture reaches the running clock.
  clock->Source().texture.Set(Picture(L"green.dds", kGreen).Value());
  // The texture was set on the running object's source with no rebuild, and the next frame already
  // shows it.
  ExpectPixels(Frame(0.3f), {{60, 16, 0x00FF00, "the new dial"}, {32, 4, 0xFFFF00, "the hands"}});

  // It is hit inside the square of its size around the centre.
  clock->Source().size.Set(20);
  // Size 20 gives a half-width of 10 around x = 32, so x = 40 hits and x = 50, 18 from the centre,
  // misses.
  EXPECT_TRUE(clock->HitTest(POINT{40, 16}));
  EXPECT_FALSE(clock->HitTest(POINT{50, 16}));
}

// With fall speed and spin at 0 the leaves stay where they are placed, so each placed point must
// show the red texture.
TEST_F(ThreeDDrawTest, LeavesAreDrawnWhereTheyAre) {
  DS_3D_in_2D_array_Constructor leaves;
  leaves.leafCount.Value() = 3;
  leaves.meshData = Record(L"leaf.x", MeshBytes(FlatSquareX(50, "xy")));
  leaves.textureData = Record(L"leaf.dds", SolidDds(kRed));
  leaves.leafParams.leafSize = 16;
  leaves.leafParams.fallSpeed = 0;
  leaves.leafParams.spin = 0;
  auto* run = Make<DS_3D_in_2D_array>(leaves);
  // ASSERT rather than EXPECT, because the loop below indexes three children.
  ASSERT_EQ(run->Leaves().children.size(), 3u);
  const float places[3][2] = {{10, 10}, {30, 20}, {52, 12}};
  for (int i = 0; i < 3; ++i) {
    // Each child's controller is the leaf's motion state; writing its x and y moves the leaf
    // before the frame is drawn.
    auto& leaf = static_cast<DS_LeafFallAnim&>(*run->Leaves().children[i]->controller);
    leaf.x = places[i][0];
    leaf.y = places[i][1];
  }
  ExpectPixels(Frame(0.1f), {{10, 10, 0xFF0000, "first leaf"},
                             {30, 20, 0xFF0000, "second leaf"},
                             {52, 12, 0xFF0000, "third leaf"},
                             {20, 28, kBackground & 0xFFFFFF, "no leaf"}});
}

// Neither object can get a mesh: the leaf bytes are not a full X file and the butterfly links name
// a file that was never stored, so the frame must be pure background.
TEST_F(ThreeDDrawTest, AMissingMeshDrawsNothing) {
  DS_3D_in_2D_array_Constructor leaves;
  leaves.leafCount.Value() = 3;
  leaves.meshData = Record(L"broken.x", {'x', 'o', 'f'});
  leaves.leafParams.leafSize = 16;
  Make<DS_3D_in_2D_array>(leaves);
  DS_ButterflyConstructor butterfly;
  butterfly.bodyModel.Value() = FileLinkKey{L"nowhere.x", 0};
  butterfly.model.Value() = FileLinkKey{L"nowhere.x", 0};
  Make<DS_3DObjArray>(butterfly);
  const Pixels pixels = Frame(0.1f);
  // Alpha is masked off on both sides, so only the colour has to match.
  for (uint32_t value : pixels.values) EXPECT_EQ(value & 0xFFFFFF, kBackground & 0xFFFFFF);
}

// The first Step runs before the counter exists, so one-time allocations on the first frame are
// not counted; the 38 steps that follow run at 0.1 s to 1.95 s with gusts and many instances and
// must allocate nothing.
TEST_F(ThreeDDrawTest, SteadyFramesAllocateNothing) {
  MakeClock();
  DS_3D_in_2D_array_Constructor leaves;
  leaves.leafCount.Value() = 50;
  leaves.meshData = Record(L"leaf.x", MeshBytes(FlatSquareX(50, "xy")));
  leaves.leafParams.leafSize = 8;
  leaves.leafParams.gust = 20;
  leaves.leafParams.gustRate = 40;
  Make<DS_3D_in_2D_array>(leaves);
  DS_ButterflyConstructor butterflies;
  butterflies.count.Value() = 20;
  butterflies.model.Value() = StoreMesh(L"wing.x", FlatSquareX(20, "xy"));
  Make<DS_3DObjArray>(butterflies);
  Step(0.05f);
  AllocationCounter counter;
  for (int step = 2; step < 40; ++step) Step(0.05f * step);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
