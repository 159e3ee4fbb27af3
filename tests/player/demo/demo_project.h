#pragma once
#include <cstdint>
#include <vector>

// The demo project that the player program embeds as its own "DDS" resource 107, made
// from the player's own classes and saved through the test-side writing stream (the player
// itself never writes a project). The same bytes on every run: a test compares them with
// the committed file both builds embed.
//
// Two slides with pictures, faded from and to black; the first wanders its camera over
// its zoomed picture; two short phrases as the music, the second at 80 %. Each later kind
// of scene object gets a slide of its own here; the seventh shows objects that read the
// scene behind them (a glow screened over it, a ribbon multiplying it) under the wandering
// camera, the eighth texts, a burst and a bolt, the ninth meshes (butterflies, a clock,
// leaves), the tenth node sparks with a glow, the eleventh smoke, falling stars and
// fireworks, the twelfth ribbons and trails, the thirteenth lightning, glyph-image letters
// over radial rays, a spark on a path and a plant, the fourteenth air brushes (twinkling
// stars, an aurora, blings, puffs), the fifteenth a particle-system tree (a swarm whose
// particles draw pictures with traces, sparks from an emitting stem, a fractal bolt), the
// sixteenth a sprite text and a text picture, the seventeenth node sparks with a shadow and
// glows in modes 0 and 1, the eighteenth a golden firework in blend mode 0, bees wandering
// and smoke through its effect.
// Five are shown through lights: falling code, water rings over the captured scene, flames
// with a heat haze, the sea and a lake mirroring the picture; then a chain of
// full-screen effects flickers, swings and tints the picture, and the last slide shows the
// picture in a swinging glass ball.
//
// With `firstPicturesSwapped` the first two slides show each other's picture and the first
// is held for minutes: a project that differs from the embedded one in what it shows.
std::vector<uint8_t> DemoProjectBytes(bool firstPicturesSwapped = false);

// The slides' pictures. The colours a test can expect on screen: every pixel of the first
// slide's picture (warm) is red above all, of the second (cool) blue above all.
enum class DemoBackdrop { Warm, Cool, Night, Sea };
uint32_t DemoPicturePixel(DemoBackdrop backdrop, uint32_t x, uint32_t y);
constexpr uint32_t kDemoPictureWidth = 182;
constexpr uint32_t kDemoPictureHeight = 36;
