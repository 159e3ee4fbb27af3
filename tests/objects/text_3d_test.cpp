/*
 * Tests reading, saving and moving a three-dimensional text block. The archive tests build bytes
 * with ArchiveWriter through Text3DBytes, which writes the text fields, a mesh record shaped by a
 * RecordHead, the text quad, the letter quads, the version-2 arc fields, a nested text block and a
 * scene object block. ReadWhole or ReadByClassName then reads them back. When an unusable record
 * is followed by a good block, the test shows whether the reader consumed exactly the bytes of the
 * first. The motion tests set up a QXI_3DTex directly and check BaseMatrix, MotionMatrix,
 * LetterMatrix, ArcMatrix and Update by transforming single points.
 */
#include "objects/text/text_3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "sprite_fixtures.h"
#include "support/gfx/letter_mesh.h"
#include "support/test_archive.h"

namespace {

using namespace sprite_fixtures;

// The counts and format a mesh record's head gives; the bytes that follow always match them.
struct RecordHead {
  // faces and vertices have no default, so a brace list such as {6, 12} sets only the counts and
  // leaves the format at the letter mesh's own fvf and stride.
  int faces, vertices, options = 0, fvf = LetterMesh::kFvf, stride = LetterMesh::kStride;
};

// Gives the head that matches the mesh exactly. For TwoLetters that is 6 faces and 12 vertices, as
// ReadsEveryFieldInOrder checks.
RecordHead HeadOf(const LetterMesh& mesh) { return {mesh.FaceCount(), mesh.VertexCount()}; }

// Two letters in subsets 1 and 2 and a square in subset 0.
LetterMesh TwoLetters() {
  LetterMesh mesh;
  // Three shapes of two faces and four vertices each make 6 faces and 12 vertices. The square at
  // (20, 20) sits in subset 0.
  mesh.AddLetter(0, 0, 4, 8, 1).AddLetter(6, 0, 10, 8, 2).AddLetter(20, 20, 24, 24, 0);
  return mesh;
}

// The record with the mesh's data cut or padded with zeros to what the head announces.
void WriteMeshRecord(ArchiveWriter& w, LetterMesh mesh, const RecordHead& head) {
  // The head goes first as five ints in this order. The bytes after it are sized by the head, not
  // by the mesh, so every case writes as many bytes as its head announces.
  w.Int(head.faces).Int(head.vertices).Int(head.options).Int(head.fvf).Int(head.stride);
  // Negative counts announce no bytes.
  const size_t faces = static_cast<size_t>(std::max(0, head.faces));
  // The vertex bytes are stride times the vertex count. TwoLetters gives 32 x 12 = 384 bytes,
  // stride 28 cuts that to 336, a count of 70000 pads with zeros to 2240000, and a negative stride
  // gives none.
  mesh.vertices.resize(static_cast<size_t>(std::max(0, head.stride)) *
                       static_cast<size_t>(std::max(0, head.vertices)));
  // Each face takes three indices and one attribute.
  mesh.indices.resize(3 * faces);
  mesh.attributes.resize(faces);
  // Indices are written as 2 bytes each and attributes as 4 bytes each.
  w.Bytes(mesh.vertices).Raw(mesh.indices.data(), 2 * mesh.indices.size());
  w.Raw(mesh.attributes.data(), 4 * mesh.attributes.size());
}

// Four corners of three floats each. A first value of 100 gives corner 0 = (100, 101, 102) and
// corner 3 = (109, 110, 111).
void WriteQuad(ArchiveWriter& w, float first) {
  for (int i = 0; i < 12; ++i) w.Float(first + static_cast<float>(i));
}

// A three-dimensional text block of `version` with its own value in every field.
std::vector<uint8_t> Text3DBytes(int version, const LetterMesh& mesh, const RecordHead& head,
                                 uint32_t letterCount = 2) {
  ArchiveWriter w;
  // Offset (1.5, 2.5, 3.5), then depth 40, which reads back as a scaled 0.4, then the held value
  // 77.
  w.Block(L"QXI_3DTex", version).Float(1.5f).Float(2.5f).Float(3.5f).UInt(40).Int(77);
  // Ambient 60, angle B 30, angle A 45, motion axis 1, mode 3, amplitude 20 and speed 150, which
  // reads back as 1.5.
  w.UInt(60).UInt(30).UInt(45).Int(1).Int(3).UInt(20).UInt(150);
  // Letter effect 4, periodic 1, amplitude 25, speed 120 (1.2), delay 10 (0.1) and period 200
  // (2.0).
  w.Int(4).Int(1).UInt(25).UInt(120).UInt(10).UInt(200);
  WriteMeshRecord(w, mesh, head);
  WriteQuad(w, 100);
  w.UInt(letterCount);
  // A count of 16 or more writes no quads, so the count is followed directly by the rest of the
  // block. The 0xFFFFFFFF case relies on this.
  if (letterCount < 16)
    for (uint32_t i = 0; i < letterCount; ++i) WriteQuad(w, 10.0f * static_cast<float>(i));
  // Only version 2 carries the arc angle and direction. Version 1 reads them back as 0.
  if (version >= 2) w.UInt(30).Int(1);
  w.Block(L"QXI_Text", 1).Int(2).WString(L"AB");
  // Of these values the tests check only the font size 48 and the colour 0x00C0FFEE.
  w.Int(1).WString(L"Serif").UInt(48).Int(-2).Int(-3).Int(0x00C0FFEE).UInt(30).Int(2).Int(1).Int(9);
  WriteSceneObjectBlock(w);
  return w.bytes();
}

using Text3DArchiveTest = SceneTest;

// Both versions must read every field at its place. Any shift in order would break the scaled
// values and the corners checked below.
TEST_F(Text3DArchiveTest, ReadsEveryFieldInOrder) {
  const LetterMesh mesh = TwoLetters();
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    std::unique_ptr<QXI_3DTex> text = ReadWhole<QXI_3DTex>(Text3DBytes(version, mesh, HeadOf(mesh)));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->offset, D3DXVECTOR3(1.5f, 2.5f, 3.5f));
    EXPECT_FLOAT_EQ(text->depth.ScaledValue(), 0.4f);
    EXPECT_EQ(text->heldValue, 77);
    EXPECT_EQ(text->light.ambient.Value(), 60u);
    EXPECT_EQ(text->light.angleB.Value(), 30u);
    EXPECT_EQ(text->light.angleA.Value(), 45u);
    EXPECT_EQ(text->motionAxis.Value(), 1);
    EXPECT_EQ(text->motionMode.Value(), 3);
    EXPECT_FLOAT_EQ(text->motionAmplitude.ScaledValue(), 20.0f);
    EXPECT_FLOAT_EQ(text->motionSpeed.ScaledValue(), 1.5f);
    EXPECT_EQ(text->letterEffect.Value(), 4);
    EXPECT_EQ(text->letterPeriodic.Value(), 1);
    EXPECT_EQ(text->letterAmplitude.Value(), 25u);
    EXPECT_FLOAT_EQ(text->letterSpeed.ScaledValue(), 1.2f);
    EXPECT_FLOAT_EQ(text->letterDelay.ScaledValue(), 0.1f);
    EXPECT_FLOAT_EQ(text->letterPeriod.ScaledValue(), 2.0f);

    const TextMeshRecord& record = text->meshRecord;
    EXPECT_EQ(record.faceCount, 6);
    EXPECT_EQ(record.vertexCount, 12);
    EXPECT_EQ(record.fvf, 0x112);
    EXPECT_EQ(record.stride, 32);
    EXPECT_EQ(record.vertices, mesh.vertices);
    EXPECT_EQ(record.indices, mesh.indices);
    EXPECT_EQ(record.attributes, mesh.attributes);
    EXPECT_TRUE(record.Buildable());

    EXPECT_EQ(text->quad.corners[0].Value(), D3DXVECTOR3(100, 101, 102));
    EXPECT_EQ(text->quad.corners[3].Value(), D3DXVECTOR3(109, 110, 111));
    ASSERT_EQ(text->letterQuads.size(), 2u);
    EXPECT_EQ(text->letterQuads[1].corners[2].Value(), D3DXVECTOR3(16, 17, 18));
    // One letter matrix is made for each letter quad read.
    EXPECT_EQ(text->letterMatrices.size(), 2u);
    EXPECT_EQ(text->arcAngle.Value(), version >= 2 ? 30u : 0u);
    EXPECT_EQ(text->arcDirection.Value(), version >= 2 ? 1 : 0);
    EXPECT_EQ(text->params.size.Value(), 48u);
    EXPECT_EQ(text->params.fontColour.Value(), 0x00C0FFEEu);
    EXPECT_EQ(text->name, L"sprites");
  }
}

// Saving must give back the exact bytes that were read, so the write order mirrors the read order
// field for field.
TEST_F(Text3DArchiveTest, SavedBlockReadsBackTheSame) {
  const LetterMesh mesh = TwoLetters();
  std::unique_ptr<QXI_3DTex> text = ReadWhole<QXI_3DTex>(Text3DBytes(2, mesh, HeadOf(mesh)));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SavedBytes(*text), Text3DBytes(2, mesh, HeadOf(mesh)));
}

// Records no mesh can be made from: their bytes are still consumed, and the next object loads.
TEST_F(Text3DArchiveTest, UnusableMeshRecordsAreSkippedWhole) {
  const LetterMesh mesh = TwoLetters();
  LetterMesh farIndex = mesh;
  // 12 is one past the last vertex index, 11.
  farIndex.indices[4] = 12;
  const struct {
    const char* what;
    LetterMesh mesh;
    RecordHead head;
  } cases[] = {
      {"stride not the vertex size", mesh, {6, 12, 0, 0x112, 28}},
      {"stride of another format", mesh, {6, 12, 0, 0x102, 32}},
      {"32-bit indices", mesh, {6, 12, D3DXMESH_32BIT, 0x112, 32}},
      {"an index past the vertices", farIndex, HeadOf(farIndex)},
      {"no vertices", mesh, {6, 0}},
      {"more vertices than 16 bits index", mesh, {6, 70000}},
      {"no faces", mesh, {0, 12}},
      {"negative counts", mesh, {-1, -1, 0, 0x112, -32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveWriter w;
    // A good version-1 block follows each bad one. It loads only if the bad record's bytes were
    // consumed to the byte.
    w.Bytes(Text3DBytes(2, c.mesh, c.head)).Bytes(Text3DBytes(1, mesh, HeadOf(mesh)));
    TestArchive in(w.bytes(), SourceMode::Memory);
    std::unique_ptr<DS_IOF_Item> hostile = IOF_Virtual_Reader::ReadByClassName(in.archive());
    std::unique_ptr<DS_IOF_Item> next = IOF_Virtual_Reader::ReadByClassName(in.archive());
    auto* text = dynamic_cast<QXI_3DTex*>(hostile.get());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->meshRecord.Buildable());
    // The font size lies after the record in the nested text block, so reading it as 48 shows the
    // stream stayed aligned.
    EXPECT_EQ(text->params.size.Value(), 48u) << "the rest of the block is read in place";
    auto* after = dynamic_cast<QXI_3DTex*>(next.get());
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->meshRecord.Buildable());
    EXPECT_EQ(after->name, L"sprites");
  }
}

TEST_F(Text3DArchiveTest, CountsThatCannotFollowEndTheStreamWithoutAllocating) {
  const LetterMesh mesh = TwoLetters();
  // A count of 0x7FFFFFFF announces far more bytes than the stream holds, once for faces and once
  // for vertices.
  for (RecordHead head : {RecordHead{0x7FFFFFFF, 12}, RecordHead{6, 0x7FFFFFFF}}) {
    ArchiveWriter w;
    w.Block(L"QXI_3DTex", 2);
    // The 18 zeros stand in for the fields before the record: 5 on the first row of Text3DBytes, 7
    // on the second and 6 on the third.
    for (int i = 0; i < 18; ++i) w.Int(0);
    // After the head comes a single int, far short of the bytes the head announces.
    w.Int(head.faces).Int(head.vertices).Int(0).Int(0x112).Int(32).Int(1);
    TestArchive in(w.bytes(), SourceMode::Memory);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(in.archive());
    auto* text = dynamic_cast<QXI_3DTex*>(item.get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(in.archive()->Ended());
    EXPECT_FALSE(text->meshRecord.Buildable());
    // Update must still run on the partly read object without a usable mesh.
    text->Update(0.1f);
  }
  // A letter count of 0xFFFFFFFF is no letter at all; the next object loads.
  ArchiveWriter w;
  // The first block announces 0xFFFFFFFF letters and writes no quads. The second block must still
  // read in place after it.
  w.Bytes(Text3DBytes(2, mesh, HeadOf(mesh), 0xFFFFFFFF)).Bytes(Text3DBytes(2, mesh, HeadOf(mesh)));
  TestArchive in(w.bytes(), SourceMode::Memory);
  std::unique_ptr<DS_IOF_Item> first = IOF_Virtual_Reader::ReadByClassName(in.archive());
  std::unique_ptr<DS_IOF_Item> next = IOF_Virtual_Reader::ReadByClassName(in.archive());
  ASSERT_TRUE(dynamic_cast<QXI_3DTex*>(first.get()));
  EXPECT_TRUE(static_cast<QXI_3DTex&>(*first).letterQuads.empty());
  ASSERT_TRUE(dynamic_cast<QXI_3DTex*>(next.get()));
  EXPECT_EQ(static_cast<QXI_3DTex&>(*next).letterQuads.size(), 2u);
}

// The cases fit x = cos a sin b, y = cos b and z = sin a sin b. For example a = 60 and b = 90 give
// (0.5, 0, 0.866).
TEST(TextLight, DirectionFromTheTwoAngles) {
  const struct {
    unsigned a, b;
    D3DXVECTOR3 direction;
  } cases[] = {{90, 90, {0, 0, 1}},
               {0, 90, {1, 0, 0}},
               {90, 0, {0, 1, 0}},
               {60, 90, {0.5f, 0, 0.8660254f}},
               {90, 180, {0, -1, 0}}};
  for (const auto& c : cases) {
    TextLightParams light;
    light.angleA.Value() = c.a;
    light.angleB.Value() = c.b;
    const D3DXVECTOR3 d = light.GetDirection();
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
    EXPECT_NEAR(d.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(d.y, c.direction.y, 1e-6f);
    EXPECT_NEAR(d.z, c.direction.z, 1e-3f);
  }
}

// D3DXVec3TransformCoord treats the point as a row vector with w = 1 and divides by the resulting
// w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A text 100 x 40 scene pixels from (0, 0), letters 20 wide centred at x = 25 and x = 75,
// font size 2, depth 0.5.
class Text3DMotionTest : public ::testing::Test {
 protected:
  // Depth 50 is stored as a scaled 0.5, which puts the pivot's z at -0.25.
  void SetUp() override {
    text.quad.SetCentered(D3DXVECTOR3(50, 20, 0), 100, 40);
    text.letterQuads.resize(2);
    text.letterQuads[0].SetCentered(D3DXVECTOR3(25, 20, 0), 20, 40);
    text.letterQuads[1].SetCentered(D3DXVECTOR3(75, 20, 0), 20, 40);
    text.letterMatrices.resize(2);
    text.params.size.Value() = 2;
    text.depth.Set(50);
    text.offset = D3DXVECTOR3(3, 4, 5);
  }
  // The pivot the whole text moves about: the quad's centre half the depth in, placed.
  D3DXVECTOR3 Pivot() const { return Apply(text.BaseMatrix(), D3DXVECTOR3(50, 20, -0.25f)); }

  QXI_3DTex text;
};

TEST_F(Text3DMotionTest, BaseMatrixCentresTheTextAtTheOffsetTurnedOver) {
  // A step of (1, 1, 1) from the centre lands at offset + (2, -2, -2). Font size 2 scales it, and
  // y and z are turned over.
  ExpectNear(Apply(text.BaseMatrix(), D3DXVECTOR3(50, 20, 0)), D3DXVECTOR3(3, 4, 5));
  ExpectNear(Apply(text.BaseMatrix(), D3DXVECTOR3(51, 21, 1)), D3DXVECTOR3(5, 2, 3));
}

// Axis 2 turns in the x-y plane, as the arm check shows. Mode 1 turns +20 degrees, mode 2 turns
// -20, mode 3 swings by sin(2) x 30 degrees, mode 4 scales by 1 + swing / 100, and modes 0 and 5
// leave the text in place.
TEST_F(Text3DMotionTest, MotionModesMoveAboutThePivot) {
  text.motionAxis.Value() = 2;
  text.motionAmplitude.Set(30);
  text.motionSpeed.Set(10000);  // 100 degrees a second: 20 after one 0.2 s step
  const float swing = std::sin(2.0f) * 30;
  const struct {
    int mode;
    float degrees, scale;
  } cases[] = {{1, 20, 1}, {2, -20, 1}, {3, swing, 1}, {4, 0, swing * 0.01f + 1}, {0, 0, 1}, {5, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Restart brings the clocks back to 0, so each case starts from the same state.
    text.Restart();
    text.motionMode.Value() = c.mode;
    text.Update(0.2f);
    // The clock advances even for modes 0 and 5, which draw no motion.
    EXPECT_FLOAT_EQ(text.motionLocal, 20.0f);
    const D3DXMATRIX motion = text.MotionMatrix();
    const D3DXVECTOR3 pivot = Pivot();
    ExpectNear(Apply(motion, pivot), pivot);
    const float r = D3DXToRadian(c.degrees);
    ExpectNear(Apply(motion, pivot + D3DXVECTOR3(1, 0, 0)),
               pivot + D3DXVECTOR3(std::cos(r), std::sin(r), 0) * c.scale);
    // The object matrix must equal base times motion bit for bit, in that order.
    D3DXMATRIX expected = text.BaseMatrix() * motion;
    EXPECT_EQ(0, std::memcmp(&expected, &text.objectMatrix, sizeof expected));
  }
}

// With speed 0 neither clock moves, and the object matrix matches the base matrix.
TEST_F(Text3DMotionTest, MotionSpeedZeroHoldsTheClock) {
  text.motionMode.Value() = 1;
  text.motionSpeed.Set(0);
  text.Update(0.2f);
  text.Update(0.4f);
  EXPECT_EQ(text.motionLocal, 0.0f);
  EXPECT_EQ(text.motionLast, 0.0f);
  ExpectNear(Apply(text.objectMatrix, D3DXVECTOR3(60, 30, 0)),
             Apply(text.BaseMatrix(), D3DXVECTOR3(60, 30, 0)));
}

// Lifts scale with the letter height: 40 x 0.01 x 50 = 20. Effect 1 rises as 20(1 - (1 - 2t)^2),
// so t = 0.25 gives 15. Effect 2 turns -360t about y, effect 4 tilts +45 or -45, effect 5 scales
// up to 1.25, effect 6 scales down to 0.75, and effects 0 and 7 do nothing.
TEST_F(Text3DMotionTest, LetterEffectsAtTheirPhases) {
  text.letterAmplitude.Value() = 50;  // lifts of 40 x 0.01 x 50 = 20
  const D3DXVECTOR3 centre(25, 20, -0.25f);
  const struct {
    int effect;
    float ti, lift, degrees, scale;
  } cases[] = {
      {1, 0.5f, 20, 0, 1},    {1, 0.25f, 15, 0, 1},  {1, 0, 0, 0, 1},        {2, 0.5f, 0, -180, 1},
      {2, 0, 0, 0, 1},        {2, 1.25f, 0, -90, 1}, {3, 0.25f, 20, 0, 1},   {3, 0.5f, 0, 0, 1},
      {4, 0.25f, 0, 45, 1},   {4, 0.75f, 0, -45, 1}, {5, 0.5f, 0, 0, 1.25f}, {5, 0, 0, 0, 1},
      {6, 0.5f, 0, 0, 0.75f}, {0, 0.5f, 0, 0, 1},    {7, 0.5f, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " at " << c.ti);
    text.letterEffect.Value() = c.effect;
    const D3DXMATRIX m = text.LetterMatrix(0, c.ti);
    ExpectNear(Apply(m, centre), centre + D3DXVECTOR3(0, c.lift, 0));
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, D3DXToRadian(c.degrees));
    const D3DXVECTOR3 arm = Apply(turn, D3DXVECTOR3(1, 0, 0)) * c.scale;
    ExpectNear(Apply(m, centre + D3DXVECTOR3(1, 0, 0)), centre + arm + D3DXVECTOR3(0, c.lift, 0));
  }
}

// A delay of 25 is 0.25 s between letters. At letter time 0.5, letter 1 is at 0.25 and has a lift
// of 15.
TEST_F(Text3DMotionTest, LettersFollowEachOtherAndPeriodZeroHoldsThem) {
  text.letterEffect.Value() = 1;
  text.letterAmplitude.Value() = 50;
  text.letterDelay.Set(25);
  text.Update(0.2f);
  text.Update(0.4f);
  text.Update(0.5f);  // letter time 0.5: letter 0 at the top, letter 1 a quarter behind
  // _42 is the y translation of a row-vector matrix.
  EXPECT_NEAR(text.letterMatrices[0]._42, 20, 1e-3f);
  EXPECT_NEAR(text.letterMatrices[1]._42, 15, 1e-3f);

  text.letterPeriodic.Value() = 1;
  // Periodic with a period of 0 holds every letter at no lift.
  text.letterPeriod.Set(0);
  text.Update(0.6f);
  for (const D3DXMATRIX& m : text.letterMatrices) EXPECT_EQ(m._42, 0.0f);
  text.letterEffect.Value() = 3;
  text.Update(0.7f);
  for (const D3DXMATRIX& m : text.letterMatrices) EXPECT_NEAR(m._42, 0.0f, 1e-4f);

  // A period of 0.4 s at speed 1 repeats: letter time 0.9 is 0.1 into its third round.
  text.letterEffect.Value() = 1;
  text.letterPeriod.Set(40);
  text.letterDelay.Set(0);
  text.Update(0.9f);
  // 0.9 minus two rounds of 0.4 is 0.1, giving 20 x (1 - 0.8^2) = 7.2.
  EXPECT_NEAR(text.letterMatrices[0]._42, 20 * (1 - 0.8f * 0.8f), 1e-3f);
}

TEST_F(Text3DMotionTest, ArcBendsTheLineOfLetters) {
  D3DXMATRIX straight = text.ArcMatrix(1);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&straight)) << "no arc";
  text.arcAngle.Value() = 90;
  const float r = 100 / (90 * 0.017453292f), theta = 25 / r;
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    text.arcDirection.Value() = direction;
    // The letter's point on the bending edge lands on the circle of radius R around the
    // point R from the text's centre: above the line or below it.
    const float py = direction ? 40.0f : 0.0f, sign = direction ? 1.0f : -1.0f;
    ExpectNear(Apply(text.ArcMatrix(1), D3DXVECTOR3(75, py, 0)),
               D3DXVECTOR3(50 + r * std::sin(theta), py - sign * (r - r * std::cos(theta)), 0));
    // The letter at the centre stays; the letter right of it turns with the bend.
    ExpectNear(Apply(text.ArcMatrix(0), D3DXVECTOR3(25, py, 0)),
               D3DXVECTOR3(50 - r * std::sin(theta), py - sign * (r - r * std::cos(theta)), 0));
    // A unit step up the letter tilts sideways by sin theta. The sign follows the bend's
    // direction.
    const D3DXVECTOR3 up = Apply(text.ArcMatrix(1), D3DXVECTOR3(75, py + 1, 0)) -
                           Apply(text.ArcMatrix(1), D3DXVECTOR3(75, py, 0));
    EXPECT_NEAR(up.x, sign * std::sin(theta), 1e-3f);
  }
}

// A stored offset or corner that is not finite makes no matrix that is not: the text and
// its letters then stand at 0 where the value would have placed them.
TEST_F(Text3DMotionTest, StoredFloatsThatAreNotFiniteLeaveEveryMatrixFinite) {
  const float nan = std::nanf(""), inf = INFINITY;
  const std::function<void(QXI_3DTex&)> cases[] = {
      [&](QXI_3DTex& t) { t.offset.x = nan; },
      [&](QXI_3DTex& t) { t.offset.z = -inf; },
      [&](QXI_3DTex& t) { t.quad.corners[3].Value().y = nan; },
      [&](QXI_3DTex& t) { t.quad.corners[0].Value().x = inf; },
      [&](QXI_3DTex& t) { t.letterQuads[1].corners[0].Value().x = nan; },
  };
  // Checks all 16 entries of a matrix for NaN or infinity.
  const auto finite = [](const D3DXMATRIX& m) {
    for (int i = 0; i < 16; ++i)
      if (!std::isfinite(m[i])) return false;
    return true;
  };
  // Each bad value is crossed with motion modes 0 to 4 and letter effects 0 to 6 with an arc of 60
  // degrees.
  for (size_t n = 0; n < std::size(cases); ++n) {
    for (int mode = 0; mode <= 4; ++mode) {
      for (int effect = 0; effect <= 6; ++effect) {
        SCOPED_TRACE(testing::Message() << "case " << n << ", mode " << mode << ", effect " << effect);
        // SetUp restores the fixture, so each case spoils only its own field.
        SetUp();
        cases[n](text);
        text.motionMode.Value() = mode;
        text.motionAmplitude.Set(30);
        text.letterEffect.Value() = effect;
        text.letterAmplitude.Set(40);
        text.arcAngle.Value() = 60;
        text.Update(0.1f);
        text.Update(0.2f);
        ASSERT_TRUE(finite(text.objectMatrix));
        // Letter matrices are checked composed with the object matrix, the way the letters are
        // placed.
        for (const D3DXMATRIX& letter : text.letterMatrices) ASSERT_TRUE(finite(letter * text.objectMatrix));
      }
    }
  }
}

}  // namespace
