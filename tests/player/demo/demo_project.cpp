#include "demo/demo_project.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/timing/timelines.h"
#include "demo/demo_nodes.h"
#include "demo/demo_support.h"
#include "effects/fire/fire_fx.h"
#include "effects/lights/fake_lake_light.h"
#include "effects/lights/glass_ball_light.h"
#include "effects/lights/matrix_code_light.h"
#include "effects/lights/water_ring_light.h"
#include "effects/shader_lights/fake_underwater.h"
#include "effects/shader_lights/flame_light.h"
#include "effects/shaders/direction_fx.h"
#include "effects/shaders/light_fx.h"
#include "objects/generators/air_brush_kinds.h"
#include "objects/generators/animated_font.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/lightning.h"
#include "objects/generators/plant.h"
#include "objects/generators/radial_rays.h"
#include "objects/generators/smoke.h"
#include "objects/generators/sprite_animations.h"
#include "objects/sprite_family/fish.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprite_family/grass.h"
#include "objects/sprite_family/sparkle.h"
#include "objects/sprite_family/stat_obj.h"
#include "objects/text/text_3d.h"
#include "objects/three_d/butterfly.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/falling_leaves.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/ray_of_light.h"
#include "particles_classic/presets/stream_vortex.h"
#include "particles_classic/single/single_particle.h"
#include "particles_classic/system/through_space_ctrl.h"
#include "player/audio/audio_file.h"
#include "player/audio/wav_sound.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/slides/slide_show.h"
#include "support/archive_writer.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/letter_mesh.h"
#include "support/gfx/x_mesh.h"

namespace {

std::vector<uint8_t> Picture(DemoBackdrop backdrop) {
  std::vector<uint32_t> pixels;
  pixels.reserve(kDemoPictureWidth * kDemoPictureHeight);
  for (uint32_t y = 0; y < kDemoPictureHeight; ++y)
    for (uint32_t x = 0; x < kDemoPictureWidth; ++x) pixels.push_back(DemoPicturePixel(backdrop, x, y));
  return MakeDdsImage(kDemoPictureWidth, kDemoPictureHeight, pixels);
}

// A mono 16-bit WAV at 22050 Hz: a four-note phrase, each note faded in and out so that
// the loop does not click.
std::vector<uint8_t> Melody(const float (&notes)[4]) {
  constexpr uint32_t kRate = 22050;
  constexpr float kNoteSeconds = 0.4f;
  const uint32_t perNote = static_cast<uint32_t>(kNoteSeconds * kRate);
  const uint32_t samples = perNote * 4;
  ArchiveWriter w;
  w.Raw("RIFF", 4).UInt(36 + samples * 2).Raw("WAVE", 4);
  w.Raw("fmt ", 4).UInt(16).Short(1).Short(1).UInt(kRate).UInt(kRate * 2).Short(2).Short(16);
  w.Raw("data", 4).UInt(samples * 2);
  for (float hertz : notes) {
    for (uint32_t i = 0; i < perNote; ++i) {
      const float envelope = std::fmin(1.0f, std::fmin(i, perNote - i) / 600.0f);
      w.Short(static_cast<int16_t>(9000.0f * envelope * std::sin(6.2831853f * hertz * i / kRate)));
    }
  }
  return w.bytes();
}

// The key of slide `index`'s picture.
FileLinkKey SlidePictureKey(int index) {
  return {std::wstring(L"demo-slide-") + std::to_wstring(index + 1) + L".dds", index};
}

DS_SafePtr<DS_SlideContainer> Slide(DS_DocResManager& document, int index, const wchar_t* name,
                                    int cameraMode, DemoBackdrop backdrop = DemoBackdrop::Night) {
  DS_SafePtr<DS_SlideContainer> slide(new DS_SlideContainer());
  slide->name.Set(name);
  slide->fadeIn.Set(1.0f);
  slide->fadeOut.Set(1.0f);
  slide->hold.Set(4.0f);
  slide->renderer = DS_SafePtr<DS_2D_Light>(new DS_2D_Light());
  slide->renderer->imageLink = StoreImage(document, SlidePictureKey(index), Picture(backdrop));
  slide->renderer->camera.cameraMode.Set(cameraMode);
  return slide;
}

DS_SafePtr<DS_AudioFile> Track(const wchar_t* name, const float (&notes)[4], uint32_t volume) {
  DS_SafePtr<DS_AudioFile> track(new DS_AudioFile());
  track->name = name;
  track->data.SetName(std::wstring(L"demo-") + name + L".wav");
  const std::vector<uint8_t> bytes = Melody(notes);
  track->data.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  track->volumeScale.Set(volume);
  return track;
}

// A chime stored with the project and played now and then on the second slide by a random
// timeline.
DS_SafePtr<QXI_RenderObj> Chime(DS_DocResManager& document) {
  const FileLinkKey key{L"demo-chime.wav", 0};
  StoredResource clip(key.name);
  const std::vector<uint8_t> bytes = Melody({1318.5f, 1568.0f, 2093.0f, 1568.0f});
  clip.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document.GetStoredResources(ResourceKey(key)).push_back(clip);
  DS_WAV_Constructor chime;
  chime.name = L"Chime";
  chime.id = DemoId(0x0001, 1);
  chime.link = DS_FileLink3(key);
  chime.volume.Set(70);
  chime.timing.Set(kTimingRandom);
  return DS_SafePtr<QXI_RenderObj>(chime.CreateRenderObject());
}

template <class Alpha>
DS_NamedFileLinkData WhiteImage(DS_DocResManager& document, const wchar_t* name, Alpha alpha) {
  return FiledImage(document, name, ImageBytes(16, 16, [&](float dx, float dy) {
                      return AlphaBits(alpha(dx, dy)) | 0xFFFFFF;
                    }));
}

// The particle image: a soft disc.
DS_NamedFileLinkData ParticleImage(DS_DocResManager& document) {
  return WhiteImage(document, L"demo-particle.dds",
                    [](float dx, float dy) { return 1 - std::sqrt(dx * dx + dy * dy); });
}

// The ribbon image: ribbons run along v, so it is soft across u and even along v.
DS_NamedFileLinkData RibbonImage(DS_DocResManager& document) {
  return WhiteImage(document, L"demo-ribbon.dds", [](float dx, float) { return 1 - dx * dx; });
}

// The particle effect, stored under the systems' link.
const FileLinkKey kParticleEffect{L"demo-particle.fxo", 0};

void StoreParticleEffect(DS_DocResManager& document) {
  const std::vector<uint8_t> bytes = LibraryEffectBytes("ClassicParticleEffect");
  StoredResource effect(kParticleEffect.name);
  effect.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document.GetStoredResources(ResourceKey(kParticleEffect)).push_back(effect);
  // The glow's blur runs on the resource module's effect, filed under its module and id.
  const std::vector<uint8_t> module = LibraryEffectBytes("ParticleEffect");
  const FileLinkKey blur = AuxEffectLink().Value();
  StoredResource blurEffect(202, blur.name);
  blurEffect.SetBytes(module.data(), static_cast<uint32_t>(module.size()));
  document.GetStoredResources(ResourceKey(blur)).push_back(blurEffect);
}

void LookOf(ParticleSystemParams& params, const DS_NamedFileLinkData& image, uint32_t colorref,
            unsigned size) {
  params.images.Set(image);
  params.effect.Set(kParticleEffect);
  params.colours.colours.Value() = {colorref};
  params.size.Set(size);
  for (FourPercentParams* envelope : {&params.sizeEnvelope, &params.opacityEnvelope}) {
    envelope->startScale.Set(100);
    envelope->endScale.Set(100);
  }
  params.opacityEnvelope.endScale.Set(0);  // fade out towards the end of life
}

// A fountain rising from `at` under gravity, `range` high, `spread` degrees either side of
// straight up, `rate` a stored emission rate.
QXI_FontainPtclSys Fountain(const DS_NamedFileLinkData& image, uint32_t colorref, const D3DXVECTOR3& at,
                            unsigned rate, unsigned range, unsigned spread) {
  QXI_FontainPtclSys fountain;
  LookOf(fountain.params, image, colorref, 3);
  fountain.counter.rate.Set(rate);
  fountain.emitter.point.Set(at);
  fountain.params.flags |= ParticleSystemParams::kGravity;
  fountain.params.gravityDirection.Set(1);
  fountain.params.gravity.Set(4);
  fountain.speed.Set(6);
  fountain.range.Set(range);
  fountain.direction.Set(90);
  fountain.spread.Set(spread);
  return fountain;
}

// Particles: a fountain rising from the bottom, a vortex turning beside it and a field of
// stars flying towards the viewer.
std::vector<DS_SafePtr<QXI_RenderObj>> Particles(DS_DocResManager& document, int slide) {
  StoreParticleEffect(document);
  const DS_NamedFileLinkData image = ParticleImage(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  QXI_VortexPtclSys vortex;
  vortex.id = DemoId(0x0002, slide);
  LookOf(vortex.params, image, 0x00FFC080, 2);
  vortex.emitter.point.Set(D3DXVECTOR3(140, 18, 0));
  vortex.counter.rate.Set(200);  // 40 a second
  vortex.radialSpeed.Set(3);
  vortex.swirl.Set(100);
  vortex.arms.Set(3);
  vortex.armWidth.Set(20);
  vortex.armTurn.Set(15);
  vortex.radiusLimit.Set(16);
  vortex.params.glowMode.Set(1);
  vortex.params.glowColor.Set(0x0040A0FF);
  vortex.params.glowBrightness.Set(150);
  objects.emplace_back(vortex.CreateRenderObject());

  QXI_ThroughSpaceCtrl field;
  field.id = DemoId(0x0006, slide);
  LookOf(field.params, image, 0x00FFFFFF, 1);
  field.emitter.counter.rate.Set(100);  // 20 a second
  field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
  field.focus.Set(D3DXVECTOR3(91, 18, 0));
  // Near ones grow without bound: they fade out over the second half of their flight.
  field.params.opacityEnvelope.endFraction.Set(50);
  objects.emplace_back(field.CreateRenderObject());

  QXI_FontainPtclSys fountain = Fountain(image, 0x0080C0FF, D3DXVECTOR3(60, 32, 0), 150, 48, 40);
  fountain.id = DemoId(0x0003, slide);
  objects.emplace_back(fountain.CreateRenderObject());
  return objects;
}

void AddSplinePoints(SplinePath& path, std::initializer_list<D3DXVECTOR3> points) {
  for (const D3DXVECTOR3& at : points) path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(at));
}

// A manual timeline of one interval in a loop of `loopHundredths`.
void RunManually(QXI_SmartTiming& timing, unsigned int loopHundredths, const KeyInterval& interval) {
  timing.Set(kTimingManual);
  if (auto* manual = dynamic_cast<QXI_ManualTimeLine*>(timing.Current())) {
    manual->loopLength.Set(loopHundredths);
    manual->intervals.insert(interval);
  }
}

// Lines: a ribbon swinging across the slide, a picture turning beside it, shots along the
// top, a line growing along the bottom and a line sliding to and fro, each on a manual
// timeline, and a light walking a path.
std::vector<DS_SafePtr<QXI_RenderObj>> Lines(DS_DocResManager& document, int slide) {
  const DS_NamedFileLinkData image = ParticleImage(document);
  const DS_NamedFileLinkData ribbon = RibbonImage(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  QXI_WavingLine wave;
  wave.id = DemoId(0x0004, slide);
  LookOf(wave.params, image, 0x0080FFFF, 3);
  LookOf(wave.lineParams, ribbon, 0x00FFC040, 3);
  wave.start.Set(D3DXVECTOR3(20, 18, 0));
  wave.end.Set(D3DXVECTOR3(120, 18, 0));
  wave.amplitude.Set(8);
  wave.swing.Set(60);
  wave.width.Set(3);
  objects.emplace_back(wave.CreateRenderObject());

  QXI_StaticObject spinner;
  spinner.id = DemoId(0x0005, slide);
  LookOf(spinner.params, image, 0x00FFFFFF, 20);
  spinner.quad.SetCentered(D3DXVECTOR3(150, 18, 0), 24, 24);
  spinner.spinSpeed.Set(225);  // a quarter turn a second
  objects.emplace_back(spinner.CreateRenderObject());

  QXI_ShootingLine shots;
  shots.id = DemoId(0x0007, slide);
  LookOf(shots.params, image, 0x00FFFFFF, 3);
  LookOf(shots.lineParams, ribbon, 0x0040FF80, 2);
  AddSplinePoints(shots.path, {D3DXVECTOR3(0, 4, 0), D3DXVECTOR3(182, 8, 0)});
  shots.counter.minInterval.Set(0.5f);
  shots.counter.maxInterval.Set(1.2f);
  shots.speed.Set(80);
  shots.tailLength.Set(30);
  shots.width.Set(2);
  shots.waveAmplitude.Set(2);
  shots.waveFrequency.Set(100);
  shots.showHeads.Set(1);
  objects.emplace_back(shots.CreateRenderObject());

  QXI_GrovingLine growing;
  growing.id = DemoId(0x0008, slide);
  LookOf(growing.params, image, 0x00FFFFFF, 3);
  LookOf(growing.lineParams, ribbon, 0x004080FF, 2);
  AddSplinePoints(growing.path, {D3DXVECTOR3(20, 32, 0), D3DXVECTOR3(90, 26, 0), D3DXVECTOR3(170, 32, 0)});
  growing.width.Set(2);
  growing.showHead.Set(1);
  RunManually(growing.timing, 600, {0.5f, 5.0f, 1.5f, 4.0f});  // on from 0.5 s to 5 s of every 6 s
  objects.emplace_back(growing.CreateRenderObject());

  // It slides only while its timeline is fully on: 2.6 s of every 3 s, back and forth.
  QXI_SlidingLine sliding;
  sliding.id = DemoId(0x000D, slide);
  LookOf(sliding.params, image, 0x00FFFFFF, 3);
  LookOf(sliding.lineParams, ribbon, 0x00FF60FF, 2);
  AddSplinePoints(sliding.path, {D3DXVECTOR3(5, 30, 0), D3DXVECTOR3(40, 8, 0), D3DXVECTOR3(75, 30, 0),
                                 D3DXVECTOR3(110, 8, 0)});
  sliding.width.Set(4);
  sliding.slideLength.Set(40);
  sliding.slideMode.Set(1);
  sliding.showHead.Set(1);
  sliding.widthTaper.startFraction.Set(50);  // the tail narrows to a point
  RunManually(sliding.timing, 300, {0.1f, 3.0f, 0.2f, 2.8f});
  objects.emplace_back(sliding.CreateRenderObject());

  QXI_SigleObjectPath walker;
  walker.id = DemoId(0x0009, slide);
  LookOf(walker.params, image, 0x0000FFFF, 80);  // a percentage of the picture's size
  for (const D3DXVECTOR3& at : {D3DXVECTOR3(130, 6, 0), D3DXVECTOR3(175, 18, 0), D3DXVECTOR3(130, 30, 0)})
    walker.path.PointVector().push_back(DS_SafePtr<DX_SmartPnt>::Create(at));
  walker.speed.Set(50);
  objects.emplace_back(walker.CreateRenderObject());
  return objects;
}

// Light and weather: rays of light falling across the slide, rain running down the glass
// and fireflies wandering with their trails.
std::vector<DS_SafePtr<QXI_RenderObj>> LightAndRain(DS_DocResManager& document, int slide) {
  const DS_NamedFileLinkData image = ParticleImage(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_RayOfLight rays;
  rays.id = DemoId(0x000A, slide);
  LookOf(rays.params, image, 0x0080E0FF, 1);
  rays.window.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
  rays.count.Set(5);
  rays.life.Set(60);
  rays.width.Set(20);
  rays.headFraction.Set(20);
  rays.tailFraction.Set(30);
  rays.edgeFade.Set(20);
  objects.emplace_back(rays.CreateRenderObject());

  DS_RainOnGlass rain;
  rain.id = DemoId(0x000B, slide);
  LookOf(rain.params, image, 0x00FFE0C0, 3);
  rain.emitter.geometry.quad.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
  rain.emitter.counter.rate.Set(40);
  rain.gravity.Set(20);
  rain.direction.Set(270);
  objects.emplace_back(rain.CreateRenderObject());

  QXI_Firefly fireflies;
  fireflies.id = DemoId(0x000C, slide);
  LookOf(fireflies.params, image, 0x0040FFC0, 12);
  LookOf(fireflies.tracer.params, image, 0x0040FFC0, 3);
  fireflies.count.Set(8);
  fireflies.stepScale.Set(25);
  fireflies.turnRate.Set(50);
  fireflies.turnTime.Set(50);
  fireflies.area.quad.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
  fireflies.tracer.emitter.counter.rate.Set(50);
  fireflies.tracer.lifetime.Set(80);
  objects.emplace_back(fireflies.CreateRenderObject());
  return objects;
}

// The sprite pictures, each drawn facing right or standing up as its object expects.
DS_ImageFileLink SparkleImage(DS_DocResManager& document) {
  // A soft dot with a four-pointed glint.
  return StoreImage(document, {L"demo-sparkle.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                      const float r = std::sqrt(dx * dx + dy * dy);
                      const float glint =
                          std::fmax(0.0f, 1 - 6 * std::fmin(std::fabs(dx), std::fabs(dy))) * (1 - r);
                      return AlphaBits(std::fmax(1 - 2 * r, glint)) | 0xFFFFFF;
                    }));
}

DS_ImageFileLink FishImage(DS_DocResManager& document) {
  // An orange body with a tail on the left and an eye on the right.
  return StoreImage(document, {L"demo-fish.dds", 0}, ImageBytes(16, 8, [](float dx, float dy) {
                      const float bx = (dx - 0.15f) / 0.75f;
                      const bool body = bx * bx + dy * dy < 1;
                      const bool tail = dx < -0.5f && std::fabs(dy) < (-0.45f - dx) * 1.8f;
                      const bool eye = std::fabs(dx - 0.55f) < 0.1f && std::fabs(dy + 0.25f) < 0.25f;
                      if (eye) return 0xFF101010u;
                      return body || tail ? 0xFFFF9030u : 0u;
                    }));
}

DS_ImageFileLink DropImage(DS_DocResManager& document) {
  // A streak, faint at its top.
  return StoreImage(document, {L"demo-drop.dds", 0}, ImageBytes(4, 16, [](float dx, float dy) {
                      return AlphaBits((1 - std::fabs(dx)) * (dy + 1) * 0.5f) | 0xC0E0FF;
                    }));
}

DS_ImageFileLink BladeImage(DS_DocResManager& document) {
  // A blade narrowing to its tip at the top, darker at its foot.
  return StoreImage(document, {L"demo-blade.dds", 0}, ImageBytes(8, 32, [](float dx, float dy) {
                      const float across = 0.1f + 0.9f * (dy + 1) * 0.5f;
                      if (std::fabs(dx) > across) return 0u;
                      const uint32_t green = 0xC0 - static_cast<uint32_t>((dy + 1) * 0x30);
                      return 0xFF000000u | 0x20u << 16 | green << 8 | 0x30u;
                    }));
}

DS_ImageFileLink FlowerImage(DS_DocResManager& document) {
  // Six pink petals around a yellow heart.
  return StoreImage(document, {L"demo-flower.dds", 0}, ImageBytes(32, 32, [](float dx, float dy) {
                      const float r = std::sqrt(dx * dx + dy * dy);
                      if (r < 0.35f) return 0xFFFFD020u;
                      const float petal = std::cos(6 * std::atan2(dy, dx));
                      return r < 0.95f && petal > 0.3f - r * 0.5f ? 0xFFF070B0u : 0u;
                    }));
}

// Sprites: sparkles twinkling over the sky, fish swimming low, rain falling, grass swaying
// along the bottom and a flower placed at the right, turned a little.
std::vector<DS_SafePtr<QXI_RenderObj>> Sprites(DS_DocResManager& document, int slide) {
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_StatObjConstructor flower;
  flower.id = DemoId(0x000E, slide);
  flower.image = FlowerImage(document);
  flower.size.Set(16);
  flower.rect.centreX.Set(160);
  flower.rect.centreY.Set(12);
  flower.rotationAngle.Set(20);
  objects.emplace_back(flower.CreateRenderObject());

  DS_SparkleConstructor sparkles;
  sparkles.id = DemoId(0x000F, slide);
  sparkles.image = SparkleImage(document);
  sparkles.count.Set(24);
  sparkles.size.Set(5);
  sparkles.colour.Set(0x00A0F0FF);
  sparkles.blendMode.Set(1);
  sparkles.pulseRate = 1.2f;
  sparkles.viewBottom = 0.6f;
  objects.emplace_back(sparkles.CreateRenderObject());

  DS_FishConstructor fish;
  fish.id = DemoId(0x0010, slide);
  fish.image = FishImage(document);
  fish.count.Set(5);
  fish.size.Set(10);
  fish.scaleMin = 0.7f;
  fish.maxSpeedX = 25;
  fish.maxSpeedY = 4;
  fish.viewTop = 0.45f;
  fish.viewBottom = 0.8f;
  objects.emplace_back(fish.CreateRenderObject());

  DS_GrassConstructor grass;
  grass.id = DemoId(0x0011, slide);
  grass.image = BladeImage(document);
  grass.count.Set(45);
  grass.size.Set(10);
  grass.scaleMin = 0.6f;
  grass.swayAmplitude = 8;
  objects.emplace_back(grass.CreateRenderObject());

  DS_RainConstructor rain;
  rain.id = DemoId(0x0012, slide);
  rain.image = DropImage(document);
  rain.count.Set(40);
  rain.size.Set(9);
  rain.flowSpeed = 90;
  // Drops that leave the view come back through their pulse: below its floor a drop starts
  // again somewhere in the view.
  rain.pulseRate = 1.5f;
  rain.pulseMin = 0.2f;
  objects.emplace_back(rain.CreateRenderObject());
  return objects;
}

// The generators' effect.
DS_HLSLEffectFile GeneratorEffect(DS_DocResManager& document) {
  return FiledEffect(document, "GeneratorEffect", {L"assetpak.dll", 116});
}

DS_ImageFileLink PuffImage(DS_DocResManager& document) {
  // A soft, slightly lumpy cloud.
  return StoreImage(document, {L"demo-puff.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                      const float r =
                          std::sqrt(dx * dx + dy * dy) * (1 + 0.15f * std::sin(5 * std::atan2(dy, dx)));
                      return AlphaBits(0.8f * (1 - r)) | 0xFFFFFF;
                    }));
}

DS_ImageFileLink StarImage(DS_DocResManager& document) {
  // Four thin rays about a bright heart.
  return StoreImage(document, {L"demo-star.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                      const float ray = std::fmax(1 - std::fabs(dx) * 8, 1 - std::fabs(dy) * 8);
                      const float heart = 1 - std::sqrt(dx * dx + dy * dy) * 2;
                      return AlphaBits(std::fmax(ray * (1 - std::fabs(dx * dy) * 4), heart)) | 0xFFFFFF;
                    }));
}

DS_ImageFileLink GlowImage(DS_DocResManager& document) {
  // A soft disc, faint at its rim and clear beyond it.
  return StoreImage(document, {L"demo-glow.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                      const float r = std::fmin(1.0f, std::sqrt(dx * dx + dy * dy));
                      return AlphaBits((1 - r) * (1 - r)) | 0xFFFFFF;
                    }));
}

// Generators: smoke rising at the left and drifting right, stars falling across the sky
// with their glows and trails, and fireworks bursting at the right once per turn of their
// timeline.
std::vector<DS_SafePtr<QXI_RenderObj>> Generators(DS_DocResManager& document, int slide) {
  const DS_HLSLEffectFile effect = GeneratorEffect(document);
  const DS_ImageFileLink glow = GlowImage(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_FireworkSimple fireworks;
  fireworks.id = DemoId(0x0013, slide);
  fireworks.effectLink.Set(effect.Value());
  fireworks.images = {glow};
  fireworks.origin.Value() = D3DXVECTOR3(140, 14, 0);
  fireworks.sparkCount.Set(24);
  fireworks.sparkSize.Set(5);
  fireworks.launchSpeed.Set(8);  // 32 pixels per second
  fireworks.glowScale.Set(50);   // three times the spark
  fireworks.colourA.Set(0x0060D0FF);
  fireworks.colourB.Set(0x002050FF);
  fireworks.trailEnabled.Set(1);
  fireworks.trailRate.Set(10);  // 21 a second
  fireworks.trailLife.Set(50);
  fireworks.trailSize.Set(5);
  fireworks.trailSpeed.Set(4);
  // Composed over what lies beneath, stars included.
  fireworks.blendMode.Set(1);
  RunManually(fireworks.timing, 250, {0.1f, 2.1f, 0.3f, 1.6f});
  objects.emplace_back(fireworks.CreateRenderObject());

  DS_FallingStars stars;
  stars.id = DemoId(0x0014, slide);
  stars.effectLink.Set(effect.Value());
  stars.images = {StarImage(document), glow, glow, glow};
  stars.region.SetCentered(D3DXVECTOR3(kDemoPictureWidth / 2.0f, kDemoPictureHeight / 2.0f, 0),
                           kDemoPictureWidth, kDemoPictureHeight);
  stars.starRate.Set(150);  // 3 a second
  stars.fallSpeed.Set(4);   // 32 pixels per second
  stars.fallDirection.Set(250);
  stars.starSize.Set(10);
  stars.glowScale.Set(50);
  stars.fadeInTime.Set(40);
  stars.holdTime.Set(80);
  stars.fadeOutTime.Set(80);
  stars.colourB.Set(0x00FFC080);
  stars.trailEnabled.Set(1);
  stars.trailRate.Set(10);  // 20 a second
  stars.trailLife.Set(40);
  stars.trailSize.Set(50);
  objects.emplace_back(stars.CreateRenderObject());

  // Without an effect the puffs are drawn straight with their picture.
  DS_Smoke smoke;
  smoke.id = DemoId(0x0015, slide);
  smoke.images = {PuffImage(document)};
  // Puffs leave at 100 pixels per second of their own clock; a tenth of the speed of time
  // keeps them 3.2 seconds on the slide while they rise 32 pixels.
  smoke.origin.Value() = D3DXVECTOR3(30, 36, 0);
  smoke.originSpeed.Set(5);
  smoke.emissionRate.Set(40);
  smoke.originLife.Set(8);
  smoke.size.Set(14);
  smoke.direction.Set(90);  // up
  smoke.direction.spread.Set(20);
  smoke.wind.Set(100);  // 100 pixels per second squared to the right
  smoke.colourA.Set(0x00C8C8D0);
  smoke.colourA.transparency.Set(40);
  objects.emplace_back(smoke.CreateRenderObject());
  return objects;
}

DS_ImageFileLink BeeImage(DS_DocResManager& document) {
  // A yellow body with two dark bands, pale wings above it.
  return StoreImage(document, {L"demo-bee.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                      const bool body = dx * dx / 0.5f + (dy - 0.25f) * (dy - 0.25f) / 0.16f < 1;
                      const bool band = std::fabs(dx + 0.15f) < 0.1f || std::fabs(dx - 0.25f) < 0.1f;
                      const bool wing = (dx * dx + (dy + 0.35f) * (dy + 0.35f) * 4) < 0.3f;
                      if (body) return band ? 0xFF201808u : 0xFFFFC828u;
                      return wing ? 0xA0E0F0FFu : 0u;
                    }));
}

// A golden firework laid over the sky at the right, smoke drawn through the generators'
// effect rising at the left, and bees wandering about the middle.
std::vector<DS_SafePtr<QXI_RenderObj>> GoldenFireworks(DS_DocResManager& document, int slide) {
  const DS_HLSLEffectFile effect = GeneratorEffect(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_FireworkSimple fireworks;
  fireworks.id = DemoId(0x0013, slide);
  fireworks.effectLink.Set(effect.Value());
  fireworks.images = {GlowImage(document)};
  fireworks.origin.Value() = D3DXVECTOR3(145, 13, 0);
  fireworks.sparkCount.Set(30);
  fireworks.sparkSize.Set(5);
  fireworks.launchSpeed.Set(7);
  fireworks.glowScale.Set(50);
  fireworks.colourA.Set(0x0040D0FF);
  fireworks.colourB.Set(0x002080FF);
  fireworks.trailEnabled.Set(1);
  fireworks.trailRate.Set(10);
  fireworks.trailLife.Set(60);
  fireworks.trailSize.Set(4);
  fireworks.trailSpeed.Set(3);
  fireworks.blendMode.Set(0);  // laid over what lies beneath
  RunManually(fireworks.timing, 300, {0.1f, 2.4f, 0.3f, 1.9f});
  objects.emplace_back(fireworks.CreateRenderObject());

  DS_BrownAnimation bees;
  bees.id = DemoId(0x0014, slide);
  bees.images = {BeeImage(document)};
  bees.region.SetCentered(D3DXVECTOR3(90, 18, 0), 90, 20);
  bees.spriteCount.Set(6);
  bees.spriteScale.Set(60);    // 10 pixels
  bees.distanceFactor.Set(5);  // at most 20 pixels a second
  bees.turnInterval.Set(10);   // about a second between turns
  bees.steerTime.Set(20);
  objects.emplace_back(bees.CreateRenderObject());

  DS_Smoke smoke;
  smoke.id = DemoId(0x0015, slide);
  smoke.effectLink.Set(effect.Value());
  smoke.images = {PuffImage(document)};
  smoke.origin.Value() = D3DXVECTOR3(25, 36, 0);
  smoke.originSpeed.Set(5);
  smoke.emissionRate.Set(40);
  smoke.originLife.Set(8);
  smoke.size.Set(14);
  smoke.direction.Set(90);
  smoke.direction.spread.Set(20);
  smoke.wind.Set(60);
  smoke.colourA.Set(0x00A0B0E0);
  smoke.colourA.transparency.Set(40);
  objects.emplace_back(smoke.CreateRenderObject());
  return objects;
}

// A 10 x 14 letter from a 5 x 7 pattern of '#', in `argb`, clear elsewhere.
std::vector<uint8_t> GlyphBytes(const char* const (&rows)[7], uint32_t argb) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 10; ++x) pixels.push_back(rows[y / 2][x / 2] == '#' ? argb : 0);
  return MakeDdsImage(10, 14, pixels);
}

// A lightning bolt flashing across the left half on a manual timeline, new at every flash,
// the word "ZAP" in glyph-image letters over a turning fan of rays beside it, a spark
// running to and fro along a zigzag below and a bent plant at the right.
std::vector<DS_SafePtr<QXI_RenderObj>> BoltsAndLetters(DS_DocResManager& document, int slide) {
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  const DS_HLSLEffectFile effect = GeneratorEffect(document);
  // Bright along the middle of the strip, fading to its sides.
  const DS_ImageFileLink strip =
      StoreImage(document, {L"demo-bolt.dds", 0},
                 ImageBytes(16, 16, [](float, float dy) { return AlphaBits(1 - std::fabs(dy)) | 0xFFFFFF; }));

  DS_LightningGN bolt;
  bolt.id = DemoId(0x0016, slide);
  bolt.effectLink.Set(effect.Value());
  bolt.images = {strip};
  bolt.startPoint.Value() = D3DXVECTOR3(16, 2, 0);
  bolt.endPoint.Value() = D3DXVECTOR3(78, 34, 0);
  bolt.coreWidth.Set(2);
  bolt.glowWidth.Set(7);
  bolt.generations.Set(5);
  bolt.jaggedness.Set(70);
  bolt.branchCount.Set(3);
  bolt.subBranchCount.Set(2);
  bolt.branchLength.Set(45);
  bolt.branchAngle.Set(35);
  bolt.taper.Set(70);
  bolt.flicker.Set(40);
  bolt.randomEachTime.Set(1);
  bolt.colourA.Set(0x00FFF0E0);
  bolt.colourB.Set(0x00FF9040);
  bolt.blendMode.Set(1);
  // Grows in 0.3 s, flickers, dims and is gone for 0.4 s of every two.
  RunManually(bolt.timing, 200, {0.1f, 1.7f, 0.4f, 1.3f});
  objects.emplace_back(bolt.CreateRenderObject());

  // Drawn before the letters, so they stand in front of it.
  DS_RadialRays rays;
  rays.id = DemoId(0x0019, slide);
  rays.effectLink.Set(effect.Value());
  rays.images = {strip};
  rays.origin.Value() = D3DXVECTOR3(113, 18, 0);
  rays.length.Set(24);
  rays.width.Set(5);
  rays.count.Set(14);
  rays.irregular.Set(1);
  rays.seed.Set(5);
  rays.regularity.Set(50);     // the shortest ray half the length
  rays.rotationSpeed.Set(10);  // 0.2 radians per second
  rays.colourA.Set(0x002070D0);
  rays.blendMode.Set(1);
  objects.emplace_back(rays.CreateRenderObject());

  DS_AnimatedFont word;
  word.id = DemoId(0x0017, slide);
  word.text = L"ZAP";
  const char* const letters[3][7] = {{"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},
                                     {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
                                     {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}};
  const wchar_t* const names[3] = {L"demo-glyph-z.dds", L"demo-glyph-a.dds", L"demo-glyph-p.dds"};
  const uint32_t colours[3] = {0xFFFFE040, 0xFFFFB040, 0xFFFF8040};
  for (int i = 0; i < 3; ++i) {
    word.glyphImages.push_back(StoreImage(document, {names[i], 0}, GlyphBytes(letters[i], colours[i])));
    word.glyphTable[static_cast<uint16_t>(word.text[i])] = FileLinkKey{names[i], 0};
    word.mainParticles.emplace_back(D3DXVECTOR3(96.0f + 12.0f * i, 11, 0));
  }
  word.origin.Value() = D3DXVECTOR3(113, 18, 0);
  word.scale.Set(120);
  objects.emplace_back(word.CreateRenderObject());

  // The plant's own effect moves its picture sideways by the bend.
  DS_Plant plant;
  plant.id = DemoId(0x0018, slide);
  plant.effectLink.Set(FiledEffect(document, "PlantEffect", {L"assetpak.dll", 902}).Value());
  // A stem with two leaves, green.
  plant.images = {StoreImage(
      document, {L"demo-plant.dds", 0}, ImageBytes(16, 32, [](float dx, float dy) {
        const auto leaf = [&](float x, float y) {
          const float u = (dx - x) / 0.5f, v = (dy - y + (dx - x) * 0.3f) / 0.14f;
          return (1 - u * u - v * v) * 3;
        };
        const float stem = 1 - std::fabs(dx) * 8;
        return AlphaBits(std::fmax(stem, std::fmax(leaf(-0.45f, 0.2f), leaf(0.45f, -0.3f)))) | 0x30B040;
      }))};
  plant.rectangle.SetCentered(D3DXVECTOR3(162, 19, 0), 14, 30);
  plant.bendMagnitude.Set(40);  // a tenth of the picture's width
  objects.emplace_back(plant.CreateRenderObject());

  DS_PathAnimtion spark;
  spark.id = DemoId(0x001A, slide);
  spark.images = {strip};
  for (const D3DXVECTOR3& point : {D3DXVECTOR3(84, 31, 0), D3DXVECTOR3(100, 25, 0), D3DXVECTOR3(116, 32, 0),
                                   D3DXVECTOR3(132, 25, 0), D3DXVECTOR3(148, 31, 0)})
    spark.path.InsertPoint(DX_SmartPnt(point), nullptr);
  spark.moveSpeed.Set(15);    // 45 pixels per second
  spark.spriteScale.Set(80);  // a streak of 13 pixels
  spark.orientation.Set(1);   // lying along the way it goes
  spark.colourA.Set(0x00FFD050);
  objects.emplace_back(spark.CreateRenderObject());
  return objects;
}

// Air brushes painted over the night sky: stars twinkling all over it, an aurora waving
// along its top, blings growing and turning at the right and puffs of a custom brush at the
// left. They take the effect and the pictures filed with the generators' slide.
std::vector<DS_SafePtr<QXI_RenderObj>> AirBrushes(int slide) {
  const DS_HLSLEffectFile effect(FileLinkKey{L"assetpak.dll", 116});
  const DS_ImageFileLink glow(FileLinkKey{L"demo-glow.dds", 0});
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  // Particles laid by a fixed rule, so that the bytes do not depend on the run.
  const auto particle = [](float x, float y, float size, float opacity) {
    GenParticle p(D3DXVECTOR3(x, y, 0));
    p.channels[kSizeChannel] = size;
    p.channels[kOpacityChannel] = opacity;
    return p;
  };

  DS_TwinklingStars stars;
  stars.id = DemoId(0x0016, slide);
  stars.images = {glow};
  stars.brushSize.Set(7);
  stars.colourA.Set(0x00FFF0E0);
  for (int i = 0; i < 36; ++i) {
    GenParticle p = particle(static_cast<float>(i * 67 % kDemoPictureWidth),
                             static_cast<float>(i * 23 % 30 + 3), 0.5f + 0.1f * static_cast<float>(i % 5), 1);
    p.channels[kSpinChannel] = 0.4f * static_cast<float>(i);
    stars.brushParticles.push_back(p);
  }
  objects.emplace_back(stars.CreateRenderObject());

  // A green band whose sprites stretch, fade and sway up and down as the waves pass.
  DS_Aurora aurora;
  aurora.id = DemoId(0x0017, slide);
  aurora.effectLink.Set(effect.Value());
  aurora.images = {glow};
  aurora.blendMode.Set(3);  // added to the sky
  aurora.brushSize.Set(8);
  aurora.height.Set(16);
  aurora.colourA.Set(0x0080FF40);
  aurora.heightWave.speed.Set(40);
  aurora.heightWave.amplitude.Set(50);
  aurora.heightWave.wavelength.Set(12);
  aurora.opacityWave.speed.Set(25);
  aurora.opacityWave.amplitude.Set(60);
  aurora.opacityWave.wavelength.Set(20);
  aurora.displacementWave.speed.Set(30);
  aurora.displacementWave.amplitude.Set(4);
  aurora.displacementWave.wavelength.Set(16);
  aurora.direction.Set(90);
  for (int x = 0; x < static_cast<int>(kDemoPictureWidth); x += 3) {
    GenParticle p = particle(static_cast<float>(x), 12, 1, 0.5f);
    p.channels[0] = static_cast<float>(x);
    aurora.brushParticles.push_back(p);
  }
  objects.emplace_back(aurora.CreateRenderObject());

  DS_Bling bling;
  bling.id = DemoId(0x0018, slide);
  bling.effectLink.Set(effect.Value());
  bling.images = {glow, glow};
  bling.brushSize.Set(18);
  bling.growTime.Set(40);
  bling.shrinkTime.Set(90);
  bling.rotationSpeed.Set(30);
  bling.minimumSize.Set(10);
  bling.colourA.Set(0x00FFFFFF);
  bling.colourB.Set(0x0040C0FF);
  bling.colourB.transparency.Set(40);
  for (int i = 0; i < 5; ++i) {
    GenParticle p =
        particle(130.0f + 10 * static_cast<float>(i), 10.0f + static_cast<float>(i * 7 % 18), 0, 1);
    p.channels[6] = 0.6f + 0.2f * static_cast<float>(i);
    p.channels[9] = 0.3f * static_cast<float>(i);
    bling.brushParticles.push_back(p);
  }
  objects.emplace_back(bling.CreateRenderObject());

  // Without an effect the stars above and these puffs are drawn straight with their pictures.
  DS_CustomAirBrush puffs;
  puffs.id = DemoId(0x0019, slide);
  puffs.brushImage = DS_ImageFileLink(FileLinkKey{L"demo-puff.dds", 0});
  puffs.brushSize.Set(12);
  puffs.colourA.Set(0x00FFB0D0);
  puffs.colourA.transparency.Set(30);
  for (int i = 0; i < 8; ++i) {
    const float t = static_cast<float>(i) / 7;
    GenParticle p = particle(12 + 50 * t, 28 - 14 * t * (1 - t) * 4, 0.6f + 0.5f * t, 0.8f);
    p.channels[kSpinChannel] = 1.1f * static_cast<float>(i);
    puffs.brushParticles.push_back(p);
  }
  objects.emplace_back(puffs.CreateRenderObject());
  return objects;
}

// Objects that read the scene behind them, under the wandering camera: a ribbon sliding to
// and fro that multiplies the picture, shading it, and a fountain whose glow is screened
// over everything drawn before it.
std::vector<DS_SafePtr<QXI_RenderObj>> Captures(DS_DocResManager& document, int slide) {
  const DS_NamedFileLinkData image = ParticleImage(document);
  const DS_NamedFileLinkData ribbon = RibbonImage(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  QXI_FontainPtclSys fountain = Fountain(image, 0x00FFFFFF, D3DXVECTOR3(130, 34, 0), 120, 40, 30);
  fountain.id = DemoId(0x000E, slide);
  fountain.params.glowMode.Set(2);  // composed with the scene behind
  fountain.params.glowColor.Set(0x00FFC040);
  fountain.params.glowBrightness.Set(120);
  objects.emplace_back(fountain.CreateRenderObject());

  QXI_SlidingLine shade;
  shade.id = DemoId(0x000F, slide);
  LookOf(shade.params, image, 0x00FFFFFF, 3);
  LookOf(shade.lineParams, ribbon, 0x00C06030, 2);
  shade.lineParams.blendMode.Set(1);  // multiplied over the picture
  AddSplinePoints(shade.path, {D3DXVECTOR3(10, 10, 0), D3DXVECTOR3(60, 26, 0), D3DXVECTOR3(110, 10, 0),
                               D3DXVECTOR3(170, 26, 0)});
  shade.width.Set(10);
  shade.slideLength.Set(70);
  shade.slideMode.Set(1);
  RunManually(shade.timing, 400, {0.1f, 4.0f, 0.2f, 3.8f});
  objects.emplace_back(shade.CreateRenderObject());
  return objects;
}

// Falling glyphs in green with white heads over the slide's picture: eight 16 x 16 glyphs
// of a few strokes each, stacked in one strip.
DS_MatrixCodeLight* CodeRain(DS_DocResManager& document) {
  constexpr uint32_t kSide = 16, kGlyphs = 8;
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < kSide * kGlyphs; ++y) {
    const uint32_t glyph = y / kSide, row = y % kSide;
    for (uint32_t x = 0; x < kSide; ++x) {
      const bool inside = x > 2 && x < 13 && row > 2 && row < 13;
      const bool stroke = x == 4 + glyph % 3 * 3 || row == 3 + glyph * 5 % 4 * 3 || ((glyph & 1) && x == row);
      pixels.push_back(inside && stroke ? 0xFFFFFFFF : 0x00FFFFFF);
    }
  }
  auto* light = new DS_MatrixCodeLight();
  light->glyphImage =
      StoreImage(document, {L"demo-glyphs.dds", 0}, MakeDdsImage(kSide, kSide * kGlyphs, pixels));
  light->cellSize.Set(12);
  light->density.Set(40);
  light->changingCells.Set(30);
  light->randomGlow.Set(1);
  light->normalColour.Set(0x0040E040);
  light->highlightColour.Set(0x00FFFFFF);
  light->opacity.Set(10);
  return light;
}

// Rings dropped a little more than once a second on water laid over the slide's picture,
// high enough to bend its stripes where they pass.
DS_WaterRingLight* WaterRings() {
  auto* light = new DS_WaterRingLight();
  light->waterMode.Set(1);
  light->waveHeight.Set(60);
  light->dropRate.Set(90);
  light->shade.Set(80);
  light->dropStrength.Set(70);
  light->refractionDepth.Set(40);
  return light;
}

// The module's effects and images that the lights and the fire name by default, filed
// under their module links in the project.
void StoreModuleEffect(DS_DocResManager& document, uint32_t id, const char* name) {
  const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
  StoredResource effect(id, L"assetpak.dll");
  effect.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document.GetStoredResources(ResourceKey(L"assetpak.dll", id)).push_back(effect);
}

void StoreFireResources(DS_DocResManager& document) {
  StoreModuleEffect(document, 92, "FireEffect");
  StoreModuleEffect(document, 63, "BumpDistortEffect");
  StoreModuleEffect(document, 88, "UnderwaterEffect");
  // The flame's pattern: tongues, bright at their foot.
  StoreImage(document, {L"assetpak.dll", 7}, ImageBytes(16, 16, [](float dx, float dy) {
               const float tongue = std::fmax(0.0f, 1 - std::fabs(std::sin(dx * 6.2831855f)) - (1 - dy) / 2);
               return AlphaBits(tongue) | 0xFFFFFF;
             }));
  // The noise: a few overlapping waves.
  StoreImage(document, {L"assetpak.dll", 8}, ImageBytes(16, 16, [](float dx, float dy) {
               const float n = 0.5f + 0.25f * std::sin(9 * dx + 3 * dy) + 0.25f * std::sin(5 * dy - 7 * dx);
               const uint32_t grey = static_cast<uint32_t>(n * 255);
               return 0xFF000000u | grey << 16 | grey << 8 | grey;
             }));
  // The haze's bump map: soft round bumps.
  StoreImage(document, {L"assetpak.dll", 62}, ImageBytes(16, 16, [](float dx, float dy) {
               const uint32_t u = static_cast<uint32_t>(127.5f + 127 * std::sin(3.1415927f * dx));
               const uint32_t v = static_cast<uint32_t>(127.5f + 127 * std::sin(3.1415927f * dy));
               return 0xFF000000u | u << 16 | v << 8 | 0x80u;
             }));
}

// A slide whose renderer is `light`, showing the slide's own picture.
void UseLight(DS_SlideContainer& slide, DS_2D_Light* light) {
  light->imageLink = slide.renderer->imageLink;
  slide.renderer = DS_SafePtr<DS_2D_Light>(light);
}

// The flame light: its band of fire over the lower half of the scene, with an orange fire
// effect along the ground and the haze over everything.
std::vector<DS_SafePtr<QXI_RenderObj>> Flames(DS_DocResManager& document, DS_SlideContainer& slide,
                                              int index) {
  StoreFireResources(document);
  auto* flame = new DS_FlameLight();
  flame->fireDrop.Set(40);  // the band over the lower half of the scene
  flame->fire->maskKey.guid = DemoId(0x0013, index);
  UseLight(slide, flame);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  DS_FireFX fire;
  fire.id = DemoId(0x0011, index);
  fire.maskKey.guid = DemoId(0x0014, index);
  fire.colour2.Set(0x002070E0);  // orange
  fire.quad.SetCentered(D3DXVECTOR3(91, 32, 0), 182, 8);
  objects.emplace_back(fire.CreateRenderObject());
  return objects;
}

// The fake underwater light over a shoal of fish.
std::vector<DS_SafePtr<QXI_RenderObj>> UnderWater(DS_DocResManager& document, DS_SlideContainer& slide,
                                                  int index) {
  auto* water = new FakeUndervater();
  water->underwater->maskKey.guid = DemoId(0x0015, index);
  UseLight(slide, water);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  DS_FishConstructor fish;
  fish.id = DemoId(0x0012, index);
  fish.image = FishImage(document);
  fish.count.Set(7);
  fish.size.Set(10);
  fish.scaleMin = 0.7f;
  fish.maxSpeedX = 20;
  fish.maxSpeedY = 3;
  fish.viewTop = 0.2f;
  fish.viewBottom = 0.8f;
  objects.emplace_back(fish.CreateRenderObject());
  return objects;
}

// ---- Meshes ------------------------------------------------------------------------------------

// A mesh stored with the project under a fixed key.
DS_MeshFile StoreMesh(DS_DocResManager& document, const FileLinkKey& key, const std::string& text) {
  StoredResource mesh(key.name);
  const std::vector<uint8_t> bytes = MeshBytes(text);
  mesh.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  document.GetStoredResources(ResourceKey(key)).push_back(mesh);
  return DS_MeshFile(key);
}

StoredResource NamedRecord(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  StoredResource record(name);
  record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return record;
}

// "HI!" in block letters as a lit mesh on the left of the slide, swinging about its
// vertical axis while its letters hop one after the other.
QXI_3DTex BlockText(int slide) {
  // Rows from the top of the slide to the mesh's upward y: the text's base matrix turns
  // it over about its centre row 18.
  constexpr float kCentreRow = 18;
  LetterMesh mesh;
  const auto bar = [&mesh](float x0, float row0, float x1, float row1, uint32_t letter) {
    mesh.AddLetter(x0, 2 * kCentreRow - row1, x1, 2 * kCentreRow - row0, letter);
  };
  bar(60, 10, 63, 26, 1);
  bar(69, 10, 72, 26, 1);
  bar(63, 16, 69, 19, 1);
  bar(77, 10, 80, 26, 2);
  bar(86, 10, 89, 21, 3);
  bar(86, 23, 89, 26, 3);

  QXI_3DTex text;
  text.id = DemoId(0x0016, slide);
  text.meshRecord = mesh.ToRecord<TextMeshRecord>();
  text.quad.SetCentered(D3DXVECTOR3(74, kCentreRow, 0), 32, 16);
  text.letterQuads.resize(3);
  const float letters[3][2] = {{66, 12}, {78.5f, 3}, {87.5f, 3}};
  for (int i = 0; i < 3; ++i)
    text.letterQuads[i].SetCentered(D3DXVECTOR3(letters[i][0], kCentreRow, 0), letters[i][1], 16);
  text.offset = D3DXVECTOR3(74, kCentreRow, 0);
  text.params.text.Set(L"HI!");
  text.params.size.Set(1);
  text.params.fontColour.Set(0x0030C0F0);
  text.light.ambient.Set(0x70);
  text.light.angleA.Set(70);
  text.light.angleB.Set(80);
  text.motionAxis.Set(1);
  text.motionMode.Set(3);
  text.motionAmplitude.Set(35);
  text.motionSpeed.Set(1000);
  text.letterEffect.Set(1);
  text.letterPeriodic.Set(1);
  text.letterAmplitude.Set(20);
  text.letterDelay.Set(25);
  text.letterPeriod.Set(200);
  return text;
}

// Meshes: butterflies fluttering over the slide (wings spread across the body's axis, z,
// flapping about it), a clock at the right showing the local
// time, and leaves drifting down in a gusty wind and tumbling.
std::vector<DS_SafePtr<QXI_RenderObj>> Meshes(DS_DocResManager& document, int slide) {
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_ClockConstructor clock;
  clock.id = DemoId(0x0013, slide);
  clock.model.Value() = StoreMesh(document, {L"demo-clock.x", 0}, FlatSquareX(50, "xz")).Value();
  clock.texture = StoreImage(document, {L"demo-dial.dds", 0}, ImageBytes(32, 32, [](float dx, float dy) {
                               const float r = std::sqrt(dx * dx + dy * dy);
                               if (r > 1) return 0u;
                               return r > 0.85f ? 0xFF404040u : 0xFFF8F0E0u;
                             }));
  clock.handsTexture = StoreImage(document, {L"demo-hands.dds", 0},
                                  ImageBytes(2, 2, [](float, float) { return 0xFF202020u; }));
  clock.size.Set(30);
  clock.handRect.centreX.Set(162);
  clock.handRect.centreY.Set(18);
  objects.emplace_back(clock.CreateRenderObject());

  DS_ButterflyConstructor butterflies;
  butterflies.id = DemoId(0x0014, slide);
  butterflies.bodyModel.Value() = StoreMesh(document, {L"demo-body.x", 0}, FlatSquareX(3, "yz")).Value();
  butterflies.model.Value() = StoreMesh(document, {L"demo-wing.x", 0}, FlatSquareX(7, "xz")).Value();
  butterflies.bodyTexture =
      StoreImage(document, {L"demo-body.dds", 0}, ImageBytes(2, 2, [](float, float) { return 0xFF302010u; }));
  butterflies.texture =
      StoreImage(document, {L"demo-wing.dds", 0}, ImageBytes(16, 16, [](float dx, float dy) {
                   const float r = std::sqrt(dx * dx + dy * dy);
                   if (r > 1) return 0u;
                   return r > 0.7f || std::fabs(dx - dy) < 0.15f ? 0xFF201008u : 0xFFFFE040u;
                 }));
  butterflies.count.Set(3);
  butterflies.size.Set(220);
  butterflies.viewRight = 0.8f;
  butterflies.viewBottom = 0.7f;
  // Slowed to a fifth: at full speed they cross this low slide in a moment and spend most
  // of their time turning back from outside it.
  butterflies.frameSpeed.Set(10);
  objects.emplace_back(butterflies.CreateRenderObject());

  DS_3D_in_2D_array_Constructor leaves;
  leaves.id = DemoId(0x0015, slide);
  leaves.modelName = L"leaf";
  leaves.meshData = NamedRecord(L"demo-leaf.x", MeshBytes(FlatSquareX(50, "xy")));
  leaves.textureData = NamedRecord(L"demo-leaf.dds", ImageBytes(16, 16, [](float dx, float dy) {
                                     const bool leaf = dx * dx + dy * dy * 2.5f < 1;
                                     return leaf ? (std::fabs(dy) < 0.08f ? 0xFF803010u : 0xFFE06020u) : 0u;
                                   }));
  leaves.leafCount.Set(20);
  leaves.leafParams.leafSize = 7;
  leaves.leafParams.fallSpeed = 25;
  leaves.leafParams.gust = 25;
  leaves.leafParams.gustRate = 30;
  leaves.leafParams.spin = 80;
  leaves.leafParams.SetWindAngle(280);
  objects.emplace_back(leaves.CreateRenderObject());
  objects.emplace_back(BlockText(slide).CreateRenderObject());
  return objects;
}

// Three effects over the picture, each in mask mode 1 reading what the one beneath left:
// a light flickering by noise, the picture swinging to and fro, and a golden tint screened
// over it, waving slowly. Their effects are the module's, filed under their links.
std::vector<DS_SafePtr<QXI_RenderObj>> ScreenEffects(DS_DocResManager& document, int slide) {
  StoreModuleEffect(document, 76, "LightEffect");
  StoreModuleEffect(document, 91, "MoveEffect");
  StoreModuleEffect(document, 190, "BlendLightEffect");
  const auto place = [slide](DS_FX_Constructor& fx, uint16_t object) {
    fx.id = DemoId(object, slide);
    fx.maskKey.guid = DemoId(object + 0x10, slide);
    fx.maskMode.Value() = 1;
  };
  DS_LightFX_II tint;
  place(tint, 1);
  tint.effectLink = DS_HLSLEffectFile(190, L"assetpak.dll");
  tint.blendMode.Value() = 1;  // screen
  tint.colour.Value() = 0x0040C0FF;
  tint.opacity.Set(45);
  tint.waveMode.Value() = 1;  // smooth
  tint.speed.Set(5);
  DS_MoveFX swing;
  place(swing, 2);
  swing.mode.Value() = 3;  // the sine: from one side to the other
  swing.amount.Set(250);
  swing.backSpeed.Set(250);
  swing.speed.Set(100);
  DS_LightFX flicker;
  place(flicker, 3);
  flicker.flicker.Value() = 2;  // noise
  flicker.intensity.Set(170);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  for (DS_FX_Constructor* fx : std::initializer_list<DS_FX_Constructor*>{&tint, &swing, &flicker})
    objects.emplace_back(fx->CreateRenderObject());
  return objects;
}

// The slide's picture in a swinging glass ball over a night-blue gradient.
DS_GlassBallLight* GlassBall() {
  auto* light = new DS_GlassBallLight();
  light->showFirstOverlay.Set(0);
  light->showSecondOverlay.Set(0);
  light->gradientTop.Set(0x00603010);
  light->gradientBottom.Set(0x00100400);
  light->swingSpeed.Set(60);
  light->ballSize.Set(80);
  return light;
}

// A lake under the lower third of the slide's picture, its water rippled by rings filed
// under a fixed GUID, so that the bytes do not depend on the run.
FakeLake2D* Lake(DS_DocResManager& document) {
  constexpr uint32_t kSide = 64;
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      const float dx = static_cast<float>(x) - 32.0f, dy = static_cast<float>(y) - 32.0f;
      const float ring = std::sin(std::sqrt(dx * dx + dy * dy) * 0.6f);
      const uint32_t du = static_cast<uint32_t>(128.0f + 100.0f * ring);
      const uint32_t dv = static_cast<uint32_t>(128.0f - 100.0f * ring);
      pixels.push_back(0xFF000000u | du << 16 | dv << 8);
    }
  const std::vector<uint8_t> bump = MakeDdsImage(kSide, kSide, pixels);
  auto* light = new FakeLake2D();
  light->bumpKey.guid = DemoId(1, 15);
  document.FileGuidImage(light->bumpKey.guid, bump.data(), static_cast<uint32_t>(bump.size()));
  light->horizon.Set(34);  // the lake takes the bottom third
  light->bumpTiling.Set(400);
  light->tintAlpha.Set(50);
  return light;
}

}  // namespace

uint32_t DemoPicturePixel(DemoBackdrop backdrop, uint32_t x, uint32_t y) {
  // Diagonal bands over a gradient, so that the camera's motion shows.
  const uint32_t ramp = 0x30 + 0x80 * x / kDemoPictureWidth;
  const uint32_t band = ((x + 2 * y) / 12) % 2 ? 0x30 : 0x00;
  switch (backdrop) {
    case DemoBackdrop::Warm:
      return 0xFF000000u | 0xE0u << 16 | (ramp + band) << 8 | 0x20u;
    case DemoBackdrop::Cool:
      return 0xFF000000u | 0x20u << 16 | (ramp + band) << 8 | 0xE0u;
    case DemoBackdrop::Sea:
      return 0xFF000000u | (ramp / 4) << 16 | (ramp / 2 + band) << 8 | (ramp + 0x30);
    case DemoBackdrop::Night:
      break;
  }
  return 0xFF000000u | (ramp / 8) << 8 | (ramp / 3);
}

std::vector<uint8_t> DemoProjectBytes(bool firstPicturesSwapped) {
  // Objects lay themselves out on the current scene context when made: with none, what is
  // written does not depend on what ran before.
  SceneContext* const context = SceneContext::Current();
  SceneContext::MakeCurrent(nullptr);
  DS_DocResManager document;
  DS_DocResManager::MakeCurrent(&document);
  DS_SlideShow_Light show;
  show.slides.push_back(Slide(document, 0, L"Wandering camera", 1, DemoBackdrop::Warm));
  show.slides.push_back(Slide(document, 1, L"Still picture, a chime now and then", 0, DemoBackdrop::Cool));
  show.slides.back()->objects.push_back(Chime(document));
  show.slides.push_back(Slide(document, 2, L"Particles", 0));
  for (auto& object : Particles(document, 2)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 3, L"Lines", 0));
  for (auto& object : Lines(document, 3)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 4, L"Light and rain", 0));
  for (auto& object : LightAndRain(document, 4)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 5, L"Sprites", 0, DemoBackdrop::Warm));
  for (auto& object : Sprites(document, 5)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 6, L"Glow and shade over the scene", 1, DemoBackdrop::Cool));
  for (auto& object : Captures(document, 6)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 7, L"Texts, a burst and a bolt", 0));
  for (auto& object : TextsAndBursts(document, 7)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 8, L"Butterflies, a clock and falling leaves", 0));
  for (auto& object : Meshes(document, 8)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 9, L"Node sparks with glow", 0));
  for (auto& object : NodeSparks(document, ParticleImage(document), DemoId(0x0010, 9)))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 10, L"Smoke, falling stars and fireworks", 0));
  for (auto& object : Generators(document, 10)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 11, L"Ribbons and trails", 0));
  for (auto& object : NodeRibbons(document, RibbonImage(document), DemoId(0x0016, 11), DemoId(0x0017, 11)))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 12, L"Lightning, letters and a plant", 0));
  for (auto& object : BoltsAndLetters(document, 12)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 13, L"Air brushes", 0));
  for (auto& object : AirBrushes(13)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 14, L"A tree: swarm, traces, sparks and a bolt", 0));
  for (auto& object : TreeSwarm(document, ParticleImage(document), RibbonImage(document), DemoId(0x0017, 14)))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 15, L"A sprite text and a text picture", 0));
  for (auto& object : TextPictures(document, 15)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 16, L"Node sparks: a shadow and two glows", 0, DemoBackdrop::Cool));
  for (auto& object : NodeShadowAndGlows(document, ParticleImage(document), 16))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 17, L"A golden firework, bees and smoke", 0));
  for (auto& object : GoldenFireworks(document, 17)) show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 18, L"Code rain", 0));
  UseLight(*show.slides.back(), CodeRain(document));
  show.slides.push_back(Slide(document, 19, L"Water rings", 0, DemoBackdrop::Cool));
  UseLight(*show.slides.back(), WaterRings());
  show.slides.push_back(Slide(document, 20, L"Flames and heat haze", 0));
  for (auto& object : Flames(document, *show.slides.back(), 20))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 21, L"Under water", 0, DemoBackdrop::Sea));
  for (auto& object : UnderWater(document, *show.slides.back(), 21))
    show.slides.back()->objects.push_back(object);
  show.slides.push_back(Slide(document, 22, L"Lake", 0, DemoBackdrop::Warm));
  UseLight(*show.slides.back(), Lake(document));
  show.slides.push_back(Slide(document, 23, L"Light, swing and tint", 0, DemoBackdrop::Warm));
  for (auto& object : ScreenEffects(document, 23)) show.slides.back()->objects.push_back(object);
  // Last: a slide that draws off-screen.
  show.slides.push_back(Slide(document, 24, L"Glass ball", 0, DemoBackdrop::Warm));
  UseLight(*show.slides.back(), GlassBall());

  if (firstPicturesSwapped) {
    // Held for minutes, so a test on a slow machine still finds the first slide showing.
    show.slides.front()->hold.Set(600.0f);
    for (int index : {0, 1}) {
      const std::vector<uint8_t> bytes = Picture(index == 0 ? DemoBackdrop::Cool : DemoBackdrop::Warm);
      document.GetStoredResources(ResourceKey(SlidePictureKey(index)))
          .front()
          .SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
  }

  show.soundTracks.push_back(Track(L"Rising", {523.25f, 659.25f, 783.99f, 1046.5f}, 100));
  show.soundTracks.push_back(Track(L"Falling", {1046.5f, 783.99f, 659.25f, 523.25f}, 80));

  const std::vector<uint8_t> bytes = ProjectFileBytes(show, document);
  SceneContext::MakeCurrent(context);
  return bytes;
}
