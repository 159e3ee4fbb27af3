#include "demo/demo_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/base/fx_constructor.h"
#include "objects/generators/particles_obj.h"
#include "objects/generators/tex_particle_generator.h"
#include "objects/three_d/local_clock.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/system/constructor.h"
#include "player/render/device.h"
#include "player/scene/render_object.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"
#include "support/allocation_counter.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/pixels.h"
#include "support/gfx/test_window.h"

namespace {

// Whether the colour `a` differs from `b` by more than `tolerance` in some channel; with
// `brighter`, only where that channel is brighter in `a`.
bool Differs(uint32_t a, uint32_t b, int tolerance, bool brighter = false) {
  for (int shift : {0, 8, 16}) {
    const int step = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (step > tolerance || (!brighter && step < -tolerance)) return true;
  }
  return false;
}

// Pixels where `a` differs from `b` (see Differs). Pictures of other sizes differ
// everywhere.
int ChangedPixels(const Pixels& a, const Pixels& b, int tolerance, bool brighter = false) {
  if (a.values.size() != b.values.size()) return static_cast<int>(std::max(a.values.size(), b.values.size()));
  int changed = 0;
  for (size_t i = 0; i < a.values.size(); ++i)
    changed += Differs(a.values[i], b.values[i], tolerance, brighter);
  return changed;
}

bool Noon(SYSTEMTIME& time) {
  time = SYSTEMTIME{2024, 6, 5, 14, 12, 0, 0, 0};  // a Friday, at noon
  return true;
}

TEST(DemoProjectTest, TheEmbeddedDemoIsWhatTheGeneratorMakes) {
  // This test program embeds app/demo_project.bin as the player does; after a
  // change to the generator, scripts/make-demo.sh renews the file.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kEmbeddedProjectId), L"DDS");
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  const std::vector<uint8_t> embedded(bytes, bytes + SizeofResource(nullptr, found));
  const std::vector<uint8_t> generated = DemoProjectBytes();
  EXPECT_EQ(embedded.size(), generated.size());
  EXPECT_TRUE(embedded == generated) << "run scripts/make-demo.sh";
  const std::vector<uint8_t> second = DemoProjectBytes();
  EXPECT_TRUE(second == generated);  // the same bytes every time
}

// The player on a small window with the embedded demo, its frames on a manual clock.
class DemoPlayerTest : public ::testing::Test {
 protected:
  explicit DemoPlayerTest(int width = 64, int height = 32) : window(width, height) {}

  void SetUp() override {
    RegisterAllClasses();
    ASSERT_TRUE(player.InitDevice(window.handle(), window.handle(), true));
    player.Framework().SetClock(&clock);
    player.LoadEmbeddedProject(kEmbeddedProjectId);
    player.SetRenderMode(1);
    player.SetVolume(100, false);
  }
  void TearDown() override {
    player.Shutdown();
    SceneContext::MakeCurrent(nullptr);
  }

  void FrameAt(double time) {
    clock.Set(time);
    player.RenderStep();
  }

  // The frame just shown drawn once more, without Present, which may discard the back
  // buffer, and read back.
  Pixels DrawAgain() {
    IDirect3DDevice9* device = CurrentDevice();
    device->BeginScene();
    player.Document()->Draw();
    device->EndScene();
    return ReadBackBuffer(device);
  }

  TestWindow window;
  ManualClock clock;
  ScenePlayer player;
};

TEST_F(DemoPlayerTest, ARunningDemoFrameAllocatesNothing) {
  // The first slide, its camera wandering, the chain of full-screen effects before the last,
  // and the last, drawn through its capture pair. The first frames of each lay it out and
  // make its device objects.
  DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  const auto chain = std::find_if(show->slides.begin(), show->slides.end(), [](const auto& slide) {
    return slide->name.Value() == L"Light, swing and tint";
  });
  ASSERT_NE(chain, show->slides.end());
  const size_t chainIndex = static_cast<size_t>(chain - show->slides.begin());
  double time = 0;
  FrameAt(time);
  for (const size_t slide : {size_t{0}, chainIndex, show->slides.size() - 1}) {
    SCOPED_TRACE(slide);
    // Straight to the slide, laid out as the show's own switch lays it out.
    show->GoToSlide(static_cast<unsigned>(slide));
    for (int frame = 0; frame < 60; ++frame) FrameAt(time += 1 / 60.0);
    AllocationCounter counter;
    for (int frame = 0; frame < 150; ++frame) FrameAt(time += 1 / 60.0);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(show->CurrentSlide(), show->slides[slide].Get());
  }
  for (const auto& object : (*chain)->objects) {
    const auto* brush = dynamic_cast<const DS_BrushObj*>(object.Get());
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->Effect().effect) << "the effects chain found its written effect";
  }
  EXPECT_NE(show->CurrentSlide()->Renderer()->capture.Current(), nullptr)
      << "the last slide draws off-screen";
}

TEST_F(DemoPlayerTest, AWarmTurnOfTheWholeShowAllocatesNothing) {
  // The show played as the player plays it, slide switches included, at a coarse rate that
  // still passes through every fade. The first turn lays out every slide and makes its
  // device objects. Objects keep their particles while their slide is not shown, so a
  // slide's second visit starts with what its first left, and the free lists that all
  // slides share hold every slide's leftovers at once: the second turn is the first that
  // repeats, and the third reuses all that the show has grown.
  DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  const size_t count = show->slides.size();
  ASSERT_GE(count, 2u);
  const auto current = [&] {
    const auto shown = std::find_if(show->slides.begin(), show->slides.end(),
                                    [&](const auto& slide) { return slide.Get() == show->CurrentSlide(); });
    return static_cast<size_t>(shown - show->slides.begin());
  };
  double time = 0;
  // The frames of each slide in one turn, from the first slide until the show comes back
  // to it, into `frames`, which the counted turn must not allocate. Each frame draws from a
  // seed of its slide and its place in it, so that every turn does the same work.
  const auto playTurn = [&](std::vector<int>& frames) {
    std::fill(frames.begin(), frames.end(), 0);
    const size_t first = current();
    size_t slide = first;
    for (int frame = 0; frame < 16 * 600 && slide < count; ++frame) {
      std::srand(static_cast<unsigned>(slide * 4096 + static_cast<size_t>(frames[slide]++)) * 2654435761u);
      FrameAt(time += 1 / 16.0);
      const size_t next = current();
      if (next == first && slide != first) break;
      slide = next;
    }
  };
  FrameAt(time);
  // Slide 0 is shown from the first frame; here it fades in as after every switch.
  show->GoToSlide(0);
  std::vector<int> warm(count), counted(count);
  playTurn(warm);
  playTurn(warm);
  AllocationCounter counter;
  playTurn(counted);
  EXPECT_EQ(counter.Count(), 0) << counter.Bytes() << " bytes";
  EXPECT_EQ(std::count(counted.begin(), counted.end(), 0), 0) << "every slide is shown";
  EXPECT_EQ(counted, warm) << "every turn shows the same frames";
}

TEST_F(DemoPlayerTest, OnlyTheSlideShownHoldsACapturePair) {
  // Device memory does not grow with the slides shown: a slide makes its capture pair when
  // a frame draws off-screen and gives it back when it is left.
  const DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  int mostHeld = 0;
  bool anyHeld = false;
  for (double time = 0; time < 2 * 6.0 * static_cast<double>(show->slides.size()); time += 0.25) {
    FrameAt(time);
    int held = 0;
    for (const auto& slide : show->slides) {
      const bool holds = slide && slide->Renderer() && slide->Renderer()->capture.Current();
      held += holds ? 1 : 0;
      if (holds) {
        EXPECT_EQ(slide.Get(), show->CurrentSlide()) << time;
      }
    }
    mostHeld = std::max(mostHeld, held);
    anyHeld = anyHeld || held > 0;
  }
  EXPECT_LE(mostHeld, 1);
  EXPECT_TRUE(anyHeld) << "a slide of the demo draws off-screen";
}

TEST_F(DemoPlayerTest, TurnsOfTheShowKeepNoMoreMemoryOnceWarm) {
  // Each turn shows every slide from its start, and each showing makes the slide's run-time
  // objects anew. Their off-screen targets go back with them, so the document holds no more
  // after a second turn than after the first. Heap storage that only grows reaches the
  // largest random population over the first turns; after that a turn keeps next to
  // nothing of what the first one made.
  const DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  double turn = 0;
  for (const auto& slide : show->slides) {
    const DS_SlideContainer::Times times = slide->ShowTimes();
    turn += times.in + times.hold + times.out;
  }
  double time = 0;
  const auto playTurn = [&] {
    const AllocationCounter counter;
    for (const double end = time + turn; time < end; time += 0.5) FrameAt(time);
    return counter.Held();
  };
  const int64_t first = playTurn();
  const size_t targets = show->resources->TextureCopyCount();
  EXPECT_GT(targets, 0u) << "the demo's effects draw through targets";
  playTurn();
  EXPECT_EQ(show->resources->TextureCopyCount(), targets);
  const int64_t third = playTurn();
  EXPECT_EQ(show->resources->TextureCopyCount(), targets);
  EXPECT_LE(third, first / 20);
}

// ---- Every object shows ------------------------------------------------------------------

// The player on a window of the demo picture's size, one window pixel per scene pixel.
class DemoObjectsTest : public DemoPlayerTest {
 protected:
  DemoObjectsTest() : DemoPlayerTest(kDemoPictureWidth, kDemoPictureHeight) {}
};

// What a row turns off to see its part of the frame go.
enum class Off {
  Object,      // the object itself
  Light,       // the slide's own light, drawn as a plain light showing the same picture
  NodeShadow,  // the first picture node's drop shadow
  NodeGlow,    // the first picture node's outer glow
};

// How a row's part shows in the frame. It brightens some pixels by default: a part that
// draws untextured or black over the night sky darkens only, and does not count as shown.
constexpr int kBrightens = 0;
constexpr int kDarkens = 1;         // any change counts: it may shade the scene
constexpr int kMovesWhenDrawn = 2;  // it moves on at each draw, so two draws of a frame differ
constexpr int kMoves = 4;           // it changes between two frames 0.3 s apart, where the rest stays
constexpr int kTakesItsColour = 8;  // it adds red, green and blue as its generator's colour A holds them

// One object of the demo (or one part of it) and whether the table shows it on its slide.
struct ShowRow {
  const wchar_t* slide;
  int object;  // index in the slide's list; -1 with Off::Light
  const char* what;
  Off off = Off::Object;
  // Seconds into the slide from which the row looks for a frame with its object's timeline
  // on; the slide is fully shown from 1 s to 5 s.
  float from = 1.2f;
  // Why the table cannot show it.
  const char* unshown = nullptr;
  // How it shows: kBrightens unless flagged.
  int look = kBrightens;
};

constexpr int kLight = -1;

// In show order; within a slide, in the order of `from`.
const ShowRow kShowRows[] = {
    {L"Wandering camera", kLight, "the picture", Off::Light, 1.2f,
     "a plain light: its picture is all the slide draws"},
    {L"Still picture, a chime now and then", 0, "chime", Off::Object, 1.2f, "a sound: it draws nothing"},
    {L"Particles", 0, "vortex with its glow"},
    {L"Particles", 1, "field of stars"},
    {L"Particles", 2, "fountain"},
    {L"Lines", 0, "waving ribbon"},
    {L"Lines", 1, "turning picture"},
    {L"Lines", 2, "shots"},
    {L"Lines", 3, "growing line"},
    {L"Lines", 4, "sliding line"},
    {L"Lines", 5, "light walking a path"},
    {L"Light and rain", 0, "rays of light", Off::Object, 2.5f},
    {L"Light and rain", 1, "rain on the glass"},
    {L"Light and rain", 2, "fireflies"},
    {L"Sprites", 0, "flower"},
    {L"Sprites", 1, "sparkles"},
    {L"Sprites", 2, "fish"},
    {L"Sprites", 3, "grass"},
    {L"Sprites", 4, "rain"},
    {L"Glow and shade over the scene", 0, "fountain screening its glow"},
    {L"Glow and shade over the scene", 1, "ribbon multiplying the picture", Off::Object, 1.2f, nullptr,
     kDarkens},
    {L"Texts, a burst and a bolt", 0, "text link"},
    {L"Texts, a burst and a bolt", 1, "scrolling text"},
    {L"Texts, a burst and a bolt", 2, "explosion"},
    {L"Texts, a burst and a bolt", 3, "glowing discharge"},
    {L"Butterflies, a clock and falling leaves", 0, "clock"},
    {L"Butterflies, a clock and falling leaves", 1, "butterflies"},
    {L"Butterflies, a clock and falling leaves", 2, "falling leaves"},
    {L"Butterflies, a clock and falling leaves", 3, "three-dimensional text"},
    {L"Node sparks with glow", 0, "sparks"},
    {L"Node sparks with glow", 0, "their glow dodged over the scene", Off::NodeGlow},
    {L"Smoke, falling stars and fireworks", 0, "fireworks"},
    {L"Smoke, falling stars and fireworks", 1, "falling stars"},
    {L"Smoke, falling stars and fireworks", 2, "smoke"},
    {L"Ribbons and trails", 0, "swarm with trails"},
    {L"Ribbons and trails", 1, "tapered ribbon"},
    {L"Lightning, letters and a plant", 0, "lightning"},
    {L"Lightning, letters and a plant", 1, "radial rays"},
    {L"Lightning, letters and a plant", 2, "glyph-image letters"},
    {L"Lightning, letters and a plant", 3, "plant"},
    {L"Lightning, letters and a plant", 4, "spark on a path"},
    {L"Air brushes", 0, "twinkling stars"},
    {L"Air brushes", 1, "aurora", Off::Object, 1.2f, nullptr, kTakesItsColour},
    {L"Air brushes", 2, "blings"},
    {L"Air brushes", 3, "custom brush puffs"},
    {L"A tree: swarm, traces, sparks and a bolt", 0, "tree"},
    {L"A sprite text and a text picture", 0, "sprite text"},
    {L"A sprite text and a text picture", 1, "text picture"},
    {L"Node sparks: a shadow and two glows", 0, "sparks"},
    {L"Node sparks: a shadow and two glows", 0, "their shadow", Off::NodeShadow, 1.2f, nullptr, kDarkens},
    {L"Node sparks: a shadow and two glows", 1, "sparks"},
    {L"Node sparks: a shadow and two glows", 1, "their glow laid over the scene", Off::NodeGlow},
    {L"Node sparks: a shadow and two glows", 2, "sparks"},
    {L"Node sparks: a shadow and two glows", 2, "their glow screened over the scene", Off::NodeGlow},
    {L"A golden firework, bees and smoke", 0, "firework laid over the sky"},
    {L"A golden firework, bees and smoke", 1, "wandering bees"},
    {L"A golden firework, bees and smoke", 2, "smoke through its effect"},
    {L"Code rain", kLight, "falling code", Off::Light, 1.2f, nullptr, kMovesWhenDrawn},
    {L"Water rings", kLight, "rings on the water", Off::Light},
    {L"Flames and heat haze", kLight, "fire band and haze", Off::Light, 1.2f, nullptr, kMoves},
    {L"Flames and heat haze", 0, "fire along the ground", Off::Object, 1.2f, nullptr, kMoves},
    {L"Under water", kLight, "water over the picture", Off::Light},
    {L"Under water", 0, "fish"},
    {L"Lake", kLight, "lake mirroring the picture", Off::Light},
    {L"Light, swing and tint", 0, "golden tint"},
    {L"Light, swing and tint", 1, "swing"},
    {L"Light, swing and tint", 2, "flickering light", Off::Object, 1.2f, nullptr, kDarkens},
    {L"Glass ball", kLight, "picture in a glass ball", Off::Light},
};

// More than a rounding step in a colour channel.
constexpr int kStep = 16;

// Pixels that change from `whole` to `wholeLater` while the frames without the part stay.
int OwnChanges(const Pixels& whole, const Pixels& wholeLater, const Pixels& without,
               const Pixels& withoutLater) {
  int changed = 0;
  for (size_t i = 0; i < whole.values.size() && i < wholeLater.values.size(); ++i)
    if (Differs(whole.values[i], wholeLater.values[i], kStep) &&
        !Differs(without.values[i], withoutLater.values[i], kStep))
      ++changed;
  return changed;
}

// Red, green and blue as fractions of the largest of them; all 0 for black.
template <class T>
void Proportions(const T (&channels)[3], double (&out)[3]) {
  const double largest = static_cast<double>(*std::max_element(channels, channels + 3));
  for (int c = 0; c < 3; ++c) out[c] = largest > 0 ? static_cast<double>(channels[c]) / largest : 0;
}

// The red, green and blue that `whole` adds over `without`, summed over the pixels.
void SummedBrightening(const Pixels& whole, const Pixels& without, int64_t (&sums)[3]) {
  for (size_t i = 0; i < whole.values.size() && i < without.values.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      sums[c] += std::max(0, static_cast<int>((whole.values[i] >> shift) & 0xFF) -
                                 static_cast<int>((without.values[i] >> shift) & 0xFF));
    }
}

// The red, green and blue bytes of the colour A of a generator's run-time object.
bool GeneratorColourA(QXI_RenderObj* object, int (&rgb)[3]) {
  const auto* run = dynamic_cast<DS_ParticlesObj*>(object);
  const auto* generator = run ? dynamic_cast<const DS_TexParticleGenerator*>(run->Generator()) : nullptr;
  if (!generator) return false;
  const unsigned long colour = generator->colourA.Value();
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>((colour >> (8 * c)) & 0xFF);
  return true;
}

// The first picture node of a node system, depth first.
QXI_PtclSysNode_Picture* FirstPicture(QXI_PtclSys_Node& node) {
  if (auto* picture = dynamic_cast<QXI_PtclSysNode_Picture*>(&node)) return picture;
  for (const auto& child : node.children.Value())
    if (QXI_PtclSysNode_Picture* found = child ? FirstPicture(*child) : nullptr) return found;
  return nullptr;
}

bool IsPlainLight(const DS_2D_Light& light) { return typeid(light) == typeid(DS_2D_Light); }

TEST_F(DemoObjectsTest, EveryObjectShowsOnItsSlide) {
  DS_SlideShow_Light* show = player.Document();
  ASSERT_NE(show, nullptr);
  const auto slideNamed = [&](const wchar_t* name) -> DS_SlideContainer* {
    for (const auto& slide : show->slides)
      if (slide && slide->name.Value() == name) return slide.Get();
    return nullptr;
  };

  // The table stays complete: every slide, every object and every light of its own has a
  // row, and every row names what is there.
  for (const ShowRow& row : kShowRows) {
    DS_SlideContainer* slide = slideNamed(row.slide);
    ASSERT_NE(slide, nullptr) << "no slide " << testing::PrintToString(std::wstring(row.slide));
    ASSERT_TRUE(row.object == kLight ? row.off == Off::Light
                                     : row.object < static_cast<int>(slide->objects.size()))
        << row.what;
  }
  for (const auto& slide : show->slides) {
    const std::wstring name = slide->name.Value();
    SCOPED_TRACE(testing::PrintToString(name));
    const auto listed = [&](int object, Off off) {
      return std::any_of(std::begin(kShowRows), std::end(kShowRows), [&](const ShowRow& row) {
        return row.slide == name && row.object == object && (object == kLight || row.off == off);
      });
    };
    EXPECT_TRUE(std::any_of(std::begin(kShowRows), std::end(kShowRows), [&](const ShowRow& row) {
      return row.slide == name;
    })) << "a slide without a row";
    if (!IsPlainLight(*slide->Renderer())) {
      EXPECT_TRUE(listed(kLight, Off::Light)) << "its light has no row";
    }
    for (int n = 0; n < static_cast<int>(slide->objects.size()); ++n)
      EXPECT_TRUE(listed(n, Off::Object)) << "object " << n << " has no row";
  }

  // Each row: the frame drawn whole, drawn again the same, and drawn without the row's part.
  // Random draws start from one seed in each frame, so the same frame draws the same.
  const auto draw = [&] {
    std::srand(11);
    IDirect3DDevice9* device = CurrentDevice();
    device->BeginScene();
    show->Draw();
    device->EndScene();
    return ReadBackBuffer(device);
  };
  const auto drawWithout = [&](const ShowRow& row, DS_SlideContainer& slide) {
    if (row.off == Off::Light) {
      DS_SafePtr<DS_2D_Light> own = slide.renderer;
      DS_SafePtr<DS_2D_Light> plain(new DS_2D_Light());
      plain->imageLink = own->imageLink;
      plain->RestoreDeviceObjects();
      QuadCorners full;
      full.SetFullScreen();
      plain->SetViewRect(full);
      plain->SetRenderStates();
      slide.renderer = plain;
      const Pixels pixels = draw();
      slide.renderer = own;
      own->SetRenderStates();
      return pixels;
    }
    QXI_RenderObj& object = *slide.objects[static_cast<size_t>(row.object)];
    if (row.off == Off::Object) {
      object.SetEnabled(false);
      const Pixels pixels = draw();
      object.SetEnabled(true);
      return pixels;
    }
    auto* system = dynamic_cast<QXI_PtclSys_Obj*>(&object);
    QXI_PtclSysNode_Picture* picture =
        system && system->System()->root ? FirstPicture(*system->System()->root) : nullptr;
    EXPECT_NE(picture, nullptr) << "not a node system with a picture node";
    if (!picture) return draw();
    MediaParamT<int>& enabled = row.off == Off::NodeShadow ? picture->shadow.enabled : picture->glow.enabled;
    EXPECT_NE(enabled.Value(), 0) << "the option is off already";
    enabled.Set(0);
    const Pixels pixels = draw();
    enabled.Set(1);
    return pixels;
  };

  constexpr int kShows = 12;  // pixels; the smallest object changes about twice as many
  FrameAt(0);
  double time = 0;
  const DS_SlideContainer* shown = nullptr;
  for (const ShowRow& row : kShowRows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.slide)) + " " + row.what);
    if (row.unshown) continue;
    DS_SlideContainer* slide = slideNamed(row.slide);
    if (slide != shown) {
      show->GoToSlide(static_cast<unsigned>(std::find_if(show->slides.begin(), show->slides.end(),
                                                         [&](const auto& s) { return s.Get() == slide; }) -
                                            show->slides.begin()));
      shown = slide;
      std::srand(7);
    }
    // The first frame from `from` on with the object's timeline on, while the slide shows.
    QXI_RenderObj* object =
        row.object == kLight ? nullptr : slide->objects[static_cast<size_t>(row.object)].Get();
    const auto ready = [&] {
      return time - show->slideStartTime >= row.from &&
             (!object || object->GetTiming()->Current()->GetState() == kTimelineOn);
    };
    while (!ready() && time - show->slideStartTime < 5.0) FrameAt(time += 0.1);
    ASSERT_TRUE(ready()) << "its timeline is never on while the slide shows";

    const Pixels whole = draw();
    if (!(row.look & kMovesWhenDrawn)) {
      EXPECT_EQ(ChangedPixels(whole, draw(), kStep), 0) << "the same frame drew differently";
    }
    const Pixels without = drawWithout(row, *slide);
    const int changed = ChangedPixels(whole, without, kStep, !(row.look & kDarkens));
    EXPECT_GE(changed, kShows) << "does not show";
    if (row.look & kTakesItsColour) {
      int stored[3] = {};
      ASSERT_TRUE(GeneratorColourA(object, stored)) << "not a generator with a colour";
      int64_t added[3] = {};
      SummedBrightening(whole, without, added);
      double want[3], got[3];
      Proportions(stored, want);
      Proportions(added, got);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 0.2)
            << "channel " << c << " of what it adds: red, green, blue " << added[0] << ", " << added[1]
            << ", " << added[2] << " for colour " << stored[0] << ", " << stored[1] << ", " << stored[2];
    }
    if (row.look & kMoves) {
      for (int step = 0; step < 3; ++step) FrameAt(time += 0.1);
      const Pixels wholeLater = draw();
      const Pixels withoutLater = drawWithout(row, *slide);
      EXPECT_GE(OwnChanges(whole, wholeLater, without, withoutLater), kShows) << "stands still";
    }
  }
}

TEST_F(DemoPlayerTest, EverySlideShowsTheSameAfterADeviceReset) {
  // A reset in the middle of each slide reads the embedded project again from its start;
  // the same slide at the same time after it is then the same picture as before it. Each
  // project is read after one seed and each slide played after another, and the clock
  // shows a fixed time, so the two pictures come from the same draws.
  const struct FixedClockTime {
    LocalTimeSource previous = SetLocalTimeSource(Noon);
    ~FixedClockTime() { SetLocalTimeSource(previous); }
  } noon;
  const auto resetDevice = [&] {
    std::srand(5);
    return player.Framework().ResetDevice();
  };
  // A frame at 0 (after a reset, the project's first) drawn a second time, then the slide
  // two seconds on.
  const auto showSlide = [&](unsigned slide) {
    double time = 0;
    FrameAt(time);
    DrawAgain();
    std::srand(11);
    player.Document()->GoToSlide(slide);
    while (time < 2.0) FrameAt(time += 0.25);
    EXPECT_EQ(player.Document()->CurrentSlide(), player.Document()->slides[slide].Get());
    return DrawAgain();
  };
  ASSERT_TRUE(resetDevice());
  const unsigned count = static_cast<unsigned>(player.Document()->slides.size());
  for (unsigned slide = 0; slide < count; ++slide) {
    SCOPED_TRACE(::testing::Message() << slide << " " << player.Document()->slides[slide]->name.Value());
    const Pixels before = showSlide(slide);
    EXPECT_FALSE(before.AllRgb(0));
    ASSERT_TRUE(resetDevice());
    const Pixels after = showSlide(slide);
    EXPECT_EQ(ChangedPixels(before, after, 2), 0);
  }
}

}  // namespace
