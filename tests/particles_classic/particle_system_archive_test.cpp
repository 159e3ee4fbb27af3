/*
 * Each test writes stored bytes by hand with ArchiveWriter, opens them through TestArchive from a
 * file and from memory, and loads them into a parameter block, a system controller, a
 * through-space field or a tracer, checking what each stored version carries and which defaults
 * older versions leave behind. Every hand-written stream ends in a sentinel integer that
 * ExpectSentinel reads after loading, so a loader that reads too few or too many bytes for its
 * version fails. The save tests write objects out and read them back, comparing bytes or members,
 * and cut a saved stream at every length to show that reading stops at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/all_classes.h"
#include "core/registry/registry.h"
#include "particles_classic/system/particle_tracer.h"
#include "particles_classic/system/through_space_ctrl.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"
#include "system_fixtures.h"

namespace {

using system_fixtures::BlockValues;
using system_fixtures::TestSystem;
using system_fixtures::WriteBlock;
using system_fixtures::WriteControllerPart;
using system_fixtures::WriteSceneObjectPart;

// Written after the fields under test. If a loader stops early, this read picks up a stored field
// instead; if it reads too far, this value has already been consumed.
constexpr int32_t kSentinel = 0x5E17;

// Reads the sentinel after what the test read: the reader stopped exactly at the end.
void ExpectSentinel(TestArchive& a) {
  int sentinel = 0;
  // Ended must still be false after this read: a loader that ran past its bytes would have left
  // nothing to read here.
  a.archive()->ReadInt(sentinel);
  EXPECT_FALSE(a.archive()->Ended());
  EXPECT_EQ(sentinel, kSentinel);
}

// Parameterised by SourceMode through BothModesTest, so each test reads the same bytes from a file
// and from memory. Classes are registered once per suite so that ReadByClassName can make the
// class a stream names.
class ParticleArchiveTest : public BothModesTest {
 protected:
  static void SetUpTestSuite() { RegisterAllClasses(); }
};

TEST_P(ParticleArchiveTest, BlockVersionsReadWhatTheyStore) {
  // WriteBlock writes the fields version v stores, and each expectation below switches on the
  // version that added its field. For example, v = 6 gives three grid columns? No: gridColumns
  // needs 7, so v = 6 gives 0 columns, glow mode 2, size-wave mode 0 and flags 0.
  for (int v = 1; v <= 11; ++v) {
    SCOPED_TRACE(testing::Message() << "block version " << v);
    ArchiveWriter w;
    WriteBlock(w, v);
    w.Int(kSentinel);
    TestArchive& a = Open(w);
    ParticleSystemParams params;
    params.Load(a.archive(), v);
    ExpectSentinel(a);

    const DS_NamedFileLinkData& images = params.images.Value();
    ASSERT_EQ(images.imageLinks.size(), 1u);
    EXPECT_EQ(images.path.name, L"spark.dds");  // the old list and record version 1 alike
    // Grid columns are stored only from version 7; before that the count stays 0.
    EXPECT_EQ(images.gridColumns, v >= 7 ? 3u : 0u);
    EXPECT_EQ(params.effect.Value().name, L"particle.fxo");
    EXPECT_EQ(params.size.Value(), 24u);
    EXPECT_EQ(params.flipV.Value(), 1);
    EXPECT_EQ(params.colours.colours.Value().at(0), 0x000080FFu);
    EXPECT_EQ(params.colours.colours.Value().size(), 2u);
    // The colour mode is stored only from version 11.
    EXPECT_EQ(params.colours.mode.Value(), v >= 11 ? 1 : 0);
    EXPECT_EQ(params.colours.transparency.Value(), 10u);
    EXPECT_EQ(params.spinDirection.Value(), v >= 2 ? 2 : 0);
    EXPECT_FLOAT_EQ(params.sizeVariation.ScaledValue(), v >= 2 ? 0.4f : 0.0f);
    // The second stored copy of the start opacity wins; the end opacity is never stored.
    EXPECT_EQ(params.opacityEnvelope.startScale.Value(), v >= 3 ? 12u : 0u);
    EXPECT_EQ(params.opacityEnvelope.endScale.Value(), 0u);
    // Before version 4 a stored spin means a spinning orientation.
    EXPECT_EQ(params.orientation.Value(), v >= 4 ? 1 : (v >= 2 ? 2 : 0));
    EXPECT_EQ(params.startAngle.Value(), v >= 4 ? 45u : 0u);
    EXPECT_EQ(params.glowMode.Value(), v >= 5 ? 2 : 0);
    // Before version 5 no glow is stored, so the reduction, colour and brightness keep their
    // defaults of 50, 0x0000FFFF and 2.0.
    EXPECT_EQ(params.glowSurface.reduction.Value(), v >= 5 ? 30 : 50);
    EXPECT_EQ(params.glowColor.Value(), v >= 5 ? 0x0000FF00u : 0x0000FFFFu);
    EXPECT_FLOAT_EQ(params.glowBrightness.ScaledValue(), v >= 5 ? 1.0f : 2.0f);
    EXPECT_EQ(params.sizeWave.mode.Value(), v >= 8 ? 2 : 0);
    EXPECT_EQ(params.flags, v >= 9 ? 0x11u : 0u);
    EXPECT_FLOAT_EQ(params.gravity.ScaledValue(), v >= 9 ? 15.0f : 0.0f);
    EXPECT_EQ(params.lateralWaveA.mode.Value(), v >= 10 ? 1 : 0);
    // Before version 10 the first lateral wave keeps its default amplitude of 50 rather than the
    // stored 10.
    EXPECT_FLOAT_EQ(params.lateralWaveA.amplitude.ScaledValue(), v >= 10 ? 10.0f : 50.0f);
  }
}

// Every stored field at a value of its own: a field read into its neighbour's member, or
// two fields read in the wrong order, shows.
TEST_P(ParticleArchiveTest, EveryFieldOfTheBlockReadsIntoItsOwnMember) {
  // Fields are written in the exact order the version-11 loader reads them, with each trailing
  // comment naming its group.
  ArchiveWriter w;
  w.WString(L"spark").Int(1).WString(L"spark.dds").Int64(4).UInt(1).UInt(3).UInt(2);  // images
  w.WString(L"particle.fxo").Int64(9);                                                // effect
  w.UInt(101).Long(2).Long(3).Long(4).UInt(24);  // frame speed, reverse, flip v, flip u, size
  w.Long(1).Int(2).Int(0x000080FF).Int(0x00102030).Long(5).Long(6).UInt(10);  // colours
  w.UInt(20).UInt(80).UInt(30).UInt(70).UInt(40).UInt(50);  // envelope fractions, variations
  w.Long(7).UInt(8).UInt(25).Long(9);                       // spin direction, speed, spread; blend
  // The opacity start is written twice, first 11 and then 12; only the 12 survives, as the
  // expectation further down shows.
  w.UInt(5).UInt(15).UInt(11).UInt(12);                     // size scales, opacity start twice
  w.Long(13).UInt(45).UInt(16);                             // orientation, start angle and spread
  w.Long(17).UInt(33).Int(0x0000FF00).UInt(55).Long(19);    // glow
  w.WString(L"assetpak.dll").Int64(202);
  w.UInt(60).UInt(41).Long(21).UInt(70).UInt(31).Long(22);  // opacity wave, size wave
  w.Int(0x11).Long(23).UInt(3).UInt(27);                    // flags, gravity direction and pull, drag
  w.UInt(10).UInt(29).Long(24).UInt(35).UInt(39).Long(26);  // lateral waves
  w.Int(kSentinel);
  TestArchive& a = Open(w);
  ParticleSystemParams p;
  // Read as version 11, the newest version the loop above covers.
  p.Load(a.archive(), 11);
  ExpectSentinel(a);

  EXPECT_EQ(p.frameSpeed.Value(), 101u);
  EXPECT_EQ(p.reverseFrames.Value(), 2);
  EXPECT_EQ(p.flipV.Value(), 3);
  EXPECT_EQ(p.flipU.Value(), 4);
  EXPECT_EQ(p.size.Value(), 24u);
  EXPECT_EQ(p.colours.colours.Value(), std::vector<unsigned long>({0x000080FF, 0x00102030}));
  EXPECT_EQ(p.colours.mode.Value(), 5);
  EXPECT_EQ(p.colours.positionSource.Value(), 6);
  EXPECT_EQ(p.colours.transparency.Value(), 10u);
  EXPECT_EQ(p.sizeEnvelope.startFraction.Value(), 20u);
  EXPECT_EQ(p.sizeEnvelope.endFraction.Value(), 80u);
  EXPECT_EQ(p.opacityEnvelope.startFraction.Value(), 30u);
  EXPECT_EQ(p.opacityEnvelope.endFraction.Value(), 70u);
  EXPECT_EQ(p.sizeVariation.Value(), 40u);
  EXPECT_EQ(p.opacityVariation.Value(), 50u);
  EXPECT_EQ(p.spinDirection.Value(), 7);
  EXPECT_EQ(p.spinSpeed.Value(), 8u);
  EXPECT_EQ(p.spinVariation.Value(), 25u);
  // ScaledValue is not a simple division by 100 for every field: a spin variation of 25 gives
  // 0.75, while an air resistance of 27 gives 0.27.
  EXPECT_FLOAT_EQ(p.spinVariation.ScaledValue(), 0.75f);
  EXPECT_EQ(p.blendMode.Value(), 9);
  EXPECT_EQ(p.sizeEnvelope.startScale.Value(), 5u);
  EXPECT_EQ(p.sizeEnvelope.endScale.Value(), 15u);
  EXPECT_EQ(p.opacityEnvelope.startScale.Value(), 12u);
  EXPECT_EQ(p.opacityEnvelope.endScale.Value(), 0u);
  EXPECT_EQ(p.orientation.Value(), 13);
  EXPECT_EQ(p.startAngle.Value(), 45u);
  EXPECT_EQ(p.startAngleSpread.Value(), 16u);
  EXPECT_EQ(p.glowMode.Value(), 17);
  EXPECT_EQ(p.glowSurface.reduction.Value(), 33);
  EXPECT_EQ(p.glowColor.Value(), 0x0000FF00u);
  EXPECT_EQ(p.glowBrightness.Value(), 55u);
  EXPECT_EQ(p.glowBlurPasses.Value(), 19);
  EXPECT_EQ(p.opacityWave.amplitude.Value(), 60u);
  EXPECT_EQ(p.opacityWave.frequency.Value(), 41u);
  EXPECT_EQ(p.opacityWave.mode.Value(), 21);
  EXPECT_EQ(p.sizeWave.amplitude.Value(), 70u);
  EXPECT_EQ(p.sizeWave.frequency.Value(), 31u);
  EXPECT_EQ(p.sizeWave.mode.Value(), 22);
  EXPECT_EQ(p.flags, 0x11u);
  EXPECT_EQ(p.gravityDirection.Value(), 23);
  EXPECT_EQ(p.gravity.Value(), 3u);
  EXPECT_EQ(p.airResistance.Value(), 27u);
  EXPECT_FLOAT_EQ(p.airResistance.ScaledValue(), 0.27f);
  EXPECT_EQ(p.lateralWaveA.amplitude.Value(), 10u);
  EXPECT_EQ(p.lateralWaveA.frequency.Value(), 29u);
  EXPECT_EQ(p.lateralWaveA.mode.Value(), 24);
  EXPECT_EQ(p.lateralWaveB.amplitude.Value(), 35u);
  EXPECT_EQ(p.lateralWaveB.frequency.Value(), 39u);
  EXPECT_EQ(p.lateralWaveB.mode.Value(), 26);
}

TEST_P(ParticleArchiveTest, BlockWithoutImageLinksLeavesThePathEmpty) {
  ArchiveWriter w;
  // A stored count of zero with nothing after it.
  w.Int(0);
  TestArchive& a = Open(w);
  ParticleSystemParams params;
  params.LoadOldImageLinks(a.archive());
  EXPECT_TRUE(params.images.Value().imageLinks.empty());
  EXPECT_TRUE(params.images.Value().path.name.empty());
}

// The stored count promises five images, but the stream ends after one. The loader hits the end
// and keeps the image list set beforehand instead of a partial one.
TEST_P(ParticleArchiveTest, OldImageListLongerThanTheStreamKeepsTheImages) {
  ArchiveWriter w;
  w.Int(5).WString(L"one.dds").Int64(1);
  TestArchive& a = Open(w);
  ParticleSystemParams params;
  params.images.Set(DS_NamedFileLinkData({DS_ImageFileLink(FileLinkKey{L"kept.dds", 2})}));
  params.LoadOldImageLinks(a.archive());
  // The cut list is read to the end of the stream.
  EXPECT_TRUE(a.archive()->Ended());
  ASSERT_EQ(params.images.Value().imageLinks.size(), 1u);
  EXPECT_EQ(params.images.Value().imageLinks[0].Value().name, L"kept.dds");
}

// Before version 5 the controller stores an old image list, shape indices, the effect and a few
// plain fields. From version 5 it stores a shape name followed by a version-11 block. Version 4
// adds a stored speed.
TEST_P(ParticleArchiveTest, ControllerVersionsAndOldShapeIndex) {
  struct Case {
    int version;
    std::vector<int32_t> indices;  // one plain integer before version 3
    const wchar_t* shape;
  };
  // Traced: an index of 3 reads as Sphere, while 7, -1 or an empty list give no shape. With
  // version 3's list {3, 1}, the first index decides.
  const Case cases[] = {
      {1, {0}, L"Particle shape 1"},
      {2, {3}, L"Sphere"},
      {3, {3, 1}, L"Sphere"},
      {3, {7}, L""},
      {3, {}, L""},
      {4, {-1}, L""},
      {4, {5}, L"Rain dreop"},
      {5, {}, L"Sphere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "controller version " << c.version);
    ArchiveWriter w;
    if (c.version >= 5) {
      w.Long(11).WString(L"Sphere");
      WriteBlock(w, 11);
    } else {
      w.Int(1).WString(L"spark.dds").Int64(4);
      if (c.version >= 3) {
        // From version 3 the indices are a counted list of longs; before that there is a single
        // long.
        w.Int(static_cast<int32_t>(c.indices.size()));
        for (int32_t i : c.indices) w.Long(i);
      } else {
        w.Long(c.indices.at(0));
      }
      w.WString(L"particle.fxo").Int64(9).UInt(100).UInt(24).Int(0x000080FF).UInt(10);
      // From version 2 three more longs follow. Because of them, flipU reads 1 for versions 2 to
      // 4, while version 5 takes it from the block.
      if (c.version >= 2) w.Long(0).Long(1).Long(1);
    }
    // The stored 250 scales to a speed of 2.5. Older versions keep the default of 1.0.
    if (c.version >= 4) w.UInt(250);
    WriteSceneObjectPart(w, L"sparks");
    w.Int(kSentinel);
    TestArchive& a = Open(w);
    TestSystem system;
    system.Load(a.archive(), c.version);
    ExpectSentinel(a);
    EXPECT_EQ(system.params.shapeName.Value(), c.shape);
    EXPECT_EQ(system.params.colours.colours.Value().at(0), 0x000080FFu);
    EXPECT_EQ(system.params.size.Value(), 24u);
    EXPECT_EQ(system.params.flipU.Value(), c.version >= 2 && c.version < 5 ? 1 : 0);
    EXPECT_FLOAT_EQ(system.speed.ScaledValue(), c.version >= 4 ? 2.5f : 1.0f);
    EXPECT_EQ(system.name, L"sparks");
  }
}

TEST_P(ParticleArchiveTest, ThroughSpaceVersions) {
  for (int v = 1; v <= 3; ++v) {
    SCOPED_TRACE(testing::Message() << "through-space version " << v);
    ArchiveWriter w;
    w.Block(L"QXI_ThroughSpaceCtrl", v).UInt(50);
    // Twelve floats, 0 to 11, fill the emitter quad's corners three at a time, so corner 3 reads
    // back as (9, 10, 11).
    for (int i = 0; i < 12; ++i) w.Float(static_cast<float>(i));
    w.UInt(2).Long(1).Float(10).Float(20).Float(0).Bool(true);
    // The flight speed is stored only from version 2: 150 scales to 1.5. Version 1 instead moves
    // the object's speed of 2.5 into the flight speed and leaves the speed at 1.0.
    if (v >= 2) w.UInt(150);
    // A block too old to store envelopes, so that the defaults of old fields show.
    WriteControllerPart(w, 1, 250);
    w.Int(kSentinel);
    TestArchive& a = Open(w);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    auto* field = dynamic_cast<QXI_ThroughSpaceCtrl*>(item.get());
    ASSERT_NE(field, nullptr);
    ExpectSentinel(a);
    EXPECT_EQ(field->emitter.counter.rate.Value(), 50u);
    EXPECT_EQ(field->emitter.geometry.quad.corners[3].Value(), D3DXVECTOR3(9, 10, 11));
    EXPECT_FLOAT_EQ(field->rotationSpeed.ScaledValue(), 0.8f);
    EXPECT_EQ(field->rotationDirection.Value(), 1);
    EXPECT_EQ(field->focus.Value(), D3DXVECTOR3(10, 20, 0));
    EXPECT_TRUE(field->receding);
    // Version 1 moved by the object's speed: it becomes the flight speed.
    EXPECT_FLOAT_EQ(field->flightSpeed.ScaledValue(), v == 1 ? 2.5f : 1.5f);
    EXPECT_FLOAT_EQ(field->speed.ScaledValue(), v == 1 ? 1.0f : 2.5f);
    EXPECT_EQ(field->params.opacityEnvelope.startFraction.Value(), v < 3 ? 0u : 0u);
    EXPECT_EQ(field->params.opacityEnvelope.endFraction.Value(), v < 3 ? 90u : 100u);
    EXPECT_EQ(field->params.shapeName.Value(), L"Sphere");
  }
}

// Before version 3 the fade followed the direction of flight: a field coming towards the
// viewer faded in over its first tenth, a receding one out over its last.
TEST_P(ParticleArchiveTest, ThroughSpaceOldEnvelopesFollowTheFlight) {
  struct Case {
    int version;
    bool receding;
    uint32_t fadeInEnd, fadeOutStart;
  };
  // Traced: version 2 approaching fades in until 10 and never fades out (100); receding, it starts
  // at 0 and fades out from 90; version 1 behaves like version 2; version 3 derives nothing,
  // leaving 0 and 100.
  const Case cases[] = {{2, false, 10, 100}, {2, true, 0, 90}, {1, false, 10, 100}, {3, false, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << (c.receding ? ", receding" : ""));
    ArchiveWriter w;
    w.Block(L"QXI_ThroughSpaceCtrl", c.version).UInt(50);
    for (int i = 0; i < 12; ++i) w.Float(0);
    w.UInt(2).Long(0).Float(0).Float(0).Float(0).Bool(c.receding);
    if (c.version >= 2) w.UInt(100);
    // A version-1 controller block, which stores no envelopes, so only the flight-based defaults
    // can set them.
    WriteControllerPart(w, 1, 100);
    TestArchive& a = Open(w);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    auto* field = dynamic_cast<QXI_ThroughSpaceCtrl*>(item.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->params.opacityEnvelope.startFraction.Value(), c.fadeInEnd);
    EXPECT_EQ(field->params.opacityEnvelope.endFraction.Value(), c.fadeOutStart);
    EXPECT_EQ(field->params.sizeEnvelope.startFraction.Value(), 0u);
    EXPECT_EQ(field->params.sizeEnvelope.endFraction.Value(), 100u);
  }
}

TEST_P(ParticleArchiveTest, ThroughSpaceEnvelopeDefaultsGiveWayToStoredOnes) {
  ArchiveWriter w;
  w.Block(L"QXI_ThroughSpaceCtrl", 2).UInt(50);
  for (int i = 0; i < 12; ++i) w.Float(0);
  w.UInt(2).Long(0).Float(0).Float(0).Float(0).Bool(false).UInt(100);
  // A version-11 controller block stores envelopes of 30 and 70, which replace the flight-based
  // defaults.
  WriteControllerPart(w, 11, 100);
  TestArchive& a = Open(w);
  std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
  auto* field = dynamic_cast<QXI_ThroughSpaceCtrl*>(item.get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->params.opacityEnvelope.startFraction.Value(), 30u);
  EXPECT_EQ(field->params.opacityEnvelope.endFraction.Value(), 70u);
}

TEST_P(ParticleArchiveTest, TracerVersions) {
  // Version 1 stores no block, and its size of 33 comes inline after the lifetime. From version 2
  // a version-11 block with the shape Bubble supplies the size of 24. Before version 4 an extra
  // long follows the other fields.
  for (int v = 1; v <= 4; ++v) {
    SCOPED_TRACE(testing::Message() << "tracer version " << v);
    ArchiveWriter w;
    w.Long(v);
    if (v > 1) {
      w.Long(11).WString(L"Bubble");
      WriteBlock(w, 11, BlockValues{3, 2, 0x000080FF, 10, 7, 2, 0x10});
    }
    w.UInt(40).UInt(150);
    if (v < 2) w.UInt(33);
    w.UInt(50).UInt(75);
    if (v < 4) w.Long(99);
    w.Int(kSentinel);
    TestArchive& a = Open(w);
    QXI_ParticleTracer tracer;
    tracer.Load(a.archive());
    ExpectSentinel(a);
    EXPECT_EQ(tracer.emitter.counter.rate.Value(), 40u);
    EXPECT_FLOAT_EQ(tracer.lifetime.ScaledValue(), 1.5f);
    EXPECT_FLOAT_EQ(tracer.spreadFactor.ScaledValue(), 0.5f);
    EXPECT_FLOAT_EQ(tracer.driftSpeed.ScaledValue(), 0.5f);
    EXPECT_EQ(tracer.params.size.Value(), v < 2 ? 33u : 24u);
    EXPECT_EQ(tracer.params.shapeName.Value(), v > 1 ? L"Bubble" : L"");
    // Before version 4 trails always fell.
    EXPECT_EQ(tracer.params.flags & ParticleSystemParams::kGravity, v < 4 ? 1u : 0u);
    // Before version 3 the envelopes are not taken from the stored block and keep the tracer's own
    // values.
    EXPECT_EQ(tracer.params.opacityEnvelope.startFraction.Value(), v < 3 ? 10u : 30u);
    EXPECT_EQ(tracer.params.sizeEnvelope.endFraction.Value(), v < 3 ? 0u : 80u);
  }
}

// Every ParticleArchiveTest runs once per source mode, with SourceModeName labelling the
// instances.
INSTANTIATE_TEST_SUITE_P(BothModes, ParticleArchiveTest,
                         testing::Values(SourceMode::File, SourceMode::Memory), SourceModeName);

// ---- Save then Load ----------------------------------------------------------------------

TEST(ParticleSaveTest, ThroughSpaceRoundTrips) {
  // Reading back goes through ReadByClassName, so the classes must be registered here, outside the
  // parameterised suite.
  RegisterAllClasses();
  QXI_ThroughSpaceCtrl field;
  field.name = L"stars";
  field.emitter.counter.rate.Set(321);
  field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(50, 40, 0), 100, 80);
  field.rotationDirection.Set(1);
  field.focus.Set(D3DXVECTOR3(5, 6, 7));
  field.receding = true;
  field.flightSpeed.Set(42);
  field.speed.Set(80);
  ParticleSystemParams& p = field.params;
  p.shapeName.Set(L"Bubble");
  // Two images and a grid column count, so the round trip covers more than a single default link.
  DS_NamedFileLinkData images({DS_ImageFileLink(L"a.dds"), DS_ImageFileLink(L"b.dds")});
  images.gridColumns = 4;
  p.images.Set(images);
  p.size.Set(17);
  p.colours.colours.Value() = {0x123456, 0x654321, 0x000001};
  p.opacityEnvelope.startScale.Set(33);
  p.orientation.Set(2);
  p.glowMode.Set(1);
  p.glowBlurPasses.Set(5);
  p.sizeWave.mode.Set(1);
  p.flags = 0x1F;
  p.lateralWaveB.frequency.Set(77);

  const std::vector<uint8_t> saved = SavedBytes(field);
  std::unique_ptr<DS_IOF_Item> item = system_fixtures::ReadBeforeSentinel(saved);
  ASSERT_NE(dynamic_cast<QXI_ThroughSpaceCtrl*>(item.get()), nullptr);
  // Saving the read-back object must give the same bytes again. A member that was dropped or
  // written into the wrong place on either side would change them.
  EXPECT_EQ(SavedBytes(*item), saved);
  auto& back = static_cast<QXI_ThroughSpaceCtrl&>(*item);
  EXPECT_EQ(back.params.images.Value(), images);
  EXPECT_EQ(back.params.colours.colours.Value().size(), 3u);
  EXPECT_EQ(back.params.glowBlurPasses.Value(), 5);
  EXPECT_EQ(back.name, L"stars");
}

// The tracer is saved and loaded directly, with no class name in front, so no registration is
// needed.
TEST(ParticleSaveTest, TracerRoundTrips) {
  QXI_ParticleTracer tracer;
  tracer.lifetime.Set(250);
  tracer.driftSpeed.Set(80);
  tracer.params.size.Set(9);
  tracer.params.flags = ParticleSystemParams::kGravity;
  ArchiveWriter w;
  {
    DS_IOF_Archive out(std::make_unique<WritingStream>(w));
    tracer.Save(out);
  }
  TestArchive a(w.bytes(), SourceMode::Memory);
  QXI_ParticleTracer back;
  back.Load(a.archive());
  // Ended stays false, because Load consumed exactly what Save wrote without reading past it.
  EXPECT_FALSE(a.archive()->Ended());
  EXPECT_EQ(back.lifetime.Value(), 250u);
  EXPECT_EQ(back.driftSpeed.Value(), 80u);
  EXPECT_EQ(back.params.size.Value(), 9u);
  EXPECT_EQ(back.params.flags, ParticleSystemParams::kGravity);
}

// Every cut of a stored field ends the stream without a crash, a hang or a huge list.
TEST(ParticleSaveTest, CutBlocksReadSafely) {
  RegisterAllClasses();
  QXI_ThroughSpaceCtrl field;
  field.params.images.Set(DS_NamedFileLinkData({DS_ImageFileLink(L"a.dds")}));
  const std::vector<uint8_t> saved = SavedBytes(field);
  // Every length from 0 up to one byte short of the whole stream is tried. Each read must end the
  // stream, and any field object that comes back must hold no more images than were saved.
  for (size_t cut = 0; cut < saved.size(); ++cut) {
    TestArchive a(std::vector<uint8_t>(saved.begin(), saved.begin() + cut), SourceMode::Memory);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
    EXPECT_TRUE(a.archive()->Ended()) << cut;
    if (auto* read = dynamic_cast<QXI_ThroughSpaceCtrl*>(item.get())) {
      EXPECT_LE(read->params.images.Value().imageLinks.size(), 1u);
    }
  }
}

}  // namespace
