#pragma once
#include <vector>

#include "core/params/param_bindings.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/physics/stripe_physics.h"
#include "player/render/strip_builder.h"

// A stripe vertex's colour: the trace colour (COLORREF, red in the low byte) as ARGB with
// the point's alpha, each byte saturated.
D3DCOLOR TraceVertexColour(unsigned long colourRef, float alpha);

// Draws trails: while its "Trace" switch is on, each particle it takes drags a stripe of
// points kept by the trace-line physics, and every stripe is drawn as a band in the trace
// colour, textured across its width. Its own particles are not drawn, nor are its
// children, whose records it neither counts nor builds.
class QXI_PtclSysNode_Trace : public QXI_PtclSysNode_Picture, public QXI_PtclSys_Option {
 public:
  // The default picture is "DDS" 228 of the module.
  QXI_PtclSysNode_Trace();
  bool Save(DS_IOF_Archive& archive) override;
  void Reset() override;
  int Update(float dt, const ParticleList& rootParticles) override;
  void BuildVertices(QXI_PtclSys_Obj& obj, int& index) override;
  void Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) override;
  int CountPrepasses() const override;
  // The node's particles and its stripes' points.
  size_t CountPoints() const override;
  // The parent's age only, placed on the parent; a stripe too while the switch is on.
  void AttachTransforms(const DS_SafePtr<PtclSysParticle>& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_PtclSysPhys_TraceLine> traceLine;
  SmartCOLORREF traceColour;

 private:
  void ReloadTexture();
  // On: stripes for the parent emitter's particles; off: the particles and stripes go.
  void OnSwitched();
  // Points and sides of stripe `s` into the scratch lists.
  void MakeStripPoints(const StripeRecord& stripe);

  // A run of a stripe's points in one record.
  struct StripPiece {
    size_t record, stripe, first, count;
  };

  ParamBindings<QXI_PtclSysNode_Trace> traceBindings_{this};
  size_t records_ = 1;              // strip records of this frame
  std::vector<StripPiece> pieces_;  // this frame's stripes packed into records, in record order
  std::vector<StripPoint> points_;
  std::vector<StripSide> sides_;
};
