/*
 * Reads each particle effect class from archive bytes built by hand and checks that the fields
 * land in its wrapper with the right scaling, then that saving writes the same bytes back. The
 * helper writers build blocks the way the stream stores them: a wrapper's own fields first, then
 * its base blocks down to the common effect block. Read appends a sentinel int, so every case also
 * proves the reader stops exactly at its item's end. Further tests cover older block versions,
 * unknown class names, and the shared parameter readers that fill or make reference-counted
 * parameter objects. Each test runs in both archive modes through the BothModesTest fixture.
 */
#include <gtest/gtest.h>

#include <functional>

#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "node_fixtures.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/shared_readers.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/laws/kinematic_laws.h"
#include "particles_nodes/registration.h"
#include "support/test_archive.h"

namespace {

// Any value would do; it only marks the spot right after an item.
constexpr int kSentinel = 0x7E57;

// Common effect block at version 2: the name, then an empty second string. Every effect's bytes
// end with it.
std::vector<uint8_t> Base(const std::wstring& name = L"fx") {
  return ArchiveWriter().Block(L"QXI_ParticlSystem_Effect", 2).WString(name).WString(L"").bytes();
}

// Angle base block at version 1 with no fields of its own, followed by the common block.
std::vector<uint8_t> AngleBlock() {
  return ArchiveWriter().Block(L"QXI_PtclSysEffect_Angle", 1).bytes() + Base();
}

// Wave block at version 2 holding nine values. The caller picks mode, amplitude, the random-phase
// switch and phase; the rest are fixed.
std::vector<uint8_t> TimeFuncBlock(int mode, uint32_t amplitude, int randomPhase, uint32_t phase) {
  return ArchiveWriter()
             .Block(L"QXI_PtclSysEffect_TimeFunc", 2)
             .UInt(5)
             .UInt(10)
             .Int(1)
             .Int(mode)
             .UInt(40)
             .UInt(amplitude)
             .UInt(100)
             .Int(randomPhase)
             .UInt(phase)
             .bytes() +
         Base();
}

// Colour source fields with no block head: two colours, 0x0000FF and 0xFF0000, among fixed values.
std::vector<uint8_t> ColourSourceBlock() {
  return ArchiveWriter().Long(1).Long(0).Int(2).UInt(0x0000FF).UInt(0xFF0000).Long(1).Int(0).bytes();
}

// Multiplicator block holding the particle value index, followed by the common block.
std::vector<uint8_t> MultiplicatorBlock(int index) {
  return ArchiveWriter().Block(L"QXI_PtclSysEff_Multiplicator", 1).Int(index).bytes() + Base();
}

// The vector law's angle comes first, then the kinematic block with a constant graph and 60, which
// reads back as the speed base, then the bare motion-law block. The caller adds the common effect
// block after it.
std::vector<uint8_t> VectorLawBlock(uint32_t angle) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSysMLaw_Vector", 2)
      .UInt(angle)
      .UInt(0)
      .Block(L"QXI_PtclSysMLaw_Kinematic", 1)
      .Bytes(ConstGraphBlock())
      .UInt(60)
      .UInt(0)
      .Block(L"QXI_PtclSys_MotionLaw", 1)
      .bytes();
}

// A default straight-line graph saved by its own writer, so the reader meets the bytes the graph
// class really writes.
std::vector<uint8_t> LineGraphBlock() {
  QXI_VGraph_StraightLine graph;
  return SavedBytes(graph);
}

// A class head at version 1 for tag, with no fields.
std::vector<uint8_t> Head(const std::wstring& tag) { return ArchiveWriter().Block(tag, 1).bytes(); }

// Casts to the stored wrapper QXI_PtclSysEffect<T> rather than to T, so a reader that made another
// class fails the case by throwing instead of crashing.
template <class T>
T& As(QXI_IOF_Item& item) {
  auto* wrapper = dynamic_cast<QXI_PtclSysEffect<T>*>(&item);
  if (!wrapper) throw std::runtime_error("not the effect's wrapper");
  return *wrapper;
}

class EffectReadTest : public BothModesTest {
 protected:
  // Registers geometry and particle classes, so ReadByClassName can find graphs and laws nested
  // inside effects.
  void SetUp() override {
    RegisterGeometryClasses();
    RegisterNodeParticleClasses();
  }
  // Reads one item and checks that the stream stands right after it.
  std::unique_ptr<QXI_IOF_Item> Read(std::vector<uint8_t> bytes) {
    // The sentinel follows the item: if the reader took too many or too few bytes, the int read
    // next is not kSentinel.
    bytes = bytes + ArchiveWriter().Int(kSentinel).bytes();
    auto& a = Open(bytes);
    auto item = QXI_IOF_Item::ReadByClassName(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    return item;
  }
};
INSTANTIATE_BOTH_MODES(EffectReadTest);

// Every effect tag from the bytes the authoring tool writes, read into its wrapper and
// written back byte for byte.
TEST_P(EffectReadTest, EveryEffectReadsIntoItsWrapperAndSavesItsBlock) {
  struct Case {
    const wchar_t* tag;
    std::vector<uint8_t> fields;  // everything after the head
    std::function<void(QXI_IOF_Item&)> check;
  };
  // Each case gives the bytes after the class head and a check of the values read, in the scaled
  // units the wrapper shows.
  const Case cases[] = {
      {L"QXI_PtclSysEffect_AngleBase", ArchiveWriter().UInt(90).UInt(10).bytes() + AngleBlock(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_AngleBase>(item);
         // Angles are stored in whole degrees and shown in radians: 90 gives a quarter turn and 10
         // gives 0.1745.
         EXPECT_FLOAT_EQ(e.angle.param->base.ScaledValue(), 1.5707964f);
         EXPECT_FLOAT_EQ(e.angle.param->spread.ScaledValue(), 0.17453292f);
         EXPECT_EQ(e.name, L"fx");
       }},
      {L"QXI_PtclSysEffect_Spin", ArchiveWriter().UInt(360).UInt(50).Int(2).bytes() + AngleBlock(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_Spin>(item);
         // Spin speed keeps its degrees, while the spread is a percent: 50 gives 0.5.
         EXPECT_EQ(e.speed.param->base.ScaledValue(), 360);
         EXPECT_FLOAT_EQ(e.speed.param->spread.ScaledValue(), 0.5f);
         EXPECT_EQ(e.direction.mode->Value(), 2);
       }},
      {L"QXI_PtclSysEffect_AngleDyn", LineGraphBlock() + ArchiveWriter().Int(1).bytes() + AngleBlock(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_AngleDyn>(item);
         EXPECT_STREQ(e.graph->Value()->GetTypeName(), "QXI_VGraph_StraightLine");
         EXPECT_EQ(e.direction.mode->Value(), 1);
       }},
      {L"QXI_OrientationInMotion", ArchiveWriter().Int(3).bytes() + Base(),
       [](QXI_IOF_Item& item) { EXPECT_EQ(As<QXI_OrientationInMotion>(item).mode->Value(), 3); }},
      {L"QXI_PtclSysEffect_AlignToSource", Base(),
       [](QXI_IOF_Item& item) { As<QXI_PtclSysEffect_AlignToSource>(item); }},
      {L"QXI_PtclSysEffect_Vibration", ArchiveWriter().UInt(45).bytes() + TimeFuncBlock(1, 30, 1, 25),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_Vibration>(item);
         // Fields come in order: the vibration's own direction of 45, then the wave block, then
         // the common block.
         EXPECT_EQ(e.direction->Value(), 45u);
         EXPECT_EQ(e.wave->mode.Value(), 1);
         EXPECT_FLOAT_EQ(e.wave->frequency.ScaledValue(), 2.0f);
         EXPECT_FLOAT_EQ(e.wave->amplitude.ScaledValue(), 30.0f);  // units
         EXPECT_EQ(e.useRandomPhase->Value(), 1);
         EXPECT_FLOAT_EQ(e.phase->ScaledValue(), 1.5707964f);  // a quarter turn
         EXPECT_EQ(e.value->base.ScaledValue(), 5);
       }},
      {L"QXI_PtclSysEffect_Deformation",
       Head(L"QXI_PtclSysEffect_Vibration") + ArchiveWriter().UInt(0).bytes() + TimeFuncBlock(0, 30, 0, 0),
       [](QXI_IOF_Item& item) {
         // Deformation's bytes carry a vibration head and a direction of 0 before the wave. The
         // same amplitude of 30 reads here as 0.3, a hundredth of the vibration's.
         EXPECT_FLOAT_EQ(As<QXI_PtclSysEffect_Deformation>(item).wave->amplitude.ScaledValue(), 0.3f);
       }},
      {L"QXI_PtclSysEffect_Pulsation", ArchiveWriter().Int(2).bytes() + TimeFuncBlock(0, 100, 0, 0),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_Pulsation>(item);
         // The pulsation's own int is the particle value index it drives, 2 here; its amplitude of
         // 100 reads as 1.
         EXPECT_EQ(e.index, 2);
         EXPECT_FLOAT_EQ(e.wave->amplitude.ScaledValue(), 1.0f);
       }},
      {L"QXI_PtclSysEffect_Swinging", TimeFuncBlock(0, 50, 0, 0),
       [](QXI_IOF_Item& item) {
         // Swinging scales amplitude to degrees at 1.8 per unit, so 50 gives 90.
         EXPECT_FLOAT_EQ(As<QXI_PtclSysEffect_Swinging>(item).wave->amplitude.ScaledValue(), 90.0f);
       }},
      {L"QXI_PtclSysEffect_ColorD", ColourSourceBlock() + Base(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_ColorD>(item);
         // Both colours come back in their stored order.
         EXPECT_EQ(e.colors->colours.Value().second, (std::vector<unsigned long>{0x0000FF, 0xFF0000}));
       }},
      {L"QXI_PtclSysEffect_ColorV", Head(L"QXI_PtclSysEffect_ColorD") + ColourSourceBlock() + Base(),
       [](QXI_IOF_Item& item) {
         // ColorV's bytes hold a ColorD head over the same colour fields.
         EXPECT_EQ(As<QXI_PtclSysEffect_ColorV>(item).colors->colours.Value().second.size(), 2u);
       }},
      {L"QXI_PtclSysEffect_BgTex", Base(), [](QXI_IOF_Item& item) { As<QXI_PtclSysEffect_BgTex>(item); }},
      {L"QXI_PtclSysEffect_ScrollTex", ArchiveWriter().UInt(40).Int(3).bytes() + Base(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_ScrollTex>(item);
         // Scroll speed is divided by 200, so 40 gives 0.2 texture widths per second.
         EXPECT_FLOAT_EQ(e.speed->ScaledValue(), 0.2f);
         EXPECT_EQ(e.direction->Value(), 3);
       }},
      {L"QXI_PtclSysEffect_ForceGravitation", ArchiveWriter().UInt(180).UInt(12).bytes() + Base(),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEffect_ForceGravitation>(item);
         EXPECT_EQ(e.direction->Value(), 180u);
         // Gravitation strength stays as stored, and the direction keeps its degrees.
         EXPECT_EQ(e.strength->ScaledValue(), 12);
       }},
      {L"QXI_PtclSysEffect_ForceDrag", ArchiveWriter().UInt(100).bytes() + Base(),
       [](QXI_IOF_Item& item) {
         // Drag reads at -0.0001 per unit, so 100 gives -0.01.
         EXPECT_FLOAT_EQ(As<QXI_PtclSysEffect_ForceDrag>(item).drag->ScaledValue(), -0.01f);
       }},
      {L"QXI_PtclSysEffect_MotionLaw", VectorLawBlock(30) + Base(),
       [](QXI_IOF_Item& item) {
         // The law is a separate object read by its class name; the kinematic 60 becomes its speed
         // base.
         auto* law = dynamic_cast<QXI_PtclSysMLaw_Vector*>(As<QXI_PtclSysEffect_MotionLaw>(item).law.Get());
         ASSERT_TRUE(law);
         EXPECT_EQ(law->angle.Value(), 30u);
         EXPECT_EQ(law->speed.base.ScaledValue(), 60);
       }},
      {L"QXI_PtclSysEff_VariatorMF", ArchiveWriter().UInt(200).UInt(50).bytes() + MultiplicatorBlock(2),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEff_VariatorMF>(item);
         // Percents again: 200 gives a factor of 2 and 50 a spread of 0.5.
         EXPECT_FLOAT_EQ(e.factor.param->base.ScaledValue(), 2.0f);
         EXPECT_FLOAT_EQ(e.factor.param->spread.ScaledValue(), 0.5f);
         EXPECT_EQ(e.index, 2);
       }},
      {L"QXI_PtclSysEff_Graph", LineGraphBlock() + MultiplicatorBlock(1),
       [](QXI_IOF_Item& item) {
         auto& e = As<QXI_PtclSysEff_Graph>(item);
         EXPECT_EQ(e.index, 1);
         EXPECT_EQ(e.GetFactor(0, 1), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
    // The head names the class the reader must make; the case supplies the rest.
    const std::vector<uint8_t> bytes = Head(c.tag) + c.fields;
    auto item = Read(bytes);
    ASSERT_TRUE(item);
    // A wrong wrapper type throws from As and fails here.
    EXPECT_NO_THROW(c.check(*item));
    // Saving must give back the input exactly, heads and versions included.
    EXPECT_EQ(SavedBytes(*item), bytes);
  }
}

TEST_P(EffectReadTest, OlderBlocksKeepTheDefaults) {
  // A base block of version 1 holds the name alone.
  auto bg = Read(Head(L"QXI_PtclSysEffect_BgTex") +
                 ArchiveWriter().Block(L"QXI_ParticlSystem_Effect", 1).WString(L"old").bytes());
  ASSERT_TRUE(bg);
  // With only the name in a version-1 common block, the attachment keeps its default of false.
  EXPECT_EQ(As<QXI_PtclSysEffect_BgTex>(*bg).name, L"old");
  EXPECT_FALSE(As<QXI_PtclSysEffect_BgTex>(*bg).attachment);

  // A wave block of version 1 stops after the wave.
  auto swing = Read(Head(L"QXI_PtclSysEffect_Swinging") +
                    ArchiveWriter()
                        .Block(L"QXI_PtclSysEffect_TimeFunc", 1)
                        .UInt(0)
                        .UInt(0)
                        .Int(1)
                        .Int(0)
                        .UInt(50)
                        .UInt(20)
                        .UInt(0)
                        .bytes() +
                    Base());
  ASSERT_TRUE(swing);
  auto& e = As<QXI_PtclSysEffect_Swinging>(*swing);
  // The version-1 wave has seven values. Amplitude 20 reads as 36 at 1.8 per unit, and random
  // phase and phase, which that version lacks, stay 0.
  EXPECT_FLOAT_EQ(e.wave->amplitude.ScaledValue(), 36.0f);
  EXPECT_EQ(e.useRandomPhase->Value(), 0);
  EXPECT_EQ(e.phase->Value(), 0u);
  EXPECT_EQ(e.name, L"fx");
}

// A pulsation made blank by its reader pulses the size, with a third wave value of 100.
TEST(EffectCreateTest, ABlankPulsationPulsesTheSize) {
  RegisterNodeParticleClasses();
  // CreateByName makes the blank object a reader starts from, before any field is read.
  auto item = QXI_IOF_Item::CreateByName(L"QXI_PtclSysEffect_Pulsation");
  ASSERT_TRUE(item);
  auto& e = As<QXI_PtclSysEffect_Pulsation>(*item);
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(e.wave->extra.Value(), 100u);
}

TEST_P(EffectReadTest, UnknownClassesLeaveNothingAndEndTheStream) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // An unknown effect, a graph effect holding an unknown graph, and a motion-law effect holding an
  // unknown law.
  const Case cases[] = {
      {"effect", Head(L"QXI_PtclSysEffect_Unheard") + Base()},
      {"graph", Head(L"QXI_PtclSysEff_Graph") + Head(L"QXI_VGraph_Unheard")},
      {"law", Head(L"QXI_PtclSysEffect_MotionLaw") + Head(L"QXI_PtclSysMLaw_Unheard")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& a = Open(c.bytes);
    auto item = QXI_IOF_Item::ReadByClassName(a.archive());
    // In every case the archive counts as ended once the unknown name is met.
    EXPECT_TRUE(a.archive()->Ended());
    PtclSysParticle p;
    // The graph effect still exists but has no graph, and applying it leaves the size at 1.
    if (auto* graph = dynamic_cast<QXI_PtclSysEff_Graph*>(item.get())) {
      EXPECT_FALSE(graph->graph->Value());
      // Apply is reached through the QXI_PtclTransform base of the wrapper.
      static_cast<QXI_PtclTransform&>(*dynamic_cast<QXI_PtclSysEffect<QXI_PtclSysEff_Graph>*>(graph))
          .Apply(0, p);
      EXPECT_EQ(p.size, 1);
    } else if (auto* law = dynamic_cast<QXI_PtclSysEffect_MotionLaw*>(item.get())) {
      EXPECT_FALSE(law->law);
      // Without a law, starting a particle leaves its velocity zero.
      law->InitParticle(p);
      EXPECT_EQ(p.velocity, D3DXVECTOR3(0, 0, 0));
    } else {
      // An unknown effect class yields no item at all.
      EXPECT_FALSE(item);
    }
  }
}

// ---- shared parameters

TEST_P(EffectReadTest, SharedReadersKeepAHeldObjectAndMakeAPlainOne) {
  // Read into a held pair: the object and the owner's percent scale stay.
  QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF> effect;
  // Keeps a second reference, to tell whether the reader keeps the object or replaces it.
  DS_SafePtr<SpreadFloatParam> held = effect.factor.param;
  // Bytes for three pairs, each a base and a spread: a held spread, a made spread and an angle.
  // Two mode values of 7 follow.
  auto& a = Open(ArchiveWriter().UInt(250).UInt(0).UInt(250).UInt(0).UInt(90).UInt(0).Int(7).Int(7));
  // Reading into an existing pair fills that object, so a base of 250 shows at the owner's percent
  // scale as 2.5.
  ReadSharedSpreadParam(a.archive(), effect.factor.param);
  EXPECT_EQ(effect.factor.param.Get(), held.Get());
  EXPECT_FLOAT_EQ(held->base.ScaledValue(), 2.5f);

  // A pair the reader makes has the plain scales.
  DS_SafePtr<SpreadFloatParam> made;
  // Reading into an empty pointer makes a new pair, owned only by made, whose base keeps the plain
  // 250.
  ReadSharedSpreadParam(a.archive(), made);
  ASSERT_TRUE(made);
  EXPECT_EQ(made.RefCount(), 1);
  EXPECT_EQ(made->base.ScaledValue(), 250);
  DS_SafePtr<AngleSpreadParam> angle;
  ReadSharedAngleSpreadParam(a.archive(), angle);
  // The angle reader turns 90 degrees into radians.
  EXPECT_FLOAT_EQ(angle->base.ScaledValue(), 1.5707964f);

  // Modes are stored even when equal, and tell no control.
  DS_SafePtr<MediaParamT<int>> mode = DS_SafePtr<MediaParamT<int>>::Create(7);
  NoticeCounter notices;
  mode->AddControl(&notices);
  // The first read stores 7 over 7. Zeroing the value and reading again restores 7, and neither
  // read sends the control a notice.
  ReadSharedModeParam(a.archive(), mode);
  mode->Value() = 0;
  ReadSharedModeParam(a.archive(), mode);
  EXPECT_EQ(mode->Value(), 7);
  EXPECT_EQ(notices.count, 0);
  mode->RemoveControl(&notices);
}

}  // namespace
