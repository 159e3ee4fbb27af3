#include <gtest/gtest.h>

#include <memory>

#include "app/all_classes.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/single/single_particle.h"
#include "system_fixtures.h"

// Stored blocks of the path-drawn and single-quad systems, written by hand in the
// authoring tool's layout. Every field gets its own value, so a skipped or swapped field
// lands a wrong number in some member; the base part's speed and colour show that the
// reader found the base block where it begins.

namespace {

using system_fixtures::BlockValues;
using system_fixtures::ReadBeforeSentinel;
using system_fixtures::WriteControllerPart;
using system_fixtures::WriteSplinePath;

constexpr int32_t kBaseColour = 0x00123456;

void WriteBase(ArchiveWriter& w) {
  BlockValues values;
  values.firstColour = kBaseColour;
  WriteControllerPart(w, 11, 99, values);
}

void ExpectBase(const QXI_ParticleSystemCtrl& system) {
  EXPECT_EQ(system.speed.Value(), 99u);
  EXPECT_EQ(system.params.FirstColour(), static_cast<uint32_t>(kBaseColour));
}

void ExpectSplinePoints(const SplinePath& path) {
  ASSERT_EQ(path.GetPointCount(), 2);
  EXPECT_EQ(path.GetPoint(0)->Value(), D3DXVECTOR3(10, 20, 0));
  EXPECT_EQ(path.GetPoint(1)->Value(), D3DXVECTOR3(110, 25, 0));
  EXPECT_EQ(path.GetPoint(1)->outHandle.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(path.GetPoint(1)->inHandle.Value(), D3DXVECTOR3(4, 5, 6));
}

TEST(PathArchiveTest, ParticlePathReadsItsFieldsInOrder) {
  RegisterAllClasses();
  ArchiveWriter w;
  w.Block(L"QXI_ParticlePath", 1);
  WriteSplinePath(w, {{10, 20, 0}, {110, 25, 0}});
  w.UInt(31).UInt(32).UInt(33).UInt(34);  // rate, speed, speedSpread, width
  w.Long(35);                             // noiseWobble
  w.UInt(36).UInt(37).UInt(38).UInt(39).UInt(40);
  WriteBase(w);
  std::unique_ptr<DS_IOF_Item> item = ReadBeforeSentinel(w.bytes());
  auto* p = dynamic_cast<QXI_ParticlePath*>(item.get());
  ASSERT_NE(p, nullptr);
  ExpectSplinePoints(p->path);
  EXPECT_EQ(p->rate.rate.Value(), 31u);
  EXPECT_EQ(p->speed.Value(), 32u);
  EXPECT_EQ(p->speedSpread.Value(), 33u);
  EXPECT_EQ(p->width.Value(), 34u);
  EXPECT_EQ(p->noiseWobble.Value(), 35);
  EXPECT_EQ(p->wobbleFrequency.Value(), 36u);
  EXPECT_EQ(p->startWidth.Value(), 37u);
  EXPECT_EQ(p->endWidth.Value(), 38u);
  EXPECT_EQ(p->startRamp.Value(), 39u);
  EXPECT_EQ(p->endRampStart.Value(), 40u);
  ExpectBase(*p);
}

TEST(PathArchiveTest, ParticleTraceReadsItsFieldsInOrder) {
  RegisterAllClasses();
  ArchiveWriter w;
  w.Block(L"QXI_ParticleTrace", 1);
  WriteSplinePath(w, {{10, 20, 0}, {110, 25, 0}});
  w.UInt(11).UInt(150).UInt(12).UInt(13);  // pointCount, lifetime, scatter, speed
  WriteBase(w);
  std::unique_ptr<DS_IOF_Item> item = ReadBeforeSentinel(w.bytes());
  auto* t = dynamic_cast<QXI_ParticleTrace*>(item.get());
  ASSERT_NE(t, nullptr);
  ExpectSplinePoints(t->path);
  EXPECT_EQ(t->pointCount.Value(), 11u);
  EXPECT_EQ(t->lifetime.Value(), 150u);
  EXPECT_EQ(t->scatter.Value(), 12u);
  EXPECT_EQ(t->speed.Value(), 13u);
  ExpectBase(*t);
}

// The quad's corners are stored c0 to c3, three floats each, in the single-quad block
// between the static object's fields and the base part.
TEST(PathArchiveTest, StaticObjectReadsSpinThenItsQuad) {
  RegisterAllClasses();
  ArchiveWriter w;
  w.Block(L"QXI_StaticObject", 1).UInt(7).Long(1);  // spinSpeed, reverse
  w.Block(L"QXI_SingleParticle", 1);
  for (int corner = 0; corner < 4; ++corner) {
    w.Float(10.0f * corner + 1).Float(10.0f * corner + 2).Float(10.0f * corner + 3);
  }
  WriteBase(w);
  std::unique_ptr<DS_IOF_Item> item = ReadBeforeSentinel(w.bytes());
  auto* o = dynamic_cast<QXI_StaticObject*>(item.get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->spinSpeed.Value(), 7u);
  EXPECT_EQ(o->reverse.Value(), 1);
  for (int corner = 0; corner < 4; ++corner) {
    SCOPED_TRACE(corner);
    EXPECT_EQ(o->quad.corners[corner].Value(),
              D3DXVECTOR3(10.0f * corner + 1, 10.0f * corner + 2, 10.0f * corner + 3));
  }
  ExpectBase(*o);
}

// An object path stores plain points: the count, then x, y and depth of each, with no
// record version or handles.
TEST(PathArchiveTest, ObjectPathReadsPlainPoints) {
  RegisterAllClasses();
  ArchiveWriter w;
  w.Block(L"QXI_SigleObjectPath", 1).UInt(5).Long(2);  // speed, orientation
  w.Block(L"QXI_ParticlePathCtrl", 1).UInt(2);
  w.Float(1).Float(2).Float(3).Float(40).Float(50).Float(60);
  WriteBase(w);
  std::unique_ptr<DS_IOF_Item> item = ReadBeforeSentinel(w.bytes());
  auto* o = dynamic_cast<QXI_SigleObjectPath*>(item.get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->speed.Value(), 5u);
  EXPECT_EQ(o->orientation.Value(), 2);
  ASSERT_EQ(o->path.GetPointCount(), 2);
  EXPECT_EQ(o->path.GetPoint(0)->Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(o->path.GetPoint(1)->Value(), D3DXVECTOR3(40, 50, 60));
  ExpectBase(*o);
}

}  // namespace
