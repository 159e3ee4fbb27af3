#pragma once
#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "core/links/file_link.h"
#include "core/links/named_file_link_data.h"
#include "core/params/colour_params.h"
#include "core/params/colour_records.h"
#include "core/params/scaled_blocks.h"
#include "core/params/scaled_param.h"
#include "particles_classic/particle/classic_particle.h"
#include "particles_classic/system/particle_quads.h"
#include "player/render/blur_effect.h"
#include "player/render/com_ref.h"
#include "player/textures/texture_set.h"

class DS_ABRender;
class QXI_ParticleSystemMech;

// The parameter block of a classic particle system: how its particles look and how size,
// opacity, spin and colour change over their lives; plus what is loaded from it (texture
// sets, the particle effect, the glow's blur surface and its blur effect).
//
// A copy takes every stored value; what is loaded starts empty in the copy, since only
// the run-time clone loads, and its own callbacks follow the copy.
class ParticleSystemParams {
 public:
  // The block version Save writes; Load reads 1 to it.
  static constexpr long kVersion = 11;
  // flags bits.
  static constexpr uint32_t kGravity = 1u << 0;
  static constexpr uint32_t kStretchImages = 1u << 1;
  static constexpr uint32_t kBareSizeFactor = 1u << 2;
  static constexpr uint32_t kBareOpacityFactor = 1u << 3;
  static constexpr uint32_t kLateralWaves = 1u << 4;

  ParticleSystemParams();
  ParticleSystemParams(const ParticleSystemParams& other);
  ParticleSystemParams& operator=(const ParticleSystemParams&) = delete;
  // Takes every stored value of `other` by the set rule; what is loaded stays.
  void Assign(const ParticleSystemParams& other);

  void Save(DS_IOF_Archive& archive) const;
  void Load(DS_IOF_Archive& archive, long version);
  // The image links of the old layouts: a count, then the links; the record's path is the
  // first link's key (left empty without one).
  void LoadOldImageLinks(DS_IOF_Archive& archive);

  // ---- simulation ------------------------------------------------------------------------
  // Sets up a new particle from the block; rand() is drawn in a fixed order (atlas column
  // and row, colour position, spin magnitude, size and opacity factors, the sign in spin
  // direction 2, the start angle, then the wave routines).
  void InitParticle(ClassicParticle& p, const DS_SafePtr<InnerParticleRoutine>& controlRoutine) const;
  // A new random atlas cell of the grid (a grid of 0 counts as 1): two rand() draws.
  void SetAtlasCell(ClassicParticle& p) const;
  float SizeFactor(const ClassicParticle& p) const { return SizeFactor(p, Lifetime(p)); }
  float OpacityFactor(const ClassicParticle& p) const { return OpacityFactor(p, Lifetime(p)); }
  // The same for a particle whose Lifetime the caller has asked already.
  float SizeFactor(const ClassicParticle& p, float lifetime) const;
  float OpacityFactor(const ClassicParticle& p, float lifetime) const;
  // The life the envelopes measure the age against: the control routine's, 1 without one.
  static float Lifetime(const ClassicParticle& p) {
    return p.controlRoutine ? p.controlRoutine->GetLifetime() : 1.0f;
  }
  // Advances the frame and spin clocks and steps the image frames.
  void AdvanceTime(float time);

  // ---- resources and drawing -------------------------------------------------------------
  void LoadTextures();
  void LoadEffect();
  // A system draws only with a first texture set and a particle effect.
  bool CanDraw() const { return !textureSets.empty() && effectRef; }
  // Glow mode 2 composes the glow with the scene behind: it takes a capture pass. A stored
  // mode above 2 counts as 2.
  bool GlowReadsBackground() const { return glowMode.Value() >= 2; }
  // The base coordinates of every quad: the first set's scales, with the flips.
  QuadTexCoords TexCoords() const;
  // Quad width and height at size factor 1: the base size and size x the image aspect.
  float QuadWidth() const { return static_cast<float>(size.Value()); }
  float QuadHeight() const;
  // The alpha byte of `colours` as 0..1.
  float AlphaFraction() const { return colours.transparency.ScaledValue() / 255.0f; }
  // The first colour of `colours`; white for an empty list.
  uint32_t FirstColour() const;

  // Writes up to `room` particle quads of `list` into plain memory; returns how many.
  uint32_t WriteQuads(DX_V::PCT* out, uint32_t room, const ParticleList& list) const;
  // The same with quads `width` wide at size factor 1 (the height by the image aspect).
  uint32_t WriteQuads(DX_V::PCT* out, uint32_t room, const ParticleList& list, float width) const;
  // FillBuffer, then the quads of `list` into buffer k of `mech`.
  void BuildParticleQuads(const ParticleList& list, QXI_ParticleSystemMech& mech, size_t k) const;
  void BuildParticleQuads(const ParticleList& list, QXI_ParticleSystemMech& mech, size_t k,
                          float width) const;
  void DrawParticles(QXI_ParticleSystemMech& mech, size_t k, DS_ABRender& renderer);
  void DrawGlow(QXI_ParticleSystemMech& mech, size_t k, DS_ABRender& renderer);

  // ---- stored -----------------------------------------------------------------------------
  MediaParamT<qxi_string> shapeName;
  DS_NamedFileLink images;
  DS_HLSLEffectFile effect;
  MediaSpeedParam frameSpeed;
  MediaParamT<int> reverseFrames;
  MediaParamT<int> flipV;
  MediaParamT<int> flipU;
  ColorListParams colours;
  MediaParamT<unsigned int> size;
  FourPercentParams sizeEnvelope;
  UINTSclaleTo<float> sizeVariation{0.01f, 0.0f, 0};
  FourPercentParams opacityEnvelope;
  UINTSclaleTo<float> opacityVariation{0.01f, 0.0f, 0};
  MediaParamT<int> spinDirection;
  MediaSpeedParam spinSpeed;
  QXI_JitterMediaPrm spinVariation;
  MediaParamT<int> blendMode;
  MediaParamT<int> orientation;
  MediaParamT<unsigned int> startAngle;
  MediaParamT<unsigned int> startAngleSpread;
  MediaParamT<int> glowMode;
  // glowBlur is the blur surface's reduction percent.
  QXI_BlurSurface glowSurface;
  SmartCOLORREF glowColor;
  UINTSclaleTo<float> glowBrightness{0.02f, 0.0f, 100};
  MediaParamT<int> glowBlurPasses{2};
  ModeTwoScaledParams opacityWave;
  ModeTwoScaledParams sizeWave;
  uint32_t flags = 0;
  MediaParamT<int> gravityDirection;
  UINTSclaleTo<float> gravity{5.0f, 0.0f, 0};
  UINTSclaleTo<float> airResistance{0.01f, 0.0f, 0};
  ModeTwoScaledParams lateralWaveA;
  ModeTwoScaledParams lateralWaveB;

  // ---- loaded, never stored -------------------------------------------------------------
  std::vector<TextureSet> textureSets;
  ComRef<ID3DXEffect> effectRef;
  // The glow's blur effect (resource 202 of the resource module).
  ComRef<ID3DXEffect> auxEffect;

 private:
  // Size or opacity: the bare random factor, or the variation, factor and envelope.
  float LifeFactor(const ClassicParticle& p, bool bare, float variation, float random, int factor,
                   const FourPercentParams& envelope, float lifetime) const;
  void InitDefaults();
};

// The fixed link of the glow's blur effect.
DS_HLSLEffectFile AuxEffectLink();
