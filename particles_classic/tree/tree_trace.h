#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/params/free_list.h"
#include "core/params/scaled_blocks.h"
#include "particles_classic/tree/tree_leaf.h"

// The trail behind one parent particle: points at least kPointSpacing apart, oldest first,
// the newest following the parent. A point keeps the length of the segment that ends at
// it as its texture cell's u scale.
struct TraceTrail {
  DS_SafePtr<PtclSysParticle> parent;
  ParticleList points;
};

// How a trail is drawn: the leaf's size, the colour list's alpha byte, and the length of
// one texture repeat along the trail (0 leaves v at 0).
struct TrailStyle {
  float size = 1;
  unsigned char alpha = 255;
  float repeatLength = 0;
};

// One quad per pair of consecutive points of `trail`, corners in the order newer end plus
// side, older end plus side, newer end minus side, older end minus side. Answers the
// quads written: the point count less one, none for fewer than two points. The trail
// has a parent.
size_t WriteTrailQuads(DX_V::PCT* out, const TraceTrail& trail, const TrailStyle& style);

// A leaf that draws a trail behind every particle of its parent node, with the leaf's
// texture, colours, size, blend and glow. Its own geometry makes no particles: only its
// over-life records weigh each new point.
class QXI_PSTree_Trace : public QXI_PSTree_Leaf {
 public:
  static constexpr float kPointSpacing = 5.0f;

  QXI_PSTree_Trace() { kind = 996; }

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The trail of `particle` (a new one when there is none) takes its step.
  void TakeParticle(DS_SafePtr<PtclSysParticle> particle) override;
  // Every parent's trail takes its step; every point ages; a trail without points whose
  // parent is dead goes.
  int Update(float dt, const ParticleList& parents) override;
  void BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) override;
  void ClearParticles() override;
  // The leaf's and the trails' points.
  size_t CountPoints() const override;

  // The live trails, in the order their parents were first seen.
  const TraceTrail* Trails() const { return trails_.data(); }
  size_t TrailCount() const { return active_; }

  MediaParamTB<float> lifetime{0.0f};
  SevenScaledParams widthOverLife;
  SevenScaledParams opacityOverLife;

 private:
  using TrailIndex = std::unordered_map<const PtclSysParticle*, size_t, std::hash<const PtclSysParticle*>,
                                        std::equal_to<const PtclSysParticle*>,
                                        FreeListAllocator<std::pair<const PtclSysParticle* const, size_t>>>;

  TraceTrail& FindOrAddTrail(const DS_SafePtr<PtclSysParticle>& parent);
  void Step(TraceTrail& trail);
  DS_SafePtr<PtclSysParticle> NewPoint(const PtclSysParticle& parent, float segment);

  // Trails [0, active_) are live; the rest are kept for their room.
  std::vector<TraceTrail> trails_;
  size_t active_ = 0;
  TrailIndex index_;  // where each parent's trail stands among the live ones
};
