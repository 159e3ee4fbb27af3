#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/all_classes.h"
#include "core/registry/registry.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/single/single_particle.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"
#include "system_fixtures.h"

namespace {

using system_fixtures::BlockValues;

constexpr int32_t kGreen = 0x0000FF00;
constexpr int32_t kRed = 0x000000FF;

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
    std::unique_ptr<DS_IOF_Item> back = system_fixtures::ReadBeforeSentinel(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(*item));
    EXPECT_EQ(SavedBytes(*back), saved) << typeid(*item).name();
  }
}

// The ribbon's block as the line systems store it (block version, name, block), green.
void WriteRibbonBlock(ArchiveWriter& w) {
  BlockValues green;
  green.firstColour = kGreen;
  w.Long(11).WString(L"ribbon");
  system_fixtures::WriteBlock(w, 11, green);
}

// The controller's base part with speed 100 and a red block.
void WriteRedBase(ArchiveWriter& w) {
  BlockValues red;
  red.firstColour = kRed;
  system_fixtures::WriteControllerPart(w, 11, 100, red);
}

// The static line and line blocks under a growing or sliding line, line block of
// `lineVersion`: the ribbon's block is stored green, the base block red. Old line blocks
// carry one extra int before the base part.
void WriteStaticLinePart(ArchiveWriter& w, int lineVersion) {
  w.Block(L"QXI_StaticLineCtrl", 1).UInt(10);
  w.UInt(11).UInt(12).UInt(13).UInt(14);  // widthTaper
  w.UInt(21).UInt(22).UInt(23).UInt(24);  // opacityTaper
  w.Block(L"QXI_LineCtrl", lineVersion);
  system_fixtures::WriteSplinePath(w, {{5, 6, 0}});
  w.Long(1);  // showHead
  WriteRibbonBlock(w);
  w.Float(2).Float(3);  // headAcross, headAlong
  if (lineVersion <= 1) w.Int(77);
  WriteRedBase(w);
}

void ExpectTaper(const FourPercentParams& taper, uint32_t first) {
  EXPECT_EQ(taper.startFraction.Value(), first);
  EXPECT_EQ(taper.endFraction.Value(), first + 1);
  EXPECT_EQ(taper.startScale.Value(), first + 2);
  EXPECT_EQ(taper.endScale.Value(), first + 3);
}

// The ribbon block and the base block after reading: old line blocks kept the ribbon's
// style in the base block, so the reader swaps them and the green block stored with the
// line styles the head.
void ExpectLineBlocks(const ParticleSystemParams& ribbon, const ParticleSystemParams& head, bool swapped) {
  EXPECT_EQ(ribbon.FirstColour(), static_cast<uint32_t>(swapped ? kRed : kGreen));
  EXPECT_EQ(head.FirstColour(), static_cast<uint32_t>(swapped ? kGreen : kRed));
}

// A class that stores its own block in front of the static line part.
struct StaticLineCase {
  std::string name;
  std::function<void(ArchiveWriter&)> writeOwn;
  std::function<void(const QXI_StaticLineCtrl&)> expectOwn;
};

StaticLineCase Growing(int version) {
  return {"growing " + std::to_string(version),
          [version](ArchiveWriter& w) {
            w.Block(L"QXI_GrovingLine", version);
            w.UInt(31).UInt(32).UInt(33).UInt(34);  // growthWidthTaper
            w.UInt(41).UInt(42).UInt(43).UInt(44);  // growthOpacityTaper
            if (version >= 2) w.Long(1);            // shrinkFromStart
          },
          [version](const QXI_StaticLineCtrl& line) {
            auto* g = dynamic_cast<const QXI_GrovingLine*>(&line);
            ASSERT_NE(g, nullptr);
            ExpectTaper(g->growthWidthTaper, 31);
            ExpectTaper(g->growthOpacityTaper, 41);
            EXPECT_EQ(g->shrinkFromStart.Value(), version >= 2 ? 1 : 0);
          }};
}

StaticLineCase Sliding() {
  return {"sliding", [](ArchiveWriter& w) { w.Block(L"QXI_SlidingLine", 1).UInt(40).Long(1); },
          [](const QXI_StaticLineCtrl& line) {
            auto* s = dynamic_cast<const QXI_SlidingLine*>(&line);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->slideLength.Value(), 40u);
            EXPECT_EQ(s->slideMode.Value(), 1);
          }};
}

TEST(LineArchiveTest, StaticLinesReadOverEveryLineBlockVersion) {
  RegisterAllClasses();
  for (const StaticLineCase& c : {Growing(0), Growing(1), Growing(2), Sliding()}) {
    for (int line = 0; line <= 2; ++line) {
      SCOPED_TRACE(testing::Message() << c.name << ", line block " << line);
      ArchiveWriter w;
      c.writeOwn(w);
      WriteStaticLinePart(w, line);
      std::unique_ptr<DS_IOF_Item> item = system_fixtures::ReadBeforeSentinel(w.bytes());
      auto* l = dynamic_cast<QXI_StaticLineCtrl*>(item.get());
      ASSERT_NE(l, nullptr);
      c.expectOwn(*l);
      EXPECT_EQ(l->width.Value(), 10u);
      ExpectTaper(l->widthTaper, 11);
      ExpectTaper(l->opacityTaper, 21);
      ASSERT_EQ(l->path.GetPointCount(), 1);
      EXPECT_EQ(l->path.GetPoint(0)->Value(), D3DXVECTOR3(5, 6, 0));
      EXPECT_EQ(l->showHead.Value(), 1);
      EXPECT_FLOAT_EQ(l->headAcross.Value(), 2.0f);
      EXPECT_FLOAT_EQ(l->headAlong.Value(), 3.0f);
      EXPECT_EQ(l->speed.Value(), 100u);
      ExpectLineBlocks(l->lineParams, l->params, line <= 1);
    }
  }
}

// Shooting blocks have no extra int, but versions 0 and 1 swap their blocks too; tears
// store their own block in front.
TEST(LineArchiveTest, ShootingLinesAndTearsReadEveryVersion) {
  RegisterAllClasses();
  for (bool tears : {false, true}) {
    for (int version = 0; version <= 2; ++version) {
      SCOPED_TRACE(testing::Message() << (tears ? "tears" : "shooting") << " over version " << version);
      ArchiveWriter w;
      if (tears) w.Block(L"QXI_Tears", 1);
      w.Block(L"QXI_ShootingLine", version);
      system_fixtures::WriteSplinePath(w, {{10, 20, 0}, {110, 25, 0}});
      WriteRibbonBlock(w);
      w.Float(0.25f).Float(2.75f);            // the counter's bounds
      w.UInt(50).UInt(4).UInt(30).UInt(9);    // speed, waveAmplitude, tailLength, width
      w.UInt(11).UInt(12).UInt(13).UInt(14);  // widthTaper
      w.UInt(60).Long(1);                     // waveFrequency, showHeads
      w.Float(2.25f).Float(2.5f);             // spareA, spareB
      WriteRedBase(w);
      std::unique_ptr<DS_IOF_Item> item = system_fixtures::ReadBeforeSentinel(w.bytes());
      auto* s = dynamic_cast<QXI_ShootingLine*>(item.get());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(dynamic_cast<QXI_Tears*>(s) != nullptr, tears);
      EXPECT_EQ(s->path.GetPointCount(), 2);
      EXPECT_FLOAT_EQ(s->counter.minInterval.Value(), 0.25f);
      EXPECT_FLOAT_EQ(s->counter.maxInterval.Value(), 2.75f);
      EXPECT_EQ(s->speed.Value(), 50u);
      EXPECT_EQ(s->waveAmplitude.Value(), 4u);
      EXPECT_EQ(s->tailLength.Value(), 30u);
      EXPECT_EQ(s->width.Value(), 9u);
      ExpectTaper(s->widthTaper, 11);
      EXPECT_EQ(s->waveFrequency.Value(), 60u);
      EXPECT_EQ(s->showHeads.Value(), 1);
      EXPECT_FLOAT_EQ(s->spareA.Value(), 2.25f);
      EXPECT_FLOAT_EQ(s->spareB.Value(), 2.5f);
      EXPECT_EQ(s->QXI_ParticleSystemCtrl::speed.Value(), 100u);
      ExpectLineBlocks(s->lineParams, s->params, version <= 1);
    }
  }
}

// The waving line's own fields, then the straight line's two end points, then the base.
TEST(LineArchiveTest, WavingLineReadsOverTheStraightLine) {
  RegisterAllClasses();
  ArchiveWriter w;
  w.Block(L"QXI_WavingLine", 1).UInt(9);
  w.UInt(11).UInt(12).UInt(13).UInt(14);  // widthTaper
  WriteRibbonBlock(w);
  w.UInt(7).UInt(30).Long(1);  // amplitude, swing, showHead
  w.Float(2).Float(3);         // headAcross, headAlong
  w.Block(L"DS_StraightLine", 1).Float(1).Float(2).Float(3).Float(100).Float(5).Float(6);
  WriteRedBase(w);
  std::unique_ptr<DS_IOF_Item> item = system_fixtures::ReadBeforeSentinel(w.bytes());
  auto* l = dynamic_cast<QXI_WavingLine*>(item.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->width.Value(), 9u);
  ExpectTaper(l->widthTaper, 11);
  EXPECT_EQ(l->lineParams.shapeName.Value(), L"ribbon");
  EXPECT_EQ(l->amplitude.Value(), 7u);
  EXPECT_EQ(l->swing.Value(), 30u);
  EXPECT_EQ(l->showHead.Value(), 1);
  EXPECT_FLOAT_EQ(l->headAcross.Value(), 2.0f);
  EXPECT_FLOAT_EQ(l->headAlong.Value(), 3.0f);
  EXPECT_EQ(l->start.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(l->end.Value(), D3DXVECTOR3(100, 5, 6));
  EXPECT_EQ(l->speed.Value(), 100u);
  ExpectLineBlocks(l->lineParams, l->params, false);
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
