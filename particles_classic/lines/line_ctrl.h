#pragma once
#include <vector>

#include "geometry/paths/spline_path.h"
#include "particles_classic/lines/line_geometry.h"
#include "particles_classic/system/particle_system_ctrl.h"
#include "player/render/prerender_surface.h"

// A ribbon's draw pass and the background passes it needs, shared by every line system:
// technique index 0 draws the ribbon with "BlendNormal"; 1 draws it alone into `surface`
// and lays that over the scene with "BlendMultiplay".
struct LineStyle {
  // Indexes outside the two techniques take the nearer one.
  static int TechniqueIndex(const ParticleSystemParams& block);
  // Passes that read the scene behind: the ribbon's glow mode 2, its multiply technique,
  // and the head block's glow mode 2 when heads are shown; up to 3.
  static int BackgroundCount(const ParticleSystemParams& line, bool showHead,
                             const ParticleSystemParams& head);
  // Takes the ribbon's passes (glow, then multiply), also when it cannot draw, and draws it.
  static void Draw(ParticleSystemParams& block, QXI_ParticleSystemMech& mech, size_t k,
                   QXI_PrerenderSurface& surface, DS_ABRender& renderer, int& pass);
  // The head's pass when it is shown and its glow reads the background, then the head from
  // buffer k. Nothing of the object follows it.
  static void DrawHead(ParticleSystemParams& head, bool shown, QXI_ParticleSystemMech& mech, size_t k,
                       DS_ABRender& renderer, int& pass);
  // Loads the block's effect and sizes the surface to the back buffer.
  static void Prepare(ParticleSystemParams& block, QXI_PrerenderSurface& surface);
};

// A line read from an old layout kept the ribbon's style in the base block and the head's
// in its own: exchanges the two.
void SwapLineBlocks(ParticleSystemParams& line, ParticleSystemParams& base);

// The base of the path ribbons: the path, the ribbon's style block and its multiply
// surface, the head's offsets, and the path's samples (taken at Attach, at 100 per segment).
// Buffer 0 holds the ribbon, buffer 1 the head particle's quad.
class QXI_LineCtrl : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 2;
  static constexpr int kSamplesPerSegment = 100;

  QXI_LineCtrl() = default;
  QXI_LineCtrl(const QXI_LineCtrl& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  int GetKind() const override { return 9; }
  int NeedsBackground() const override { return BackgroundCount(); }
  int BackgroundCount() const;
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  // The path's length as last sampled.
  float PathLength() const { return path.Length(); }
  void Resample() { path.SampleSpline(samples, kSamplesPerSegment, reversePath); }

  SplinePath path;
  MediaParamT<int> showHead;
  ParticleSystemParams lineParams;
  QXI_PrerenderSurface lineSurface;
  MediaParamT<float> headAcross;
  MediaParamT<float> headAlong;
  bool reversePath = false;
  std::vector<CurveSample> samples;
};

// A line whose ribbon runs between two distances along the path, with a width and opacity
// that tapers may vary, and one head particle riding at the ribbon's end.
class QXI_StaticLineCtrl : public QXI_LineCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_StaticLineCtrl() = default;
  QXI_StaticLineCtrl(const QXI_StaticLineCtrl& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void Attach(QXI_ParticleSystemMech* owner) override;
  // The clocks only: the derived classes build the ribbon.
  void Update(float time) override;
  ParticleList EmitParticles(float) override { return {}; }
  // r is the distance from a ribbon point to the ribbon's end.
  virtual float GetWidthAt(float r) const { return width.ScaledValue(); }
  virtual float GetOpacityAt(float r) const {
    return static_cast<float>(params.colours.transparency.ScaledValue());
  }

  // Writes the ribbon between two path distances into buffer 0, then places the head at
  // its end and writes the head's quad into buffer 1.
  void BuildStrip(float from, float to);
  // The ribbon's quads into plain memory, at most `room`; gives the end's position and
  // unit direction. Returns the quads written.
  uint32_t WriteStrip(DX_V::PCT* out, uint32_t room, float from, float to, D3DXVECTOR3& endPosition,
                      D3DXVECTOR3& endDirection) const;
  // Quads a ribbon over that stretch takes (at most kMaxQuads).
  uint32_t StripQuads(float from, float to) const;
  // The head follows the ribbon's end and its direction.
  void PlaceHead(const D3DXVECTOR3& endPosition, const D3DXVECTOR3& endDirection);
  // The head starts a run of `lifetime` seconds: new routines, age 0.
  void RestartHead(float lifetime);
  DS_SafePtr<ClassicParticle> HeadParticle() const {
    return heads.empty() ? DS_SafePtr<ClassicParticle>() : heads.front();
  }

  FourPercentParams widthTaper;
  UINTSclaleTo<float> width{1.0f, 0.0f, 0};
  FourPercentParams opacityTaper;
  ParticleList heads;
};
