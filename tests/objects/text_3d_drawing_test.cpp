#include <gtest/gtest.h>

#include <cstring>

#include "object_draw_fixture.h"
#include "objects/text/text_3d.h"
#include "player/render/device.h"
#include "support/allocation_counter.h"
#include "support/gfx/letter_mesh.h"

namespace {

constexpr uint32_t kGrey = 0x404040;  // the slide's background
// The font colour 0x0020A0E0 (blue, green, red) as a back-buffer pixel.
constexpr uint32_t kLit = 0xE0A020;

TextMeshRecord RecordOf(const LetterMesh& mesh) { return mesh.ToRecord<TextMeshRecord>(); }

// Two letters of 16 x 16 pixels in subsets 1 and 2 at rows 8 to 24, columns 8 to 24 and
// 40 to 56, and a square in subset 0 at the top middle. The font size 1 and the offset
// put mesh x on scene x and mesh y (upwards) on scene row 32 - y.
LetterMesh Letters() {
  LetterMesh mesh;
  mesh.AddLetter(8, 8, 24, 24, 1).AddLetter(40, 8, 56, 24, 2).AddLetter(26, 22, 38, 30, 0);
  return mesh;
}

class Text3DDrawTest : public ObjectDrawTest {
 protected:
  void SetUp() override {
    ObjectDrawTest::SetUp();
    text.meshRecord = RecordOf(Letters());
    text.quad.SetCentered(D3DXVECTOR3(32, 16, 0), 64, 32);
    text.letterQuads.resize(2);
    text.letterQuads[0].SetCentered(D3DXVECTOR3(16, 16, 0), 16, 16);
    text.letterQuads[1].SetCentered(D3DXVECTOR3(48, 16, 0), 16, 16);
    text.params.size.Value() = 1;
    text.params.fontColour.Value() = 0x0020A0E0;
    text.offset = D3DXVECTOR3(32, 16, 0);
  }
  void Make() { objects.emplace_back(text.CreateRenderObject()); }

  QXI_3DTex text;
};

TEST_F(Text3DDrawTest, StoredRecordBecomesTheMesh) {
  const TextMeshRecord record = RecordOf(Letters());
  ComRef<ID3DXMesh> mesh = BuildTextMesh(record, device());
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetNumFaces(), 6u);
  EXPECT_EQ(mesh->GetNumVertices(), 12u);
  EXPECT_EQ(mesh->GetFVF(), 0x112u);
  EXPECT_EQ(mesh->GetOptions() & D3DXMESH_MANAGED, static_cast<DWORD>(D3DXMESH_MANAGED))
      << "a record of the default pool must not block device resets";
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  EXPECT_EQ(0, std::memcmp(data, record.vertices.data(), record.vertices.size())) << "positions and normals";
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  EXPECT_EQ(0, std::memcmp(data, record.indices.data(), 2 * record.indices.size())) << "faces";
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
  EXPECT_EQ(0, std::memcmp(attributes, record.attributes.data(), 4 * record.attributes.size())) << "subsets";
  mesh->UnlockAttributeBuffer();

  TextMeshRecord wide = record;
  wide.options = D3DXMESH_32BIT;
  EXPECT_FALSE(BuildTextMesh(wide, device()));
  EXPECT_FALSE(BuildTextMesh(record, nullptr));
}

TEST_F(Text3DDrawTest, LettersAreLitInTheFontColourAndSubsetZeroIsNotDrawn) {
  Make();
  ExpectPixels(Frame(0.1f), {{16, 16, kLit, "first letter, lit head-on"},
                             {48, 16, kLit, "second letter"},
                             {32, 6, kGrey, "subset 0 is not drawn"},
                             {32, 16, kGrey, "between the letters"},
                             {16, 28, kGrey, "below the letters"}});
}

TEST_F(Text3DDrawTest, LightFromTheSideLeavesTheAmbientShare) {
  text.light.angleA.Value() = 0;       // along x, across the letters' normals
  text.light.ambient.Value() = 0x180;  // the low byte counts: 0x80
  Make();
  const Pixels pixels = Frame(0.1f);
  const uint32_t pixel = pixels.RgbAt(16, 16);
  EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0xE0 * 0x80 / 255, 2);
  EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 0xA0 * 0x80 / 255, 2);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x20 * 0x80 / 255, 2);
}

TEST_F(Text3DDrawTest, LettersHopOneAfterTheOther) {
  text.letterEffect.Value() = 1;
  text.letterAmplitude.Value() = 25;  // a hop of 32 x 0.01 x 25 = 8 pixels at its top
  text.letterDelay.Set(50);
  Make();
  Step(0.2f);
  Step(0.4f);
  // Letter time 0.5: the first letter at its top, the second not yet started.
  ExpectPixels(Frame(0.5f), {{16, 2, kLit, "first letter raised"},
                             {16, 20, kGrey, "below the raised letter"},
                             {48, 20, kLit, "second letter in place"}});
}

TEST_F(Text3DDrawTest, UnusableRecordsDrawNothing) {
  for (int stride : {28, 32}) {
    SCOPED_TRACE(stride);
    text.meshRecord = RecordOf(Letters());
    text.meshRecord.stride = stride;
    if (stride == 32) text.meshRecord.indices[3] = 12;  // past the 12 vertices
    objects.clear();
    Make();
    const Pixels pixels = Frame(0.1f);
    EXPECT_TRUE(pixels.AllRgb(kGrey));
    DWORD lighting = TRUE, zEnable = TRUE;
    device()->GetRenderState(D3DRS_LIGHTING, &lighting);
    device()->GetRenderState(D3DRS_ZENABLE, &zEnable);
    EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
    EXPECT_EQ(zEnable, static_cast<DWORD>(FALSE));
  }
}

TEST_F(Text3DDrawTest, SteadyFramesAllocateNothing) {
  text.motionMode.Value() = 3;
  text.motionAmplitude.Set(10);
  text.letterEffect.Value() = 2;
  text.arcAngle.Value() = 40;
  Make();
  Step(0.05f);
  AllocationCounter counter;
  for (int step = 2; step < 30; ++step) Step(0.05f * static_cast<float>(step));
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
