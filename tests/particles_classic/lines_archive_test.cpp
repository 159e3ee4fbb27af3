#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/registry/registry.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/single/single_particle.h"
#include "player/all_classes.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"
#include "system_fixtures.h"

namespace {

constexpr int32_t kSentinel = 0x5E17;
constexpr int32_t kGreen = 0x0000FF00;
constexpr int32_t kRed = 0x000000FF;

void ExpectSentinel(TestArchive& a) {
  int sentinel = 0;
  a.archive()->ReadInt(sentinel);
  EXPECT_FALSE(a.archive()->Ended());
  EXPECT_EQ(sentinel, kSentinel);
}

std::unique_ptr<DS_IOF_Item> ReadBack(const std::vector<uint8_t>& saved) {
  std::vector<uint8_t> bytes = saved;
  ArchiveWriter sentinel;
  sentinel.Int(kSentinel);
  bytes.insert(bytes.end(), sentinel.bytes().begin(), sentinel.bytes().end());
  TestArchive a(bytes, SourceMode::Memory);
  std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
  ExpectSentinel(a);
  return item;
}

void AddPoints(SplinePath& path) {
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(10, 20, 0)), nullptr);
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(110, 20, 0)), nullptr);
}

// Every stored class, with some fields away from their defaults: Save, read by class name,
// Save again gives the same bytes, and the reader stops at the block's end.
TEST(LineArchiveTest, EveryClassRoundTrips) {
  RegisterAllClasses();
  const std::vector<std::function<DS_IOF_Item*()>> makers = {
      [] {
        auto* o = new QXI_ParticlePath;
        AddPoints(o->path);
        o->width.Set(12);
        o->noiseWobble.Set(1);
        o->endRampStart.Set(80);
        return o;
      },
      [] {
        auto* o = new QXI_ParticleTrace;
        AddPoints(o->path);
        o->pointCount.Set(11);
        o->lifetime.Set(150);
        return o;
      },
      [] {
        auto* o = new QXI_StaticObject;
        o->quad.SetCentered(D3DXVECTOR3(50, 50, 0), 20, 10);
        o->reverse.Set(1);
        o->spinSpeed.Set(7);
        return o;
      },
      [] {
        auto* o = new QXI_SigleObjectPath;
        o->path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(1, 2, 3)), nullptr);
        o->orientation.Set(2);
        return o;
      },
      [] {
        auto* o = new QXI_GrovingLine;
        AddPoints(o->path);
        o->shrinkFromStart.Set(1);
        o->width.Set(10);
        o->growthWidthTaper.startFraction.Set(20);
        return o;
      },
      [] {
        auto* o = new QXI_SlidingLine;
        AddPoints(o->path);
        o->slideLength.Set(40);
        o->slideMode.Set(1);
        return o;
      },
      [] {
        auto* o = new QXI_ShootingLine;
        AddPoints(o->path);
        o->speed.Set(50);
        o->tailLength.Set(30);
        o->spareB.Set(2.5f);
        return o;
      },
      [] {
        auto* o = new QXI_Tears;
        o->waveAmplitude.Set(4);
        return o;
      },
      [] {
        auto* o = new QXI_WavingLine;
        o->end.Set(D3DXVECTOR3(100, 0, 0));
        o->amplitude.Set(9);
        o->headAlong.Set(3.0f);
        return o;
      },
  };
  for (const auto& make : makers) {
    std::unique_ptr<DS_IOF_Item> item(make());
    const std::vector<uint8_t> saved = SavedBytes(*item);
    std::unique_ptr<DS_IOF_Item> back = ReadBack(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(*item));
    EXPECT_EQ(SavedBytes(*back), saved) << typeid(*item).name();
  }
}

// A static line block of `lineVersion` under a growing line of `growVersion`.
void WriteGrowingLine(ArchiveWriter& w, int growVersion, int lineVersion) {
  w.Block(L"QXI_GrovingLine", growVersion);
  for (int i = 0; i < 8; ++i) w.UInt(i == 1 || i == 5 ? 100 : 0);
  if (growVersion >= 2) w.Long(1);
  w.Block(L"QXI_StaticLineCtrl", 1).UInt(10);
  for (int i = 0; i < 8; ++i) w.UInt(i == 1 || i == 5 ? 100 : 0);
  w.Block(L"QXI_LineCtrl", lineVersion).UInt(1);
  w.Int(1).Float(5).Float(6).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
  w.Long(1);
  // The line's own block: green.
  w.Long(11).WString(L"ribbon");
  system_fixtures::BlockValues green;
  green.firstColour = kGreen;
  system_fixtures::WriteBlock(w, 11, green);
  w.Float(2).Float(3);
  if (lineVersion <= 1) w.Int(77);
  // The base block: red.
  w.Block(L"QXI_ParticleSystemCtrl", 5).Long(11).WString(L"Sphere");
  system_fixtures::BlockValues red;
  red.firstColour = kRed;
  system_fixtures::WriteBlock(w, 11, red);
  w.UInt(100);
  system_fixtures::WriteSceneObjectPart(w, L"line");
}

// Old line blocks kept the ribbon's style in the base block: they read an extra int and
// swap, so the green block stored with the line styles the head.
TEST(LineArchiveTest, OldLineBlocksSwapTheirStyles) {
  RegisterAllClasses();
  for (int grow = 0; grow <= 2; ++grow) {
    for (int line = 0; line <= 2; ++line) {
      SCOPED_TRACE(testing::Message() << "growing " << grow << ", line " << line);
      ArchiveWriter w;
      WriteGrowingLine(w, grow, line);
      w.Int(kSentinel);
      TestArchive a(w.bytes(), SourceMode::Memory);
      std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
      auto* g = dynamic_cast<QXI_GrovingLine*>(item.get());
      ASSERT_NE(g, nullptr);
      ExpectSentinel(a);
      const bool swapped = line <= 1;
      EXPECT_EQ(g->lineParams.FirstColour(), static_cast<uint32_t>(swapped ? kRed : kGreen));
      EXPECT_EQ(g->params.FirstColour(), static_cast<uint32_t>(swapped ? kGreen : kRed));
      EXPECT_EQ(g->shrinkFromStart.Value(), grow >= 2 ? 1 : 0);
      EXPECT_EQ(g->path.GetPointCount(), 1);
      EXPECT_FLOAT_EQ(g->headAcross.Value(), 2.0f);
      EXPECT_EQ(g->width.Value(), 10u);
    }
  }
}

// Hostile counts end the stream instead of reading on.
TEST(LineArchiveTest, HugePointCountsEndTheStream) {
  RegisterAllClasses();
  for (const wchar_t* tag : {L"QXI_ParticlePath", L"QXI_ShootingLine", L"QXI_SigleObjectPath"}) {
    ArchiveWriter w;
    if (std::wstring(tag) == L"QXI_SigleObjectPath") {
      w.Block(tag, 1).UInt(1).Long(0).Block(L"QXI_ParticlePathCtrl", 1).UInt(0xFFFFFFF0u);
    } else {
      w.Block(tag, 1).UInt(0xFFFFFFF0u);
    }
    TestArchive a(w.bytes(), SourceMode::Memory);
    IOF_Virtual_Reader::ReadByClassName(a.archive());
    EXPECT_TRUE(a.archive()->Ended()) << std::wstring(tag).size();
  }
}

}  // namespace
