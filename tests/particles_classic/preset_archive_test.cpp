/*
 * Reads hand-written stored blocks of each preset particle system through the class-name reader
 * and checks the values they convert to, then saves every preset and reads it back. Each case
 * writes one layout and a sentinel, reads one item and then the sentinel, so a reader that stops
 * short or runs on fails. Old layouts turn gravity pairs, phase durations and inline fields into
 * the current parameters; the base part used is too old to store envelopes or flags, so those
 * conversions stay visible. The save tests also read every third-byte cut, check constructor
 * scales after reading and cloning, and check that counted lists read within bounds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "core/params/param_vectors.h"
#include "core/registry/registry.h"
#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/field_ptcl_sys.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/ray_of_light.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"
#include "system_fixtures.h"

namespace {

using system_fixtures::WriteControllerPart;
using system_fixtures::WriteSceneObjectPart;

// Written after each stored item; reading it back unchanged shows the item took exactly its own
// bytes.
constexpr int32_t kSentinel = 0x5E17;

// Writes a quad's twelve corner floats as first, first + 1 and so on, so corner k holds first + 3k
// to first + 3k + 2; from 0, corner 3 is (9, 10, 11).
void Quad(ArchiveWriter& w, float first) {
  for (int i = 0; i < 12; ++i) w.Float(first + static_cast<float>(i));
}

// The burst's own fields of version v: centre (1, 2, 3), count 10, speed 25, range 200,
// not tilted, direction 90, spread 30; gravity 4 pointing up before 4; a disc of radius 50
// from 2.
void BurstFields(ArchiveWriter& w, int v) {
  w.Float(1).Float(2).Float(3).UInt(10).UInt(25).UInt(200).Long(0).UInt(90).UInt(30);
  // Version 3 gets both optional groups, version 4 only the disc and version 1 only the gravity
  // pair; the burst cases rely on these three mixes.
  if (v < 4) w.UInt(4).Long(1);
  if (v >= 2) w.Long(1).UInt(50);
}

// A base part whose block is too old to store envelopes or flags, so converted values show.
void OldBase(ArchiveWriter& w) { WriteControllerPart(w, 1, 100); }

// A burst block of version v and then the old base part, the tail that the fountain-based cases
// also write.
void BurstBlock(ArchiveWriter& w, int v) {
  w.Block(L"QXI_BurstPtclSys", v);
  BurstFields(w, v);
  OldBase(w);
}

// Splash layout 2: quad, centre, sector fields and count 12, then 150, 30, 20 and 40, which the
// splash 2 case reads back as lifetime 1.5, direction 30, spread 20 and speed 40.
void SplashV2(ArchiveWriter& w) {
  w.Block(L"QXI_SplashPtclSys", 2);
  Quad(w, 0);
  w.Float(5).Float(6).Float(0).UInt(70).UInt(45).UInt(90).Long(1).UInt(12);
  w.UInt(150).UInt(30).UInt(20).UInt(40);
  OldBase(w);
}

// The first splash layout's phase record: a size variation of 40, then durations a, b, c.
void Phases(ArchiveWriter& w, uint32_t a, uint32_t b, uint32_t c, int32_t fadeFirst) {
  // Size variation 40 reads as 0.4; durations 50, 100 and 50 total 200, giving lifetime 2.0 and
  // envelope fractions 50/200 = 25 and 150/200 = 75.
  w.UInt(40).Long(7).UInt(a).UInt(b).UInt(c).Long(fadeFirst);
}

// An image or effect key: its name, then a 64-bit id.
void Key(ArchiveWriter& w, const std::wstring& name, int64_t id) { w.WString(name).Int64(id); }

// A version-1 tracer: no block of its own.
void OldTracer(ArchiveWriter& w) { w.Long(1).UInt(40).UInt(150).UInt(33).UInt(50).UInt(75).Long(99); }

// Count 6, then 25, 45 and 50; on the scales checked below, 45 and 50 read as turn rate 0.1 + 2 ×
// 0.45 = 1.0 and turn time 0.02 + 2 × 0.5 = 1.02.
void BrownBlock(ArchiveWriter& w, bool twoImages) {
  w.Block(L"QXI_BrownAnimation", 1).UInt(6).UInt(25).UInt(45).UInt(50);
  Quad(w, 0);
  if (!twoImages) return OldBase(w);
  // The first layout's block held the trail's picture first, the wanderers' second.
  w.Block(L"QXI_ParticleSystemCtrl", 5).Long(1).WString(L"Sphere");
  // Two image keys; the firefly 1 case expects the first on the trail and the second on the
  // wanderers.
  w.Int(2);
  Key(w, L"trail.dds", 1);
  Key(w, L"fly.dds", 2);
  Key(w, L"particle.fxo", 9);
  // The colour 0x00123456 and transparency 10 in this run are checked on the trail's parameters.
  w.UInt(100).Long(1).Long(1).Long(0).UInt(24).Int(0x00123456).UInt(10);
  w.UInt(100);
  WriteSceneObjectPart(w, L"flies");
}

// One stored layout: a label for the trace, a writer of its bytes and a check of the item read.
struct Case {
  const char* what;
  std::function<void(ArchiveWriter&)> write;
  std::function<void(DS_IOF_Item&)> check;
};

// Throws on a wrong class so a check stops at once; the loop turns the throw into a failure.
template <class T>
T& As(DS_IOF_Item& item) {
  T* t = dynamic_cast<T*>(&item);
  if (!t) throw std::runtime_error("wrong class");
  return *t;
}

// The stored pair gravity 4, direction 1 must read as gravity 4, direction 2 with the gravity flag
// set.
void ExpectOldGravity(const ParticleSystemParams& p) {
  EXPECT_EQ(p.gravity.Value(), 4u);
  EXPECT_EQ(p.gravityDirection.Value(), 2);
  EXPECT_EQ(p.flags & ParticleSystemParams::kGravity, ParticleSystemParams::kGravity);
}

// The envelopes of the old layouts, or the block's own defaults.
void ExpectOldEnvelopes(const ParticleSystemParams& p, bool set) {
  // When set, the converted fractions are size 0 to 100 and opacity 10 to 60; otherwise each holds
  // what a default-built ParticleSystemParams holds.
  const ParticleSystemParams defaults;
  EXPECT_EQ(p.sizeEnvelope.startFraction.Value(), set ? 0u : defaults.sizeEnvelope.startFraction.Value());
  EXPECT_EQ(p.sizeEnvelope.endFraction.Value(), set ? 100u : defaults.sizeEnvelope.endFraction.Value());
  EXPECT_EQ(p.opacityEnvelope.startFraction.Value(),
            set ? 10u : defaults.opacityEnvelope.startFraction.Value());
  EXPECT_EQ(p.opacityEnvelope.endFraction.Value(), set ? 60u : defaults.opacityEnvelope.endFraction.Value());
}

class PresetArchiveTest : public BothModesTest {
 protected:
  // Registers the classes once for the suite, before ReadByClassName looks up any name.
  static void SetUpTestSuite() { RegisterAllClasses(); }
};

TEST_P(PresetArchiveTest, StoredBlocksReadToTheirEnd) {
  const Case cases[] = {
      {"burst 4", [](ArchiveWriter& w) { BurstBlock(w, 4); },
       [](DS_IOF_Item& item) {
         auto& b = As<QXI_BurstPtclSys>(item);
         EXPECT_EQ(b.emitter.point.Value(), D3DXVECTOR3(1, 2, 3));
         EXPECT_EQ(b.count.Value(), 10u);
         // Stored speed 25 reads back scaled to 100.
         EXPECT_FLOAT_EQ(b.speed.ScaledValue(), 100);
         EXPECT_EQ(b.range.Value(), 200u);
         // Direction 90 gives a unit vector along +y.
         EXPECT_NEAR(b.direction.UnitX().y, 1, 1e-6);
         EXPECT_EQ(b.sourceShape.Value(), 1);
         EXPECT_EQ(b.radius.Value(), 50u);
         // Version 4 stores no gravity pair, so the flag stays clear.
         EXPECT_EQ(b.params.flags & ParticleSystemParams::kGravity, 0u);
         ExpectOldEnvelopes(b.params, false);
       }},
      {"burst 3: the gravity pair, no envelopes", [](ArchiveWriter& w) { BurstBlock(w, 3); },
       [](DS_IOF_Item& item) {
         auto& b = As<QXI_BurstPtclSys>(item);
         ExpectOldGravity(b.params);
         ExpectOldEnvelopes(b.params, false);
         EXPECT_EQ(b.radius.Value(), 50u);
       }},
      {"burst 1: the gravity pair and envelopes, a point source", [](ArchiveWriter& w) { BurstBlock(w, 1); },
       [](DS_IOF_Item& item) {
         auto& b = As<QXI_BurstPtclSys>(item);
         ExpectOldGravity(b.params);
         ExpectOldEnvelopes(b.params, true);
         EXPECT_EQ(b.sourceShape.Value(), 0);
         // Version 1 stores no shape or radius, so both stay 0, a point source.
         EXPECT_EQ(b.radius.Value(), 0u);
       }},
      {"fountain 1: the burst inline",
       [](ArchiveWriter& w) {
         // Fountain version 1 holds the burst fields inline with no burst block; version 2 below
         // wraps a full version-4 burst block.
         w.Block(L"QXI_FontainPtclSys", 1).UInt(50);
         w.Float(1).Float(2).Float(3).UInt(10).UInt(25).UInt(200).Long(0).UInt(90).UInt(30).UInt(4).Long(1);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<QXI_FontainPtclSys>(item);
         EXPECT_FLOAT_EQ(f.counter.rate.ScaledValue(), 10);
         EXPECT_EQ(f.range.Value(), 200u);
         ExpectOldGravity(f.params);
         ExpectOldEnvelopes(f.params, true);
       }},
      {"fountain 2",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_FontainPtclSys", 2).UInt(50);
         BurstBlock(w, 4);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<QXI_FontainPtclSys>(item);
         EXPECT_FLOAT_EQ(f.counter.rate.ScaledValue(), 10);
         EXPECT_EQ(f.radius.Value(), 50u);
       }},
      {"water jet 0",
       [](ArchiveWriter& w) {
         // The water jet's version-0 block holds nothing and goes straight on to the fountain.
         w.Block(L"DS_WaterJet", 0).Block(L"QXI_FontainPtclSys", 2).UInt(50);
         BurstBlock(w, 4);
       },
       [](DS_IOF_Item& item) { EXPECT_EQ(As<DS_WaterJet>(item).count.Value(), 10u); }},
      {"fire",
       [](ArchiveWriter& w) {
         // Preset mode -2 and three values come first; presetValue3 takes the last, 5.
         w.Block(L"DS_PtclFire", 1).Long(-2).UInt(3).UInt(4).UInt(5).Block(L"QXI_FontainPtclSys", 2).UInt(50);
         BurstBlock(w, 4);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<DS_PtclFire>(item);
         EXPECT_EQ(f.presetMode.Value(), -2);
         EXPECT_EQ(f.presetValue3.Value(), 5u);
       }},
      {"smoke",
       [](ArchiveWriter& w) {
         // Wind 60 on the smoke's -500 to 500 scale gives -500 + 10 × 60 = 100.
         w.Block(L"DS_PtclSmoke", 1).UInt(8).UInt(60).Block(L"QXI_FontainPtclSys", 2).UInt(50);
         BurstBlock(w, 4);
       },
       [](DS_IOF_Item& item) { EXPECT_FLOAT_EQ(As<DS_PtclSmoke>(item).wind.ScaledValue(), 100); }},
      {"splash 1: 50, 100, 50",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_SplashPtclSys", 1);
         Quad(w, 0);
         w.Float(5).Float(6).Float(0).UInt(70).UInt(45).UInt(90).Long(1).UInt(12);
         Phases(w, 50, 100, 50, 0);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SplashPtclSys>(item);
         EXPECT_FLOAT_EQ(s.lifetime.ScaledValue(), 2.0f);
         EXPECT_EQ(s.params.sizeEnvelope.startFraction.Value(), 0u);
         EXPECT_EQ(s.params.sizeEnvelope.endFraction.Value(), 100u);
         EXPECT_EQ(s.params.opacityEnvelope.startFraction.Value(), 25u);
         EXPECT_EQ(s.params.opacityEnvelope.endFraction.Value(), 75u);
         EXPECT_FLOAT_EQ(s.params.sizeVariation.ScaledValue(), 0.4f);
         EXPECT_EQ(s.emitDirection.spread.Value(), 360u);
         EXPECT_EQ(s.speed.Value(), 0u);
         EXPECT_EQ(s.count.Value(), 12u);
         EXPECT_EQ(s.sectorEmitter.radius.Value(), 70u);
       }},
      {"splash 1, fading first: the groups swap",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_SplashPtclSys", 1);
         Quad(w, 0);
         w.Float(5).Float(6).Float(0).UInt(70).UInt(45).UInt(90).Long(1).UInt(12);
         // With fadeFirst set, the 25 to 75 window moves to the size envelope and opacity spans 0
         // to 100.
         Phases(w, 50, 100, 50, 1);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SplashPtclSys>(item);
         EXPECT_EQ(s.params.sizeEnvelope.startFraction.Value(), 25u);
         EXPECT_EQ(s.params.sizeEnvelope.endFraction.Value(), 75u);
         EXPECT_EQ(s.params.opacityEnvelope.startFraction.Value(), 0u);
         EXPECT_EQ(s.params.opacityEnvelope.endFraction.Value(), 100u);
       }},
      {"splash 1 without durations keeps the percentages",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_SplashPtclSys", 1);
         Quad(w, 0);
         w.Float(5).Float(6).Float(0).UInt(70).UInt(45).UInt(90).Long(1).UInt(12);
         // All durations 0 give a total of 0, so lifetime reads 0 and the opacity envelope keeps
         // its defaults.
         Phases(w, 0, 0, 0, 0);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SplashPtclSys>(item);
         EXPECT_FLOAT_EQ(s.lifetime.ScaledValue(), 0);
         const ParticleSystemParams defaults;
         EXPECT_EQ(s.params.opacityEnvelope.startFraction.Value(),
                   defaults.opacityEnvelope.startFraction.Value());
         EXPECT_EQ(s.params.opacityEnvelope.endFraction.Value(),
                   defaults.opacityEnvelope.endFraction.Value());
         EXPECT_EQ(s.emitDirection.spread.Value(), 360u);
       }},
      {"splash 1 with durations near 2^32 does not wrap",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_SplashPtclSys", 1);
         Quad(w, 0);
         w.Float(5).Float(6).Float(0).UInt(70).UInt(45).UInt(90).Long(1).UInt(12);
         // Three 0xFFFFFFFF durations overflow 32 bits in sum; the test expects lifetime held at
         // 0xFFFFFFFF and the thirds 33 and 66, not values from a wrapped total.
         Phases(w, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SplashPtclSys>(item);
         EXPECT_EQ(s.lifetime.Value(), 0xFFFFFFFFu);
         EXPECT_EQ(s.params.opacityEnvelope.startFraction.Value(), 33u);
         EXPECT_EQ(s.params.opacityEnvelope.endFraction.Value(), 66u);
       }},
      {"splash 2", [](ArchiveWriter& w) { SplashV2(w); },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SplashPtclSys>(item);
         EXPECT_FLOAT_EQ(s.lifetime.ScaledValue(), 1.5f);
         EXPECT_EQ(s.emitDirection.Value(), 30u);
         EXPECT_EQ(s.emitDirection.spread.Value(), 20u);
         EXPECT_FLOAT_EQ(s.speed.ScaledValue(), 40);
         EXPECT_EQ(s.rectEmitter.quad.corners[3].Value(), D3DXVECTOR3(9, 10, 11));
         EXPECT_EQ(s.useSector.Value(), 1);
       }},
      {"spray 1: the rectangle and the phases",
       [](ArchiveWriter& w) {
         // The spray's own 25 reads as rate 5; its quad starts at 100, then the first-layout
         // phases follow.
         w.Block(L"QXI_SprayPtclSys", 1).UInt(25);
         Quad(w, 100);
         Phases(w, 50, 100, 50, 0);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<QXI_SprayPtclSys>(item);
         EXPECT_FLOAT_EQ(s.counter.rate.ScaledValue(), 5);
         EXPECT_EQ(s.rectEmitter.quad.corners[0].Value(), D3DXVECTOR3(100, 101, 102));
         EXPECT_FLOAT_EQ(s.lifetime.ScaledValue(), 2.0f);
         EXPECT_EQ(s.params.opacityEnvelope.endFraction.Value(), 75u);
         EXPECT_EQ(s.count.Value(), 0u);
         EXPECT_EQ(s.sectorEmitter.radius.Value(), 0u);
       }},
      {"shimmer: straight on to the spray",
       [](ArchiveWriter& w) {
         // The shimmer block goes on to a version-2 spray, which goes on to a full splash block.
         w.Block(L"DS_Shimmer", 1).Block(L"QXI_SprayPtclSys", 2).UInt(25);
         SplashV2(w);
       },
       [](DS_IOF_Item& item) { EXPECT_EQ(As<DS_Shimmer>(item).count.Value(), 12u); }},
      {"fog",
       [](ArchiveWriter& w) {
         w.Block(L"DS_PtclFog", 1).UInt(3).Block(L"QXI_SprayPtclSys", 2).UInt(250);
         SplashV2(w);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<DS_PtclFog>(item);
         EXPECT_EQ(f.presetValue.Value(), 3u);
         // Fog's 250 reads as rate 2.5 and the splash speed 40 as 0.4, on the fog's 100-to-1 scale
         // checked below.
         EXPECT_FLOAT_EQ(f.counter.rate.ScaledValue(), 2.5f);
         EXPECT_FLOAT_EQ(f.speed.ScaledValue(), 0.4f);
       }},
      {"bokeh",
       [](ArchiveWriter& w) {
         w.Block(L"DS_BokehLights", 1).Long(-4).Block(L"QXI_SprayPtclSys", 2).UInt(25);
         SplashV2(w);
       },
       [](DS_IOF_Item& item) { EXPECT_EQ(As<DS_BokehLights>(item).presetValue.Value(), -4); }},
      {"stream: the second speed pair wins",
       [](ArchiveWriter& w) {
         w.Block(L"DS_StreamPtclSys", 1).UInt(50);
         Quad(w, 0);
         // Lifetime 300, then speed pairs 10, 20 and 30, 40, then 500; the second pair's 30 reads
         // as speed 60 on the stream's 0-to-200 scale.
         w.UInt(300).UInt(10).UInt(20).UInt(30).UInt(40).UInt(500);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<DS_StreamPtclSys>(item);
         EXPECT_FLOAT_EQ(s.lifetime.ScaledValue(), 3);
         EXPECT_FLOAT_EQ(s.speed.ScaledValue(), 60);
         EXPECT_FLOAT_EQ(s.speed.percent.ScaledValue(), 0.6f);
         EXPECT_FLOAT_EQ(s.scatter.ScaledValue(), 1);
       }},
      {"second smoke",
       [](ArchiveWriter& w) {
         w.Block(L"DS_PtclSmoke2", 1).UInt(1).UInt(2).Long(3).Block(L"DS_StreamPtclSys", 1).UInt(50);
         Quad(w, 0);
         // Both speed pairs are 10, 20, so speed is 2 × 10 = 20 whichever pair is used.
         w.UInt(300).UInt(10).UInt(20).UInt(10).UInt(20).UInt(500);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& s = As<DS_PtclSmoke2>(item);
         EXPECT_EQ(s.presetMode.Value(), 3);
         EXPECT_FLOAT_EQ(s.speed.ScaledValue(), 20);
       }},
      {"vortex",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_VortexPtclSys", 1).UInt(50).Float(10).Float(20).Float(0);
         // Radial speed 30 and arm turn 15 read as 60 and 30 on the vortex's 0-to-200 scales; 400
         // is the radius limit.
         w.UInt(30).UInt(50).Long(1).UInt(45).UInt(10).UInt(3).UInt(15).Long(1).UInt(400);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& v = As<QXI_VortexPtclSys>(item);
         EXPECT_EQ(v.emitter.point.Value(), D3DXVECTOR3(10, 20, 0));
         EXPECT_FLOAT_EQ(v.radialSpeed.ScaledValue(), 60);
         EXPECT_FLOAT_EQ(v.swirl.ScaledValue(), 0.5f);
         EXPECT_EQ(v.arms.Value(), 3u);
         EXPECT_FLOAT_EQ(v.armTurn.ScaledValue(), 30);
         EXPECT_EQ(v.radiusLimit.Value(), 400u);
       }},
      {"rain on glass",
       [](ArchiveWriter& w) {
         w.Block(L"DS_RainOnGlass", 1).UInt(50);
         Quad(w, 0);
         w.UInt(80).UInt(270);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& r = As<DS_RainOnGlass>(item);
         EXPECT_FLOAT_EQ(r.gravity.ScaledValue(), 80);
         // Direction 270 gives a unit vector along -y.
         EXPECT_NEAR(r.direction.UnitX().y, -1, 1e-6);
       }},
      {"ray of light",
       [](ArchiveWriter& w) {
         w.Block(L"DS_RayOfLight", 1);
         Quad(w, 0);
         // A stored 40 on the 0-to-10 life scale gives 4, and a stored 20 on the 1-to-6 widening
         // scale gives 1 + 5 × 0.2 = 2.
         w.UInt(7).UInt(40).UInt(10).UInt(12).UInt(20).UInt(500).UInt(30).UInt(20).UInt(10).UInt(15).UInt(40);
         w.Long(2);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& r = As<DS_RayOfLight>(item);
         EXPECT_EQ(r.count.Value(), 7u);
         EXPECT_FLOAT_EQ(r.life.ScaledValue(), 4);
         EXPECT_FLOAT_EQ(r.width.ScaledValue(), 12);
         EXPECT_FLOAT_EQ(r.drift.ScaledValue(), 0.1f);
         EXPECT_FLOAT_EQ(r.widening.ScaledValue(), 2);
         EXPECT_FLOAT_EQ(r.edgeFade.ScaledValue(), 0.2f);
         EXPECT_EQ(r.presetMode.Value(), 2);
       }},
      {"field",
       [](ArchiveWriter& w) {
         // Lifetime 150 and fill 50 read as 1.5 and 0.5, then a count of 2 and two x, y, z points,
         // both of which start free.
         w.Block(L"QXI_FieldPtclSys", 1).UInt(150).UInt(50).Int(2);
         w.Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
         w.UInt(90).UInt(10).UInt(30);
         OldBase(w);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<QXI_FieldPtclSys>(item);
         EXPECT_FLOAT_EQ(f.lifetime.ScaledValue(), 1.5f);
         EXPECT_FLOAT_EQ(f.fill.ScaledValue(), 0.5f);
         ASSERT_EQ(f.points.slots.size(), 2u);
         EXPECT_FLOAT_EQ(f.points.slots[1].z, 6);
         EXPECT_EQ(f.points.freeSlots.size(), 2u);
         EXPECT_EQ(f.direction.spread.Value(), 10u);
       }},
      {"wanderers", [](ArchiveWriter& w) { BrownBlock(w, false); },
       [](DS_IOF_Item& item) {
         auto& b = As<QXI_BrownAnimation>(item);
         EXPECT_EQ(b.count.Value(), 6u);
         EXPECT_FLOAT_EQ(b.stepScale.ScaledValue(), 1);
         EXPECT_FLOAT_EQ(b.turnRate.ScaledValue(), 1);
         EXPECT_FLOAT_EQ(b.turnTime.ScaledValue(), 1.02f);
       }},
      {"firefly 2: the trail keeps its own block",
       [](ArchiveWriter& w) {
         // Version 2 writes the trail's shape and its own parameter block before the wanderers'
         // block.
         w.Block(L"QXI_Firefly", 2).Long(4).Long(1).WString(L"Bubble");
         system_fixtures::WriteBlock(w, 1);
         w.UInt(40).UInt(150).UInt(50).UInt(75);
         BrownBlock(w, false);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<QXI_Firefly>(item);
         EXPECT_EQ(f.tracer.params.shapeName.Value(), L"Bubble");
         EXPECT_EQ(f.tracer.params.images.Value().imageLinks.size(), 1u);
         EXPECT_EQ(f.params.images.Value().imageLinks.size(), 1u);
         EXPECT_EQ(f.count.Value(), 6u);
       }},
      {"firefly 1: the trail takes the first picture, colours and effect",
       [](ArchiveWriter& w) {
         w.Block(L"QXI_Firefly", 1);
         OldTracer(w);
         BrownBlock(w, true);
       },
       [](DS_IOF_Item& item) {
         auto& f = As<QXI_Firefly>(item);
         const std::vector<DS_ImageFileLink>& trail = f.tracer.params.images.Value().imageLinks;
         const std::vector<DS_ImageFileLink>& own = f.params.images.Value().imageLinks;
         ASSERT_EQ(trail.size(), 1u);
         ASSERT_EQ(own.size(), 1u);
         EXPECT_EQ(trail[0].Value().name, L"trail.dds");
         EXPECT_EQ(own[0].Value().name, L"fly.dds");
         EXPECT_EQ(f.tracer.params.colours.colours.Value().at(0), 0x00123456u);
         EXPECT_EQ(f.tracer.params.colours.transparency.Value(), 10u);
         EXPECT_EQ(f.tracer.params.effect.Value().name, L"particle.fxo");
         EXPECT_EQ(f.tracer.params.effect.Value().id, 9);
         EXPECT_EQ(f.tracer.params.size.Value(), 33u);
       }},
  };
  // Each case is written, followed by the sentinel, and read through an archive from Open in the
  // mode this instantiation picks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveWriter w;
    c.write(w);
    w.Int(kSentinel);
    TestArchive& a = Open(w);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    ASSERT_NE(item, nullptr);
    int sentinel = 0;
    // The sentinel must be the very next value and the stream must not have ended.
    a.archive()->ReadInt(sentinel);
    EXPECT_FALSE(a.archive()->Ended());
    EXPECT_EQ(sentinel, kSentinel);
    // As throws on another class; catching it records a failure and lets later cases still run.
    try {
      c.check(*item);
    } catch (const std::exception&) {
      ADD_FAILURE() << "read as another class";
    }
  }
}

INSTANTIATE_BOTH_MODES(PresetArchiveTest);

// ---- Save then Load, cuts, clones -------------------------------------------------------------

std::vector<std::function<QXI_ParticleSystemCtrl*()>> AllPresets() {
  // A fresh instance of each preset class, owned by the caller.
  return {
      [] { return new QXI_FieldPtclSys; },   [] { return new QXI_BrownAnimation; },
      [] { return new QXI_Firefly; },        [] { return new QXI_BurstPtclSys; },
      [] { return new QXI_FontainPtclSys; }, [] { return new DS_PtclFire; },
      [] { return new DS_PtclSmoke; },       [] { return new DS_PtclFireStream; },
      [] { return new DS_WaterJet; },        [] { return new DS_LightBeams; },
      [] { return new QXI_SplashPtclSys; },  [] { return new QXI_SprayPtclSys; },
      [] { return new DS_PtclFog; },         [] { return new DS_PtclSmoke3; },
      [] { return new DS_BokehLights; },     [] { return new DS_Shimmer; },
      [] { return new DS_StreamPtclSys; },   [] { return new DS_PtclSmoke2; },
      [] { return new QXI_VortexPtclSys; },  [] { return new DS_RainOnGlass; },
      [] { return new DS_RayOfLight; },
  };
}

TEST(PresetSaveTest, EveryPresetRoundTripsAndCutsReadSafely) {
  RegisterAllClasses();
  for (const auto& make : AllPresets()) {
    std::unique_ptr<QXI_ParticleSystemCtrl> system(make());
    system->name = L"preset";
    system->params.size.Set(17);
    // A set name and size make the saved bytes differ from a blank object's.
    const std::vector<uint8_t> saved = SavedBytes(*system);
    SCOPED_TRACE(std::string(typeid(*system).name()));
    TestArchive a(saved, SourceMode::Memory);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(typeid(*item), typeid(*system));
    EXPECT_FALSE(a.archive()->Ended());
    // Saving the item read must give the same bytes, so each field written is also read.
    EXPECT_EQ(SavedBytes(*item), saved);
    // Every third prefix, from empty up, must read without running past its end and leave the
    // stream ended.
    for (size_t cut = 0; cut < saved.size(); cut += 3) {
      TestArchive part(std::vector<uint8_t>(saved.begin(), saved.begin() + cut), SourceMode::Memory);
      IOF_Virtual_Reader::ReadByClassName(part.archive());
      EXPECT_TRUE(part.archive()->Ended()) << cut;
    }
  }
}

// The scales and offsets the constructors set hold for a stored 0 and a stored value, in
// the object read and in its clone.
TEST(PresetSaveTest, ConstructorScalesSurviveReadingAndCloning) {
  // One scaled parameter, with its expected scaled value at stored 0 and at stored 100.
  struct Case {
    const char* what;
    std::function<QXI_ParticleSystemCtrl*()> make;
    std::function<UINTSclaleTo<float>&(QXI_ParticleSystemCtrl&)> param;
    float atZero;
    float atHundred;
  };
  const Case cases[] = {
      {"fog rate", [] { return new DS_PtclFog; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<DS_PtclFog&>(s).counter.rate;
       },
       0, 1},
      {"fog speed", [] { return new DS_PtclFog; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return static_cast<DS_PtclFog&>(s).speed; }, 0,
       1},
      {"fog spin", [] { return new DS_PtclFog; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return s.params.spinSpeed; }, 0, 0.05f},
      {"smoke wind", [] { return new DS_PtclSmoke; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return static_cast<DS_PtclSmoke&>(s).wind; },
       -500, 500},
      {"stream speed", [] { return new DS_StreamPtclSys; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<DS_StreamPtclSys&>(s).speed;
       },
       0, 200},
      {"second smoke speed", [] { return new DS_PtclSmoke2; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return static_cast<DS_PtclSmoke2&>(s).speed; },
       0, 200},
      {"vortex arm turn", [] { return new QXI_VortexPtclSys; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<QXI_VortexPtclSys&>(s).armTurn;
       },
       0, 200},
      {"vortex radial speed", [] { return new QXI_VortexPtclSys; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<QXI_VortexPtclSys&>(s).radialSpeed;
       },
       0, 200},
      {"ray life", [] { return new DS_RayOfLight; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return static_cast<DS_RayOfLight&>(s).life; },
       0, 10},
      {"ray drift", [] { return new DS_RayOfLight; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& { return static_cast<DS_RayOfLight&>(s).drift; },
       0, 0.02f},
      {"ray widening", [] { return new DS_RayOfLight; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<DS_RayOfLight&>(s).widening;
       },
       1, 6},
      {"wanderers' turn rate", [] { return new QXI_BrownAnimation; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<QXI_BrownAnimation&>(s).turnRate;
       },
       0.1f, 2.1f},
      {"firefly turn time", [] { return new QXI_Firefly; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<QXI_Firefly&>(s).turnTime;
       },
       0.02f, 2.02f},
      {"wanderers' clock", [] { return new QXI_BrownAnimation; },
       [](QXI_ParticleSystemCtrl& s) -> UINTSclaleTo<float>& {
         return static_cast<QXI_BrownAnimation&>(s).timeSpeed;
       },
       0, 1},
  };
  RegisterAllClasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned int stored : {0u, 100u}) {
      std::unique_ptr<QXI_ParticleSystemCtrl> system(c.make());
      c.param(*system).Set(stored);
      TestArchive a(SavedBytes(*system), SourceMode::Memory);
      std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
      auto* read = dynamic_cast<QXI_ParticleSystemCtrl*>(item.get());
      ASSERT_NE(read, nullptr);
      // The clone comes from the item read, so the scale must survive both steps.
      std::unique_ptr<QXI_ParticleSystemCtrl> clone(read->Clone());
      const float expected = stored == 0 ? c.atZero : c.atHundred;
      // The clock of the wanderers is not stored: it keeps its 1.0.
      if (std::string(c.what) != "wanderers' clock") {
        EXPECT_FLOAT_EQ(c.param(*read).ScaledValue(), expected);
      }
      // Setting the clone again checks its scale itself, not only a copied value.
      c.param(*clone).Set(stored);
      EXPECT_FLOAT_EQ(c.param(*clone).ScaledValue(), expected);
    }
  }
}

TEST(ParamVectorsTest, CountedListsReadBounded) {
  ArchiveWriter w;
  // Three floats, then two unsigned ints, then a count of 1000 followed by a single value.
  w.Int(3).Float(1.5f).Float(2.5f).Float(3.5f).Int(2).UInt(7).UInt(9).Int(1000).UInt(1);
  TestArchive a(w.bytes(), SourceMode::Memory);
  // The read replaces this element rather than appending to it.
  std::vector<float> floats{9};
  ReadFloatVector(a.archive(), floats);
  EXPECT_EQ(floats, std::vector<float>({1.5f, 2.5f, 3.5f}));
  UIntParamVector params;
  // A prior element the read must replace.
  params.push_back(std::make_unique<MediaParamT<unsigned int>>(42));
  ReadUIntParamVector(a.archive(), params);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[1]->Value(), 9u);
  ArchiveWriter out;
  {
    DS_IOF_Archive writer(std::make_unique<WritingStream>(out));
    // Written back, the list must give the same count-then-values layout it was read from.
    WriteUIntParamVector(writer, params);
  }
  EXPECT_EQ(out.bytes(), ArchiveWriter().Int(2).UInt(7).UInt(9).bytes());
  // A count deeper than what follows ends the stream and reads nothing.
  ReadUIntParamVector(a.archive(), params);
  EXPECT_TRUE(params.empty());
  EXPECT_TRUE(a.archive()->Ended());
}

}  // namespace
