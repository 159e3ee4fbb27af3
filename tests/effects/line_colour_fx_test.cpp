/*
 * Checks that the perspective, stretch, day-to-night, heat distortion and bump shader effects read
 * their archive blocks, converting older versions, and that the newest form saves back byte for
 * byte. It also checks that drawing them through a brush passes the expected values to a recorded
 * effect. Archive tests build blocks with ArchiveWriter plus the shared line or effect tail block,
 * then read them with ReadFx and compare with SavedBytes. Recording tests attach a recorded effect
 * file and a fixed timeline, create the brush, update it at the given times and draw once.
 * RegisterAllClasses runs first so reading by class name can find every class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/colour_fx.h"
#include "effects/shaders/line_fx.h"
#include "fx_drawing_fixture.h"
#include "shader_fixtures.h"
#include "support/gfx/dds_image.h"
#include "support/scratch_folder.h"
#include "support/writing_stream.h"

namespace {

using namespace fx_fixtures;

// Checks the values the shared line block is expected to carry: a 30 degree axis whose unit vector
// has been recomputed on read, the centre (12, 34, 5), and the common effect tail.
void ExpectLine(const DS_LineBased& fx) {
  EXPECT_EQ(fx.axis.Value(), 30u);
  EXPECT_NEAR(fx.axis.UnitX().x, std::cos(30 * D3DX_PI / 180), 1e-6f) << "the axis is brought up to date";
  EXPECT_EQ(fx.centre.Value(), D3DXVECTOR3(12, 34, 5));
  ExpectFxTail(fx);
}

class LineColourArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// Every case starts with 40 and 5. Version 1 adds o, versions 2 and up add a mode of 2, and
// version 3 adds a second depth of 60. The expectations show that version 1 puts the 40 in depthA
// when o is 0 and in depthB when o is 1, and reads as mode 3.
TEST_F(LineColourArchiveTest, PerspectiveConvertsOldBlocks) {
  struct Case {
    const char* what;
    int version;
    int o;  // version 1 only
    unsigned depthA, depthB;
    int mode;
  };
  for (const Case& c : {Case{"version 1, o 0", 1, 0, 40, 0, 3}, Case{"version 1, o 1", 1, 1, 0, 40, 3},
                        Case{"version 2", 2, 0, 40, 0, 2}, Case{"version 3", 3, 0, 40, 60, 2}}) {
    SCOPED_TRACE(c.what);
    ArchiveWriter w;
    w.Block(L"DS_PerspectiveFX", c.version).UInt(40).UInt(5);
    if (c.version == 1) w.Int(c.o);
    if (c.version >= 2) w.Int(2);
    if (c.version >= 3) w.UInt(60);
    WriteLineBlock(w);
    const auto fx = ReadFx<DS_PerspectiveFX>(w.bytes());
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->depthA.Value(), c.depthA);
    EXPECT_EQ(fx->depthB.Value(), c.depthB);
    // The scaled value must follow the raw value after conversion, so whatever path sets depthB
    // must notify the field; for example 40 must scale to 0.08.
    EXPECT_FLOAT_EQ(fx->depthB.ScaledValue(), c.depthB * 0.002f) << "told of the change";
    EXPECT_FLOAT_EQ(fx->pitch.ScaledValue(), 50);
    EXPECT_EQ(fx->mode.Value(), c.mode);
    ExpectLine(*fx);
    // Only the newest version is expected to save back exactly as written; converted older blocks
    // are checked by their fields alone.
    if (c.version == 3) {
      EXPECT_EQ(SavedBytes(*fx), w.bytes());
    }
  }
}

// Raw fields scale differently per effect. Stretch 20 and 30 give 0.2 and 0.3. Heat 500 and 100
// give 0.5 and 0.2, while its stored 50 is expected as 1 − 0.45. Night's 70 gives 0.7, and bump's
// 40 and 100 give depths of 4 and a speed of 2.
TEST_F(LineColourArchiveTest, StretchColourHeatAndBumpReadTheirFields) {
  ArchiveWriter stretch, night, heat, bump;
  stretch.Block(L"DS_StretchFX", 1).Int(1).UInt(20).UInt(30);
  WriteLineBlock(stretch);
  night.Block(L"DS_DayToNight", 1).Int(0x00203040).UInt(10).UInt(20).UInt(30);
  night.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f).UInt(70);
  WriteFxBlock(night, 4);
  heat.Block(L"DS_HeatDistortion", 1).UInt(500).UInt(100).UInt(50);
  WriteFxBlock(heat, 4);
  bump.Block(L"DS_BumpFX", 1)
      .Int(2)
      .Int(3)
      .UInt(40)
      .WString(L"bump.dds")
      .Int64(64)
      .UInt(30)
      .UInt(120)
      .UInt(100);
  WriteFxBlock(bump, 4);

  const auto s = ReadFx<DS_StretchFX>(stretch.bytes());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mode.Value(), 1);
  EXPECT_FLOAT_EQ(s->stretchA.ScaledValue(), 0.2f);
  EXPECT_FLOAT_EQ(s->stretchB.ScaledValue(), 0.3f);
  ExpectLine(*s);
  EXPECT_EQ(SavedBytes(*s), stretch.bytes());

  const auto n = ReadFx<DS_DayToNight>(night.bytes());
  ASSERT_TRUE(n);
  EXPECT_EQ(n->tint.Value(), 0x00203040ul);
  EXPECT_EQ(n->glow.hue.Value(), 10u);
  EXPECT_EQ(n->glow.Color(), D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(n->desaturation.ScaledValue(), 0.7f);
  ExpectFxTail(*n);
  EXPECT_EQ(SavedBytes(*n), night.bytes());

  const auto h = ReadFx<DS_HeatDistortion>(heat.bytes());
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h->riseSpeed.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(h->strength.ScaledValue(), 0.2f);
  EXPECT_FLOAT_EQ(h->bumpScale.ScaledValue(), 1 - 0.45f);
  ExpectFxTail(*h);
  EXPECT_EQ(SavedBytes(*h), heat.bytes());

  const auto b = ReadFx<DS_BumpFX>(bump.bytes());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->animKind.Value(), 2);
  EXPECT_EQ(b->waveMode.Value(), 3);
  EXPECT_FLOAT_EQ(b->depth.ScaledValue(), 4);
  EXPECT_EQ(b->bumpImage.Value(), (FileLinkKey{L"bump.dds", 64}));
  EXPECT_NEAR(b->elevation.Radians(), 30 * D3DX_PI / 180, 1e-6f);
  EXPECT_NEAR(b->azimuth.Radians(), 120 * D3DX_PI / 180, 1e-6f);
  EXPECT_FLOAT_EQ(b->animSpeed.ScaledValue(), 2);
  ExpectFxTail(*b);
  EXPECT_EQ(SavedBytes(*b), bump.bytes());

  // Each block is also read from shortened copies through the class-name reader, and each cut read
  // must end quietly.
  for (const ArchiveWriter* w : {&stretch, &night, &heat, &bump})
    ExpectCutsEndQuietly(w->bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
}

// Draws one effect through a brush and hands back what the recording effect captured for it.
class LineColourRecordingTest : public FxDrawingTest {
 protected:
  // Points the effect at a recorded effect file and replaces its timeline with one that always
  // returns v. It builds the brush, updates it at each time in order and draws once with the
  // fixture light. The record is looked up for the brush's own effect object, not for fx.
  const EffectRecord& DrawAt(DS_FX_Constructor& fx, std::initializer_list<float> times, float v) {
    fx.effectLink = DS_HLSLEffectFile(FileLinkKey{L"line.fxo", 8});
    StoreRecordedEffect(fx.effectLink);
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(v)));
    brush.reset(static_cast<DS_BrushObj*>(fx.CreateRenderObject()));
    for (float t : times) brush->Update(t);
    brush->Draw(*light);
    return RecordOf(brush->Effect().effect.Get());
  }
  // A parameter that was never set yields -999, so it fails any comparison with a real expectation
  // instead of throwing.
  static float First(const EffectRecord& r, const std::string& name) {
    const std::vector<float> values = Floats(r, name);
    return values.empty() ? -999.0f : values[0];
  }

  RecordingEffects recording;
  std::unique_ptr<DS_BrushObj> brush;
};

// With mode 2 and no depth set, both amplitudes are expected to be 0 rather than a division by
// zero, while Ln is still set as three floats.
TEST_F(LineColourRecordingTest, PerspectiveAndStretchFollowTheirModes) {
  DS_PerspectiveFX flat;
  flat.mode.Value() = 2;
  const EffectRecord& f = DrawAt(flat, {0}, 1);
  EXPECT_EQ(First(f, "amplitude"), 0) << "no depth: no division";
  EXPECT_EQ(First(f, "p_amplitude"), 0);
  EXPECT_EQ(Floats(f, "Ln").size(), 3u);

  DS_PerspectiveFX tilted;  // mode 0: P 0.4 over its maximum, phi = v
  tilted.depthA.Set(200);
  tilted.depthB.Set(100);
  tilted.pitch.Set(1);
  // At v 0.5 the expected amplitude is (|cos 0.5| − 1) × 0.4 ≈ (0.8776 − 1) × 0.4 ≈ −0.049, and
  // p_amplitude is sin 0.5 × 10 × 0.4 × 10 ≈ 19.18.
  const EffectRecord& t = DrawAt(tilted, {0}, 0.5f);
  EXPECT_NEAR(First(t, "amplitude"), (std::fabs(std::cos(0.5f)) - 1) * 0.4f, 1e-6f);
  EXPECT_NEAR(First(t, "p_amplitude"), std::sin(0.5f) * 10 * 0.4f * 10, 1e-5f);

  // With stretches of 0.2 and 0.3 at v 0.5, mode 0 expects −0.15 (−0.3 × 0.5) and mode 1 expects
  // 0.1 (0.2 × 0.5).
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    DS_StretchFX stretch;
    stretch.stretchA.Set(20);
    stretch.stretchB.Set(30);
    stretch.mode.Value() = mode;
    EXPECT_NEAR(First(DrawAt(stretch, {0}, 0.5f), "amplitude"), mode == 0 ? -0.15f : 0.1f, 1e-6f);
  }
}

// The expected Fade values of 0, 0.7071 and 1 at v 0, 0.5 and 1 equal sin(v × 90°).
TEST_F(LineColourRecordingTest, DayToNightFadesInAlongAQuarterSine) {
  for (const auto& [v, fade] : {std::pair{0.0f, 0.0f}, {0.5f, 0.70710678f}, {1.0f, 1.0f}}) {
    SCOPED_TRACE(v);
    DS_DayToNight night;
    night.tint.Value() = 0x00402010;
    night.glow.hue.Set(30);  // (0.8, 0.6, 0.4)
    night.glow.saturation.Set(50);
    night.glow.brightness.Set(80);
    night.desaturation.Set(70);
    const EffectRecord& r = DrawAt(night, {0}, v);
    // The tint is a COLORREF with the red byte lowest, so 0x00402010 becomes red 0x10, green 0x20
    // and blue 0x40 in mul_color, with alpha forced to 1.
    ExpectFloats(r, "mul_color", {0x10 / 255.0f, 0x20 / 255.0f, 0x40 / 255.0f, 1});
    ExpectFloats(r, "soft_light_color", {0.8f, 0.6f, 0.4f, 1});
    ExpectFloats(r, "Fade", {fade});
    ExpectFloats(r, "Disaturate", {0.7f});
  }
}

// The effect is expected to take its bump map from stored resource 62 through the document. The
// test therefore stores a 4 x 4 DDS image under that entry and compares the effect's Bumpmap with
// the document's first texture for it.
TEST_F(LineColourRecordingTest, HeatRisesOnlyWhileTimeAdvances) {
  // The module's heat bump image, as a project stores it.
  StoredResource bumpImage(62, L"assetpak.dll");
  const std::vector<uint8_t> bytes = MakeDdsImage(4, 4, std::vector<uint32_t>(16, 0xFF808080));
  bumpImage.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const DS_ImageFileLink bumpLink = document->LoadImageLink(bumpImage);
  const LoadedImage& bump = document->GetImageTextures(bumpLink);
  ASSERT_FALSE(bump.textures.empty());

  DS_HeatDistortion heat;
  heat.riseSpeed.Set(1000);  // 1.0
  heat.strength.Set(100);
  heat.bumpScale.Set(50);  // 0.55
  // The clock goes back, then on.
  const EffectRecord& r = DrawAt(heat, {0.1f, 0.05f, 0.15f}, 1);
  // An Offset of 0.2 matches the two forward steps of 0.1, from 0 to 0.1 and from 0.05 to 0.15,
  // with the backward step adding nothing.
  ExpectFloats(r, "Offset", {0.2f, -0.2f});
  ExpectFloats(r, "stenght", {0.01f});
  // The second component is scaled by the 64 x 32 scene's height over width: 0.55 × 32 / 64 =
  // 0.275.
  ExpectFloats(r, "bump_scale", {0.55f, 0.55f * 32 / 64});
  EXPECT_EQ(r.textures.at("Bumpmap"), bump.textures.front().Get());
}

// At v 0.5 each animation kind gives its own Animator pair: {5, 0}, {10, 0.5} or {10, 0}. With
// default settings no Mask or Scale is set, and AmbientLight is 1 − sin 45° ≈ 0.293 in every case.
TEST_F(LineColourRecordingTest, BumpAnimatesItsDepthOrItsLight) {
  struct Case {
    int kind;
    std::vector<float> animator;
  };
  for (const Case& c : {Case{0, {5, 0}}, Case{1, {10, 0.5f}}, Case{2, {10, 0}}}) {
    SCOPED_TRACE(c.kind);
    DS_BumpFX bump;
    bump.animKind.Value() = c.kind;
    bump.waveMode.Value() = 0;
    const EffectRecord& r = DrawAt(bump, {0}, 0.5f);
    EXPECT_EQ(Floats(r, "Animator"), c.animator);
    EXPECT_EQ(r.textures.count("Mask"), 0u);
    EXPECT_EQ(Floats(r, "Scale").size(), 0u);
    EXPECT_NEAR(First(r, "AmbientLight"), 1 - std::sin(45 * D3DX_PI / 180), 1e-6f);
  }
}

TEST_F(LineColourRecordingTest, BumpLightAndTexelsFollowTheImageAndTheQuad) {
  const ScratchFolder scratch(L"bump");
  DS_BumpFX bump;
  bump.bumpImage = PictureFile(scratch.path() + L"bump.dds", 16, 8, 0xFF808080);
  bump.elevation.Set(30);
  bump.azimuth.Set(120);
  bump.quad.SetCentered(D3DXVECTOR3(20, 14, 0), 32, 8);  // left 4, top 10 on the 64 x 32 scene
  const EffectRecord& r = DrawAt(bump, {0}, 1);
  // (-cos 120 cos 30, -sin 120 cos 30, sin 30)
  ExpectFloats(r, "LightDir", {0.4330127f, -0.75f, 0.5f});
  // One texel of the 16 x 8 picture.
  ExpectFloats(r, "BumpStep", {1.0f / 16, 1.0f / 8});
  // The 32 x 8 quad centred at (20, 14) starts at 20 − 16 = 4 and 14 − 4 = 10. That gives offsets
  // of 4/64 and 10/32, followed by scene size over quad size, 64/32 and 32/8.
  ExpectFloats(r, "BumpTexScale", {4.0f / 64, 10.0f / 32, 64.0f / 32, 32.0f / 8});
  EXPECT_NE(r.textures.at("Bumpmap1"), nullptr);
}

}  // namespace
