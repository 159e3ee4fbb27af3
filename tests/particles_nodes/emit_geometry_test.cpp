/*
 * Tests three particle transforms, the stored form of a geometry group, and how the group emits
 * and manages its particles. The transform tests build one particle, apply one step and compare a
 * single field with a value worked out by hand. The read tests write a block with geometry_writer,
 * read it in both modes of NodeItemReadTest, check every field, then save and read again to
 * compare bytes. The behaviour tests use PhasedGroup, whose size oscillation makes each particle's
 * phase show up as its size after Update(0).
 */
#include "particles_nodes/geometry/emit_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geometry/registration.h"
#include "geometry_writer.h"
#include "item_read_test.h"
#include "particles_nodes/registration.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// Written inside the unknown figure block, so the reader has to skip the block's body for the
// stream to end.
constexpr int kSentinel = NodeItemReadTest::kSentinel;
// Single-precision pi, used to check stored phase steps: 90 reads as kPi / 2 and 45 as kPi / 4.
constexpr float kPi = 3.14159265f;

using geometry_writer::GeometryBlock;
using geometry_writer::GroupBlock;
using geometry_writer::RectFigure;
using geometry_writer::SourceBlock;

// A fresh heap particle, used as a parent or as an entry already in the output list.
DS_SafePtr<PtclSysParticle> Make() { return DS_SafePtr<PtclSysParticle>(new PtclSysParticle()); }

// ---- transforms

TEST(EmitTransformsTest, OscillatorFollowsTheModeAndStandsStillInModeZero) {
  ModeTwoScaledParams wave;
  wave.frequency.Set(10);   // 1 radian per second
  wave.amplitude.Set(400);  // 2.0
  struct Case {
    int mode;
    float rest;
    float expected;  // value after one second, starting from `rest` at phase 0
  };
  // After one second at 1 radian per second the phase is 1. With rest 0 the value is expected to
  // be 2·cos(1) ≈ 1.0806. With rest 1 it is expected to be 1 + 2·(cos(1) − 1) ≈ 0.0806.
  const float harmonicAdded = 2 * std::cos(1.0f);
  const float harmonicScaled = (std::cos(1.0f) - 1) * 2 + 1;
  // Mode 0 and mode 3 are both expected to leave the value at rest.
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {3, 1, 1}, {1, 0, harmonicAdded}, {1, 1, harmonicScaled}};
  for (const Case& c : cases) {
    wave.mode.Set(c.mode);
    PtclSysParticle p;
    p.size = c.rest;
    // The tests read size after target 1, offset.x after target 3 and offset.y after target 4.
    PtclTr_Oscilator oscillator(1, &wave, c.rest, 0);
    EXPECT_TRUE(oscillator.Apply(1.0f, p));
    EXPECT_NEAR(p.size, c.expected, 1e-5f) << "mode " << c.mode << " rest " << c.rest;
  }

  // Mode 0 does not advance the phase: switched on later, the wave starts where it stood.
  wave.mode.Set(0);
  // Five seconds in mode 0 leave the phase at 0. After the switch, a zero-length step gives
  // amplitude · cos(0) = 2 on a rest of 0.
  PtclTr_Oscilator paused(3, &wave, 0, 0);
  PtclSysParticle p;
  paused.Apply(5.0f, p);
  wave.mode.Set(1);
  paused.Apply(0.0f, p);
  EXPECT_NEAR(p.offset.x, 2.0f, 1e-5f);

  // Noise moves the value and keeps it finite.
  wave.mode.Set(2);
  PtclTr_Oscilator noise(4, &wave, 0, 0);
  PtclSysParticle q;
  // Ten steps of 0.3 s give the noise room to drift.
  for (int i = 0; i < 10; ++i) noise.Apply(0.3f, q);
  EXPECT_TRUE(std::isfinite(q.offset.y));
}

TEST(EmitTransformsTest, JitterUpdaterScalesByAmountAtTheSeed) {
  QXI_JitterParam jitter;
  // With this scale, stored 20 reads as 20 · (−0.01) + 1 = 0.8.
  jitter.SetScale(-0.01f, 1.0f);
  jitter.Set(20);          // amount 0.8
  jitter.percent.Set(50);  // share 0.5
  PtclSysParticle p;
  p.alpha = 2;
  p.seeds[2] = 0.2f;
  PtclTr_JitterUpdater updater(2, &jitter);
  EXPECT_TRUE(updater.Apply(0, p));
  // Alpha becomes 2 · (share · seed + (1 − share)) · amount = 2 · (0.1 + 0.5) · 0.8 = 0.96.
  EXPECT_NEAR(p.alpha, 2 * (0.5f * 0.2f + 0.5f) * 0.8f, 1e-6f);
}

TEST(EmitTransformsTest, AgeTransformFollowsTheOverLifeCurve) {
  SevenScaledParams initial;
  SevenScaledParams shaped;
  // The shaped curve rises over life 0 to 0.2, holds until 0.8, then falls. It starts at 0.5, ends
  // at 0.25 and is multiplied by the factor 2.
  shaped.fadeInEnd.Set(20);
  shaped.fadeOutStart.Set(80);
  shaped.birthLevel.Set(50);
  shaped.deathLevel.Set(25);
  shaped.factor.Set(2);
  shaped.fadeInStart.Set(70);  // kept, but no part of the curve
  shaped.fadeOutEnd.Set(5);
  struct Case {
    const SevenScaledParams* curve;
    float f;
    float expected;
  };
  // Worked values: at 0.1, halfway from 0.5 to 1 gives 0.75, times 2 is 1.5. At 0.9, halfway from
  // 1 to 0.25 gives 0.625, times 2 is 1.25. The default curve stays at 1 for the whole life.
  const Case cases[] = {
      {&initial, 0, 1},
      {&initial, 0.5f, 1},
      {&initial, 1, 1},
      {&shaped, 0, 1},                              // birth level x factor
      {&shaped, 0.1f, (0.5f * 0.5f + 0.5f) * 2},    // half-way in
      {&shaped, 0.5f, 2},                           // plain factor
      {&shaped, 0.9f, (0.5f * 0.75f + 0.25f) * 2},  // half-way out
      {&shaped, 1, 0.5f},                           // death level x factor
  };
  for (const Case& c : cases) {
    PtclSysParticle p;
    p.lifeFraction = c.f;
    // A start size of 3 keeps the check apart from the bare curve value.
    p.size = 3;
    PtclTr_AgeTransform age(1, c.curve);
    EXPECT_TRUE(age.Apply(0, p));
    EXPECT_NEAR(p.size, 3 * c.expected, 1e-5f) << "f " << c.f;
  }
}

// ---- stored form

using EmitGeometryReadTest = NodeItemReadTest;
// Every TEST_P below runs once in each mode of NodeItemReadTest.
INSTANTIATE_BOTH_MODES(EmitGeometryReadTest);

TEST_P(EmitGeometryReadTest, GroupReadsEveryField) {
  // Rows 2, columns 3, random placement 1, row and column steps 90 and 45. The source block
  // carries the remaining fields checked below.
  auto group = Read<QXI_PSSource_Group>(GroupBlock(2, 3, 1, 90, 45, SourceBlock(RectFigure(60, 40, 7, 8))));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->Rows.Value(), 2u);
  EXPECT_EQ(group->Columns.Value(), 3u);
  EXPECT_EQ(group->RandomPlacement.Value(), 1);
  EXPECT_NEAR(group->RowPhaseStep.ScaledValue(), kPi / 2, 1e-6f);
  EXPECT_NEAR(group->ColumnPhaseStep.ScaledValue(), kPi / 4, 1e-6f);

  auto* rect = dynamic_cast<QXI_VFigure_Rect*>(group->Figure.Value().Get());
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->width.Value(), 60u);
  EXPECT_EQ(rect->height.Value(), 40u);
  EXPECT_EQ(rect->offset.Value(), D3DXVECTOR3(7, 8, 0));

  EXPECT_EQ(group->Name, L"geo");
  EXPECT_EQ(group->Offset.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(group->SizeOscillation.amplitude.Value(), 11u);
  EXPECT_EQ(group->SizeOscillation.frequency.Value(), 12u);
  EXPECT_EQ(group->SizeOscillation.mode.Value(), 1);
  EXPECT_EQ(group->AlphaOscillation.amplitude.Value(), 13u);
  EXPECT_EQ(group->AlphaOscillation.frequency.Value(), 14u);
  EXPECT_EQ(group->AlphaOscillation.mode.Value(), 2);
  EXPECT_NEAR(group->SizeJitter.base.ScaledValue(), 0.15f, 1e-6f);
  EXPECT_NEAR(group->SizeJitter.spread.ScaledValue(), 0.84f, 1e-6f);
  EXPECT_NEAR(group->Transparency.ScaledValue(), 0.83f, 1e-6f);
  EXPECT_NEAR(group->Transparency.percent.ScaledValue(), 0.82f, 1e-6f);
  EXPECT_EQ(group->SizeOverLife.fadeInStart.Value(), 20u);
  EXPECT_EQ(group->SizeOverLife.factor.Value(), 26u);
  EXPECT_EQ(group->AlphaOverLife.fadeInStart.Value(), 30u);
  EXPECT_EQ(group->AlphaOverLife.factor.Value(), 36u);
  EXPECT_EQ(group->OffsetXOscillation.amplitude.Value(), 41u);
  // The X offset amplitude scales one to one: stored 41 reads as 41.
  EXPECT_FLOAT_EQ(group->OffsetXOscillation.amplitude.ScaledValue(), 41);
  EXPECT_EQ(group->OffsetXOscillation.frequency.Value(), 42u);
  EXPECT_EQ(group->OffsetYOscillation.amplitude.Value(), 43u);
  EXPECT_EQ(group->OffsetYOscillation.mode.Value(), 2);
  EXPECT_EQ(group->Spin.spinDirection.Value(), 2);
  EXPECT_EQ(group->Spin.spinSpeed.base.Value(), 51u);
  EXPECT_EQ(group->Spin.spinMode.Value(), 1);
  EXPECT_EQ(group->Spin.startAngle.spread.Value(), 54u);

  // Saved and read again, the bytes stay the same.
  const std::vector<uint8_t> bytes = SavedBytes(*group);
  auto again = Read<QXI_PSSource_Group>(ArchiveWriter().Bytes(bytes));
  ASSERT_TRUE(again);
  EXPECT_EQ(SavedBytes(*again), bytes);
}

TEST_P(EmitGeometryReadTest, UnknownFigureLeavesNoFigureAndEmitsNothing) {
  const ArchiveWriter unknown = ArchiveWriter().Block(L"QXI_VFigure_Unknown", 1).Int(kSentinel);
  auto& a = Open(GroupBlock(2, 2, 0, 0, 0, SourceBlock(unknown)));
  // Reads straight from the opened archive so the stream's position can be checked afterwards.
  auto group = QXI_IOF_Item::ReadByClassName<QXI_PSSource_Group>(a.archive());
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->Figure.Value());
  EXPECT_TRUE(a.stream().Ended());
  ParticleList out;
  // With no figure, emission is expected to add nothing to the output and hold nothing in
  // Particles.
  group->EmitFrom(Make(), out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(group->Particles.empty());
}

// ---- behaviour

TEST(EmitGeometryTest, DefaultsScaleAsStored) {
  // A default-constructed geometry's stored values must scale to these, for example a spread of 1
  // and an X and Y offset amplitude of 50.
  QXI_PtclSys_Geometry g;
  EXPECT_FLOAT_EQ(g.SizeJitter.base.ScaledValue(), 0);
  EXPECT_FLOAT_EQ(g.SizeJitter.spread.ScaledValue(), 1);
  EXPECT_FLOAT_EQ(g.Transparency.ScaledValue(), 1);
  EXPECT_FLOAT_EQ(g.Transparency.percent.ScaledValue(), 1);
  EXPECT_FLOAT_EQ(g.SizeOscillation.frequency.ScaledValue(), 5);
  EXPECT_FLOAT_EQ(g.AlphaOscillation.amplitude.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(g.OffsetXOscillation.amplitude.ScaledValue(), 50);
  EXPECT_FLOAT_EQ(g.OffsetYOscillation.amplitude.ScaledValue(), 50);
  EXPECT_FLOAT_EQ(g.Spin.spinSpeed.base.ScaledValue(), 2.5f);
}

// A group over a 60 x 40 rectangle whose size oscillation shows each particle's phase:
// at speed 0 and amplitude 1 the size is the cosine of the phase.
struct PhasedGroup {
  // Amplitude 200 scales to 1, as 400 scales to 2.0 above, and frequency 0 keeps the phase fixed.
  PhasedGroup(unsigned rows, unsigned columns) {
    RegisterGeometryClasses();
    group.Figure.SetRectFigure(60, 40);
    group.Offset.Set(D3DXVECTOR3(1, 2, 3));
    group.Rows.Set(rows);
    group.Columns.Set(columns);
    group.SizeJitter.base.Set(100);
    group.SizeOscillation.mode.Set(1);
    group.SizeOscillation.frequency.Set(0);
    group.SizeOscillation.amplitude.Set(200);
  }
  QXI_PSSource_Group group;
};

TEST(EmitGeometryTest, GroupPhasesByRowAndPlacesOnTheGrid) {
  PhasedGroup fixture(2, 3);
  QXI_PSSource_Group& group = fixture.group;
  // With this step, row 0 is expected at phase 0 and row 1 at kPi / 4. The particles come row by
  // row, so the first three share row 0.
  group.RowPhaseStep.Set(90);
  auto parent = Make();
  // The output already holds one particle, so the group's six start at out[1], and out ends with
  // seven.
  ParticleList out{Make()};  // emission appends
  group.EmitFrom(parent, out);
  ASSERT_EQ(out.size(), 7u);
  ASSERT_EQ(group.Particles.size(), 6u);
  const float phases[6] = {0, 0, 0, kPi / 4, kPi / 4, kPi / 4};
  const QXI_VFigure& figure = *group.Figure.Value();
  for (int i = 0; i < 6; ++i) {
    PtclSysParticle& p = *out[i + 1];
    EXPECT_EQ(&p, group.Particles[i].Get());
    EXPECT_EQ(p.parent.Get(), parent.Get());
    EXPECT_EQ(p.flags & (PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent),
              PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent);
    // Grid points lie on the figure, shifted by the group offset (1, 2, 3).
    EXPECT_EQ(p.position, D3DXVECTOR3(1, 2, 3) + figure.GridPoint(i, 2, 3)) << i;
    // A zero-length update applies the transforms without moving the phase, so size equals
    // cos(phase).
    p.Update(0);
    EXPECT_NEAR(p.size, std::cos(phases[i]), 1e-5f) << i;
  }
}

TEST(EmitGeometryTest, GroupAtRandomPointsStaysOnTheFigure) {
  PhasedGroup fixture(3, 4);
  // Random points must stay inside the 60 × 40 rectangle centred on the offset: within 30 in x,
  // within 20 in y, and on z = 3.
  fixture.group.RandomPlacement.Set(1);
  ParticleList out;
  fixture.group.EmitFrom(Make(), out);
  ASSERT_EQ(out.size(), 12u);
  for (const auto& p : out) {
    EXPECT_LE(std::fabs(p->position.x - 1), 30.0f);
    EXPECT_LE(std::fabs(p->position.y - 2), 20.0f);
    EXPECT_FLOAT_EQ(p->position.z, 3);
  }
}

TEST(EmitGeometryTest, EmptyOrHostileGroupsFinishAtOnce) {
  struct Case {
    unsigned rows, columns;
    size_t expected;
  };
  const Case cases[] = {
      {0, 5, 0}, {5, 0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu, QXI_PtclSys_Geometry::kMaxParticles}};
  for (const Case& c : cases) {
    PhasedGroup fixture(c.rows, c.columns);
    ParticleList out;
    fixture.group.EmitFrom(Make(), out);
    EXPECT_EQ(out.size(), c.expected);
    EXPECT_EQ(fixture.group.Particles.size(), c.expected);
  }
  // A plain source emits nothing.
  QXI_PtclSys_Source source;
  ParticleList out;
  source.EmitFrom(Make(), out);
  source.Emit(0.1f, Make(), out);
  EXPECT_TRUE(out.empty());
}

TEST(EmitGeometryTest, AtlasCellsComeFromTheGrid) {
  struct Case {
    int columns, rows;
    float su, sv;
  };
  // The cell size is 1 over the count, so 4 × 2 gives 0.25 × 0.5. A 0 × 0 grid is expected to act
  // like 1 × 1 and cover the whole texture.
  const Case cases[] = {{4, 2, 0.25f, 0.5f}, {1, 1, 1, 1}, {0, 0, 1, 1}, {3, 3, 1 / 3.0f, 1 / 3.0f}};
  for (const Case& c : cases) {
    PhasedGroup fixture(4, 4);
    fixture.group.SetAtlasGrid(c.columns, c.rows);
    ParticleList out;
    fixture.group.EmitFrom(Make(), out);
    for (const auto& p : out) {
      EXPECT_FLOAT_EQ(p->texCell[0], c.su);
      EXPECT_FLOAT_EQ(p->texCell[1], c.sv);
      // A cell's origin divided by the cell size must be a whole number, and it must stay below 1.
      const float column = p->texCell[2] / c.su;
      const float row = p->texCell[3] / c.sv;
      EXPECT_NEAR(column, std::round(column), 1e-4f);
      EXPECT_NEAR(row, std::round(row), 1e-4f);
      EXPECT_LT(p->texCell[2], 1.0f);
      EXPECT_LT(p->texCell[3], 1.0f);
    }
  }
  // A new grid re-picks the cells of the particles already held: a column of the columns,
  // then a row of the rows.
  PhasedGroup fixture(2, 2);
  ParticleList out;
  fixture.group.EmitFrom(Make(), out);
  // The same seed before SetAtlasGrid and before the replay makes rand() yield the same picks.
  // Each particle takes a column with rand() % 4 and then a row with rand() % 2.
  srand(17);
  fixture.group.SetAtlasGrid(4, 2);
  srand(17);
  for (const auto& p : fixture.group.Particles) {
    const int column = rand() % 4;
    const int row = rand() % 2;
    EXPECT_FLOAT_EQ(p->texCell[0], 0.25f);
    EXPECT_FLOAT_EQ(p->texCell[1], 0.5f);
    EXPECT_FLOAT_EQ(p->texCell[2], column / 4.0f);
    EXPECT_FLOAT_EQ(p->texCell[3], row / 2.0f);
  }
}

TEST(EmitGeometryTest, UpdateDropsTheDeadInOrderAndKillAllEmpties) {
  PhasedGroup fixture(1, 3);
  ParticleList out;
  fixture.group.EmitFrom(Make(), out);
  // Marks the middle of the three particles dead; out holds only the group's particles here.
  out[1]->flags |= PtclSysParticle::kDead;
  fixture.group.UpdateParticles(0.1f);
  // The dead particle is removed and the two survivors keep their order.
  ASSERT_EQ(fixture.group.Particles.size(), 2u);
  EXPECT_EQ(fixture.group.Particles[0].Get(), out[0].Get());
  EXPECT_EQ(fixture.group.Particles[1].Get(), out[2].Get());

  // KillAllParticles alone leaves the list as it is; the next update empties it.
  fixture.group.KillAllParticles();
  EXPECT_EQ(fixture.group.Particles.size(), 2u);
  fixture.group.UpdateParticles(0.1f);
  EXPECT_TRUE(fixture.group.Particles.empty());
}

}  // namespace
