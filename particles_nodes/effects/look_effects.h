#pragma once
#include "core/params/colour_records.h"
#include "particles_nodes/effects/effect.h"

// Effects on how a particle is painted: its colour factors, its texture rectangle and the
// background-texture flag.

// Colours the particle from the source at its life fraction.
class QXI_PtclSysEffect_ColorD : public QXI_ParticlSystem_Effect {
 public:
  QXI_PtclSysEffect_ColorD();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<ColorSource> colors;

 protected:
  // Red, green and blue of the source's colour at t, each / 255; alpha stays.
  void Paint(PtclSysParticle& particle, float t) const;
};

// One colour per particle, from the source at a position drawn for each copy.
class QXI_PtclSysEffect_ColorV : public QXI_PtclSysEffect_ColorD {
 public:
  QXI_PtclSysEffect_ColorV();
  QXI_PtclSysEffect_ColorV(const QXI_PtclSysEffect_ColorV& other);
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  float position;
};

// Marks the particle, for this frame, to be drawn with the background texture.
class QXI_PtclSysEffect_BgTex : public QXI_ParticlSystem_Effect {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);
};

// Slides the particle's texture rectangle: directions 0 and 1 along u, 2 and up along v;
// even directions one way, odd the other.
class QXI_PtclSysEffect_ScrollTex : public QXI_ParticlSystem_Effect {
 public:
  QXI_PtclSysEffect_ScrollTex();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<UINTSclaleTo<float>> speed;  // texture widths per second
  DS_SafePtr<MediaParamT<int>> direction;
  float scroll = 0;  // a copy goes on from the distance of the effect it is made from
};
