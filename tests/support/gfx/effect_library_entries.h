#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/gfx/effect_writer.h"

// The tables the effect library is written from, and the shaders its families share.
// A technique is one pass of a pixel shader with its blend; the vertex pipeline stays
// fixed, so the renderer's transforms place the geometry. A technique's textures are read
// from s0, s1, ... and its numbers from c0, c1, ... in the order listed. Every pass sets
// CullMode none; every texture is read through a linear sampler of its own, clamped at the
// edges. Parameters no technique reads are declared all the same, so that the player's
// setters find them.

enum class Blend {
  Opaque,  // written as computed
  Normal,  // source alpha / inverse source alpha
  Sum,     // source alpha / one
  Over,    // one / inverse source alpha: on a cleared target a layer leaves its colour and alpha
  // colour: the larger of the source's and the target's weighed by the target's alpha and
  // one minus the source's; alpha: one / inverse source alpha. The colour a target was
  // cleared to never shows where it holds no alpha, and overlapping sources of one colour
  // keep that colour.
  Join,
  Max,  // the larger of source and target, channel by channel
};

struct TechniqueEntry {
  std::string name;
  std::string shader;
  Blend blend;
  std::vector<std::string> textures;  // to s0, s1, ...
  std::vector<std::string> numbers;   // to c0, c1, ...
  // The pass writes alpha too. The player leaves alpha out of its colour write mask, so
  // a technique whose result is later read by its alpha (a layer drawn into an off-screen
  // target and composed from there) must turn alpha writing on for its pass.
  bool writesAlpha = false;
};

struct EffectEntry {
  const char* name;
  const char* module;
  uint32_t resourceId;
  std::vector<std::pair<std::string, EffectParameterType>> parameters;
  std::vector<TechniqueEntry> techniques;
};

EffectDescription Describe(const EffectEntry& entry);

// ---- shared shaders ---------------------------------------------------------------------

// Where a shader reads its texture: at the coordinates given, or moved by c0.xy.
enum class At { Given, PlusC0, MinusC0 };

// s0 read at `at`, multiplied in turn by each of `factors`: "v0" (the vertex colour) or a
// constant ("c0", "c1.x", ...).
std::string SampleShader(At at, std::initializer_list<const char*> factors);

extern const std::string kModulate;  // the texture x the vertex colour
extern const std::string kCopy;      // the texture as it is
// The glow screened over "Background": the brightness of the blurred picture in `texture`,
// in the colour "GlowColor" x "GlowBrightness", as b + g - b g, written opaque.
TechniqueEntry GlowScreenTechnique(const std::string& texture);
// The particle systems' glow over the blurred picture in "Texture0": "DrawGlowNormal" adds
// its brightness in the colour "GlowColor" x "GlowBrightness"; "DrawGlowScreen" screens it.
std::vector<TechniqueEntry> ParticleGlowTechniques();

// Blend shaders mix the picture b beneath (s0) with a colour g of weight k and write the
// result opaque.
enum class BlendInputs {
  GlowOverScene,         // g, k: the colour and alpha of s1 x the colour c0 (rgb, a)
  LayerOverScene,        // g, k: the colour and alpha of s1
  ColourOverBackground,  // g, k: the colour c0 (rgb, a)
};
enum class BlendFormula {
  Normal,      // b + (g - b) k
  Screen,      // b + g k (1 - b)
  ColorDodge,  // b / (1 - g k), the divisor kept at 1/256 or more
  Add,         // b + g k
};
std::string BlendShader(BlendInputs inputs, BlendFormula formula);
