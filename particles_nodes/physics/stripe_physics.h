#pragma once
#include <vector>

#include "core/params/spread_params.h"
#include "particles_nodes/keep_in_order.h"
#include "particles_nodes/physics/physics.h"

// One trail or curve: the particle it belongs to and its points, in order.
struct StripeRecord {
  DS_SafePtr<PtclSysParticle> leader;
  DS_SafePtr<QXI_PtclSysPhys_Points> points;
};

// The holder of stripes: for each leading particle a chain of points the line renderers
// draw. Point holders of dropped stripes are kept and handed out again, so births allocate
// nothing once warm.
class QXI_PtclSysPhys_PntStripes : public QXI_PtclSys_Physics {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Clear() override;
  // The points of a new curve for `leader`.
  virtual DS_SafePtr<QXI_PtclSysPhys_Points> MakeCurve(PtclSysParticle& leader) = 0;
  // The points of every stripe, for the point budget.
  size_t PointCount() const;
  void Load(DS_IOF_Archive& archive, int version);

  std::vector<StripeRecord> stripes;

 protected:
  // An empty point holder, recycled when one is spare.
  DS_SafePtr<QXI_PtclSysPhys_Points> TakePoints();
  // Runs `live` on every record in order and drops those it answers false for, in one pass
  // that keeps the order of the rest; their points are recycled.
  template <class Live>
  void KeepStripes(Live&& live) {
    KeepInOrder(stripes, [&](StripeRecord& record) {
      if (live(record)) return true;
      Recycle(record.points);
      return false;
    });
  }
  // Lets go of a record's points; a holder no one else shares is kept for reuse.
  void Recycle(DS_SafePtr<QXI_PtclSysPhys_Points>& points);

 private:
  std::vector<DS_SafePtr<QXI_PtclSysPhys_Points>> spare_;
};

// The trails of the trace node: each leader drags a stripe whose head follows it and which
// leaves a fixed point every 3 units. Trail points shrink and fade over their own life.
class QXI_PtclSysPhys_TraceLine : public QXI_PtclSysPhys_PntStripes {
 public:
  QXI_PtclSysPhys_TraceLine();
  bool Save(DS_IOF_Archive& archive) override;
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  DS_SafePtr<QXI_PtclSysPhys_Points> MakeCurve(PtclSysParticle& leader) override;
  // Starts a two-point stripe at the leader's world point; none while the point budget is
  // spent.
  void AddStripe(const DS_SafePtr<PtclSysParticle>& leader);
  void Load(DS_IOF_Archive& archive, int version);

  GraphSpreadParam pointLifetime;  // tenths of a second, default 1.0 s
  GraphSpreadParam pointSize;      // default 20
  GraphSpreadParam pointAlpha;     // percent, fading along a Bezier

 private:
  DS_SafePtr<PtclSysParticle> MakeTracePoint(const D3DXVECTOR3& at, const PtclSysParticle& leader) const;
  void ExtendStripe(StripeRecord& record) const;
};
