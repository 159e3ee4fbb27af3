#pragma once
#include <vector>

#include "geometry/paths/spline_path.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/lines/line_geometry.h"
#include "particles_classic/system/particle_system_ctrl.h"
#include "player/render/prerender_surface.h"

// Shots fired along a path at random intervals: each shot is a particle drawn with the
// base block (buffer 0) trailing a waving ribbon of `tailLength` styled by `lineParams`
// (buffer 1). The emitted particle lives in `particles`; the ribbon's two ends are the
// shot's own head and tail particles, which ride the same wave.
class QXI_ShootingLine : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 2;
  static constexpr int kSamplesPerSegment = 100;

  // A shot is kept only for a particle that entered the live list, so there are never more
  // shots than that list holds at once.
  static constexpr size_t kMaxShots = kMaxLiveParticles;

  struct Shot {
    DS_SafePtr<ClassicParticle> head;
    DS_SafePtr<ClassicParticle> tail;
    float phase = 0;
    // The emitted particle: a shot that cannot move (speed 0) ends when it does.
    DS_SafePtr<ClassicParticle> particle;
  };

  QXI_ShootingLine();
  QXI_ShootingLine(const QXI_ShootingLine& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void Restart() override;
  int NeedsBackground() const override { return BackgroundCount(); }
  int BackgroundCount() const;
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_ShootingLine(*this); }
  ParticleList EmitParticles(float step) override;
  // The time a shot takes to cross the path; none without a speed.
  float PreRunTime() const override;

  // Moves every shot's ends, drops the shots whose tail has left the path (or, without a
  // speed, whose particle has died) keeping the others' order, and returns the quads their
  // ribbons take (at most kMaxQuads).
  uint32_t AdvanceShots(float step);
  // The ribbons into plain memory, at most `room` quads; returns the quads written.
  uint32_t WriteRibbons(DX_V::PCT* out, uint32_t room) const;
  float SampledLength() const;
  void ResetTracker();

  SplinePath path;
  ParticleSystemParams lineParams;
  QXI_PrerenderSurface lineSurface;
  QXI_RndImitter counter;
  // Path units per second of every shot (the base's `speed` is the object's clock rate).
  UINTSclaleTo<float> speed{1.0f, 0.0f, 0};
  MediaParamT<unsigned int> waveAmplitude;
  MediaParamT<unsigned int> tailLength;
  FourPercentParams widthTaper;
  UINTSclaleTo<float> width{1.0f, 0.0f, 0};
  UINTSclaleTo<float> waveFrequency{0.0002f, 0.0f, 0};
  MediaParamT<int> showHeads;
  MediaParamT<float> spareA;
  MediaParamT<float> spareB;
  std::vector<CurveSample> samples;
  DS_SafePtr<CurveTracker> tracker;
  std::vector<Shot> shots;

 private:
  void AddWave(ClassicParticle& p, float phase) const;
  float WidthAt(float distance, float headDistance) const;
  LinePoint MakeLinePoint(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float distance,
                          float headDistance) const;
};

// A shooting line under its own tag.
class QXI_Tears : public QXI_ShootingLine {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_Tears(*this); }
};
