#pragma once
#include "particles_classic/lines/line_geometry.h"
#include "particles_classic/system/particle_system_ctrl.h"
#include "player/render/prerender_surface.h"

// A classic system between two end points; never read alone.
class DS_StraightLine : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<D3DXVECTOR3> start;
  MediaParamT<D3DXVECTOR3> end;
};

// A ribbon from `start` to `end` that swings sideways like a plucked string fixed at the
// start, rebuilt every frame from `segments` quads, with one head particle at its end. The
// ribbon never grows longer than the straight distance: a swing that lengthens the curve
// ends it early.
class QXI_WavingLine : public DS_StraightLine {
 public:
  static constexpr int kVersion = 1;

  QXI_WavingLine() = default;
  QXI_WavingLine(const QXI_WavingLine& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  int NeedsBackground() const override { return BackgroundCount(); }
  int BackgroundCount() const;
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_WavingLine(*this); }
  ParticleList EmitParticles(float) override { return {}; }

  void SetupAxis();
  // Point i of `segments` at the swing's time T, and its unit tangent.
  D3DXVECTOR3 WavePoint(int i, float time) const;
  D3DXVECTOR3 WaveTangent(int i, float time) const;
  // The ribbon at time T into plain memory (nothing written where `out` is null); gives
  // the ribbon's end and its tangent. Returns the quads of the ribbon.
  uint32_t WriteWave(DX_V::PCT* out, float time, D3DXVECTOR3& endPosition, D3DXVECTOR3& endTangent) const;

  FourPercentParams widthTaper;
  UINTSclaleTo<float> width{1.0f, 0.0f, 0};
  ParticleSystemParams lineParams;
  QXI_PrerenderSurface lineSurface;
  MediaParamT<unsigned int> amplitude;
  UINTSclaleTo<float> swing{0.01f, 0.0f, 0};
  MediaParamT<int> showHead;
  MediaParamT<float> headAcross;
  MediaParamT<float> headAlong;
  int segments = 100;
  float length = 0;
  D3DXVECTOR3 direction{0, 0, 0};
  D3DXVECTOR3 normal{0, 0, 0};
  // The head particle, made at Attach: kept apart from the base's list, which a restart on
  // a timeline that is not continuous empties.
  ParticleList heads;
};
