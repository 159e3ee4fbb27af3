#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particle_draw_fixture.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/slides/light.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"
#include "support/scratch_folder.h"

namespace {

using particle_draw::kParticleEffect;

// A ribbon of width 10 across the fixture's 64 x 32 back buffer at y = 16, from x = 8 to
// 56, over a slide's picture of one colour, drawn with the written particle effect.
class LineDrawTest : public particle_draw::ParticleDrawTest {
 protected:
  void StoreEffect() { StoreEffects(false); }

  // `adjust` changes the line before it is made run-time.
  QXI_ParticleSystemMech* MakeLine(uint32_t colorref, int technique,
                                   const std::function<void(QXI_GrovingLine&)>& adjust = {}) {
    QXI_GrovingLine line;
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(8, 16, 0)));
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(56, 16, 0)));
    line.width.Set(10);
    line.lineParams.images.Set(DS_NamedFileLinkData({ParticleImage()}));
    line.lineParams.effect.Set(kParticleEffect);
    line.lineParams.colours.colours.Value() = {colorref};
    line.lineParams.blendMode.Set(technique);
    if (adjust) adjust(line);
    auto* mech = static_cast<QXI_ParticleSystemMech*>(line.CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    return mech;
  }
};

// Normal blending shows the ribbon's colour between its edges at 11 and 21; multiply shows
// the background times the ribbon there and the background unchanged elsewhere.
TEST_F(LineDrawTest, RibbonEdgesAndMultiply) {
  struct Case {
    const char* what;
    int technique;
    uint32_t background, inside;
  };
  const Case cases[] = {
      {"normal", 0, 0xFF000080, 0x00FF00},
      {"multiply", 1, 0xFF808080, 0x008000},
  };
  StoreEffect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    ShowBackground(c.background);
    QXI_ParticleSystemMech* mech = MakeLine(0x0000FF00, c.technique);
    EXPECT_GE(mech->QuadCount(0), 100u);
    EXPECT_EQ(DrawFrame(), 0);
    const Pixels pixels = BackBuffer();
    for (int y : {12, 16, 20}) ExpectRgbNear(pixels.RgbAt(32, y), c.inside);
    for (int y : {9, 22}) ExpectRgbNear(pixels.RgbAt(32, y), c.background & 0xFFFFFF);
    ExpectRgbNear(pixels.RgbAt(2, 16), c.background & 0xFFFFFF);
  }
}

// Glow mode 2 on the ribbon, the multiply technique and a shown head whose glow reads the
// scene: three passes.
void ThreePasses(QXI_GrovingLine& line) {
  line.lineParams.glowMode.Set(2);
  line.showHead.Set(1);
  line.params.glowMode.Set(2);
}

TEST_F(LineDrawTest, ALineThatCannotDrawStillTakesItsPasses) {
  struct Case {
    const char* what;
    bool image;
    bool effect;
  };
  // The effect, once stored, stays: the cases without it come first.
  const Case cases[] = {{"no image, no effect", false, false},
                        {"an image, no effect", true, false},
                        {"no image, an effect", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    if (c.effect) StoreEffect();
    ShowBackground(0xFF000080);
    QXI_ParticleSystemMech* mech = MakeLine(0x0000FF00, 1, [&](QXI_GrovingLine& line) {
      ThreePasses(line);
      if (!c.image) line.lineParams.images.Set(DS_NamedFileLinkData());
    });
    EXPECT_EQ(mech->NeedsPrepass(), 3);
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_TRUE(BackBuffer().AllRgb(0x000080)) << "the picture stays";
  }
}

TEST_F(LineDrawTest, AHeadsPassIsItsLineLast) {
  // Only the head's glow reads the scene: one pass, and nothing of the line follows it.
  QXI_GrovingLine growing;
  growing.showHead.Set(1);
  QXI_WavingLine waving;
  waving.end.Set(D3DXVECTOR3(56, 16, 0));
  waving.showHead.Set(1);
  QXI_ShootingLine shooting;
  shooting.showHeads.Set(1);
  for (QXI_ParticleSystemCtrl* line :
       std::initializer_list<QXI_ParticleSystemCtrl*>{&growing, &waving, &shooting}) {
    SCOPED_TRACE(line->GetKind());
    objects.clear();
    auto* recording = new particle_draw::RecordingLight();
    light.reset(recording);
    ShowBackground(0xFF000080);
    line->params.glowMode.Set(2);
    auto* mech = static_cast<QXI_ParticleSystemMech*>(line->CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    EXPECT_EQ(mech->NeedsPrepass(), 1);
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(recording->handOvers, std::vector<bool>{false});
  }
}

TEST_F(LineDrawTest, TwoLinesAndAGlowingSystemTakeEveryPassTheyAnnounce) {
  for (const bool effects : {false, true}) {
    SCOPED_TRACE(effects ? "with their effects" : "without effects");
    objects.clear();
    if (effects) StoreEffects(true);
    ShowBackground(0xFF000080);
    EXPECT_EQ(MakeLine(0x0000FF00, 1, ThreePasses)->NeedsPrepass(), 3);
    EXPECT_EQ(MakeLine(0x000000FF, 7)->NeedsPrepass(), 1);  // a technique past 1 multiplies
    EXPECT_EQ(MakeSystem(0, 2)->NeedsPrepass(), 1);
    EXPECT_EQ(DrawFrame(), 0);
    const Pixels pixels = BackBuffer();
    for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {1, 30}, {62, 30}})
      ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);
  }
}

TEST_F(LineDrawTest, MultiplyGoesThroughTheSurface) {
  std::vector<std::shared_ptr<EffectRecord>> records;
  {
    RecordingEffects recording;
    ShowBackground(0xFF808080);
    StoreEffect();
    QXI_ParticleSystemMech* mech = MakeLine(0x000000FF, 1);
    EXPECT_EQ(mech->NeedsPrepass(), 1);
    EXPECT_EQ(DrawFrame(), 0);  // the capture it asked for was taken
    records = recording.made();
    objects.clear();
    light.reset();
    document.reset();
  }
  // The ribbon's effect is the one that composes.
  const auto ribbon =
      std::find_if(records.begin(), records.end(), [](const std::shared_ptr<EffectRecord>& r) {
        return std::count(r->calls.begin(), r->calls.end(), "SetTechnique BlendNormal") > 0;
      });
  ASSERT_NE(ribbon, records.end());
  const EffectRecord& record = **ribbon;
  const std::vector<std::string>& calls = record.calls;
  const auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  // The ribbon is drawn normally (into the surface) before the composing technique, whose
  // background is set first.
  EXPECT_LT(at("SetTechnique BlendNormal"), at("SetTexture Background"));
  EXPECT_LT(at("SetTexture Background"), at("SetTechnique BlendMultiplay"));
  EXPECT_LT(at("SetTechnique BlendMultiplay"), static_cast<std::ptrdiff_t>(calls.size()));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetTechnique BlendMultiplay"), 1);
  EXPECT_TRUE(record.Balanced());
  EXPECT_EQ(record.references, 0);
}

// A ribbon's length changes every frame: its buffer grows by doubling, not to each length,
// and never past the quad bound.
TEST_F(LineDrawTest, RibbonBuffersGrowByDoubling) {
  StoreEffect();
  QXI_ParticleSystemMech* mech = MakeLine(0x0000FF00, 0);
  mech->ResizeBuffers(3);
  struct Step {
    uint32_t quads, room;
  };
  const Step steps[] = {{10, 10}, {11, 20},  {25, 40},       {5, 40},       {30, 40},
                        {50, 80}, {90, 160}, {16000, 16000}, {20000, 16384}};
  for (const Step& s : steps) {
    mech->FillBuffer(2, s.quads);
    EXPECT_EQ(mech->Buffer(2).IndexCapacity(), 2 * s.room) << s.quads;
    EXPECT_EQ(mech->QuadCount(2), std::min(s.quads, s.room)) << s.quads;
  }
  mech->FillBuffer(9, 4);  // past the buffers nothing happens
  EXPECT_EQ(mech->QuadCount(9), 0u);
}

}  // namespace
