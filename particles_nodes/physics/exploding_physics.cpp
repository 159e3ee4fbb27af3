/*
 * Runs the exploding picture as a two-state timer. Update adds dt to elapsed, and once it passes
 * triggerTime it flips state and draws the next trigger from the whole or the explosion range.
 * Going to exploded marks every held particle dead and makes piecesPerParent pieces per parent,
 * each set up by SetUpPiece. Going back to whole makes the pictures again through the constant
 * group's Emit. Save and Load walk the fields in the same order, with the constant group's block
 * last.
 */
#include "particles_nodes/physics/exploding_physics.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

QXI_PtclSysPhys_ExplodingPic::QXI_PtclSysPhys_ExplodingPic() {
  for (TimeParam* t : {&wholeMin, &wholeMax, &explosionMin, &explosionMax}) t->Set(100);
  // Base values are integers times a scale: 8 × 0.01 gives the 0.08 size, 50 × 0.01 gives the 0.5
  // s life, and 60 × 10 gives the 600 speed.
  pieceSize.base.SetScale(0.01f);
  pieceSize.base.Set(8);
  pieceLife.base.SetScale(0.01f);
  pieceLife.base.Set(50);
  pieceSpeed.base.SetScale(10.0f);
  pieceSpeed.base.Set(60);
  for (SpreadFloatParam* s : {&pieceSize, &pieceLife, &pieceSpeed}) s->spread.Set(50);
  spinner.speed.param->base.SetScale(10.0f);
  spinner.speed.param->base.Set(100);
  spinner.direction.mode->Set(2);
  // The first trigger comes from the whole range, so a new physics starts whole; Clear draws it
  // again the same way.
  triggerTime = RandomInRange(wholeMin.ScaledValue(), wholeMax.ScaledValue());
}

void QXI_PtclSysPhys_ExplodingPic::DropAll() {
  for (const auto& particle : particles) particle->flags |= PtclSysParticle::kDead;
  particles.clear();
}

void QXI_PtclSysPhys_ExplodingPic::Clear() {
  QXI_PtclSysPhys_ConstPntGroup::Clear();
  elapsed = 0;
  state = 0;
  triggerTime = RandomInRange(wholeMin.ScaledValue(), wholeMax.ScaledValue());
}

// The direction is a random unit vector over the full 360°, and the piece starts half a unit out
// along it. Speed and life scale their base by a random factor between the scaled spread and 1:
// with a spread of 0.5, the speed falls between 300 and 600. Size uses one draw r through
// SpreadValue.
void QXI_PtclSysPhys_ExplodingPic::SetUpPiece(PtclSysParticle& piece) const {
  const float r = Random01();
  D3DXVECTOR3 d;
  RandomVectorInAngleRangeTilted(&d, 1.0f, 0.0f, 360.0f);
  piece.direction = d;
  piece.position = d * 0.5f;
  piece.velocity = d * pieceSpeed.base.ScaledValue() * RandomInRange(pieceSpeed.spread.ScaledValue(), 1.0f);
  AttachTransform<PtclTr_PrmMultiplicator>(piece, 1, pieceSize.SpreadValue(r));
  AttachTransform<PtclTr_DieOnTimer>(
      piece, pieceLife.base.ScaledValue() * RandomInRange(pieceLife.spread.ScaledValue(), 1.0f));
  piece.AddTransform(spinner.MakeParticleCopy());
}

// The points' Update runs first, so pieces age and the dead drop before any switch. Only one
// switch happens per call, however long dt is.
void QXI_PtclSysPhys_ExplodingPic::Update(const ParticleList& parents, float dt, ParticleList& out) {
  QXI_PtclSysPhys_Points::Update(parents, dt, out);
  elapsed += dt;
  if (!(elapsed > triggerTime)) return;
  // The overshoot carries over: with a trigger of 1.0, elapsed 0.9 and dt 0.3, elapsed becomes 1.2
  // and 0.2 remains after the switch.
  elapsed -= triggerTime;
  // From exploded back to whole, the pieces are not dropped here; they stay until their own die
  // timers end. Emit makes the pictures anew.
  if (state == 1) {
    state = 0;
    triggerTime = RandomInRange(wholeMin.ScaledValue(), wholeMax.ScaledValue());
    Emit(parents, out);
    return;
  }
  state = 1;
  triggerTime = RandomInRange(explosionMin.ScaledValue(), explosionMax.ScaledValue());
  // Every old picture and any leftover piece is dropped first, so `out` and the list get only the
  // new pieces.
  DropAll();
  const unsigned int each = piecesPerParent.Value();
  for (const auto& parent : parents) {
    // The loop stops at the particle cap or when the point budget is spent, and later parents then
    // get nothing. Pieces skip OnParticleCreated, so unlike the pictures they do not get
    // kDiesWithParent.
    for (unsigned int i = 0; i < each && !IsFull(); ++i) {
      DS_SafePtr<PtclSysParticle> piece(new PtclSysParticle());
      piece->parent = parent;
      SetUpPiece(*piece);
      Hold(piece);
      out.push_back(piece);
    }
  }
}

bool QXI_PtclSysPhys_ExplodingPic::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_ExplodingPic", 1);
  for (const TimeParam* t : {&wholeMin, &wholeMax, &explosionMin, &explosionMax}) SaveParam(archive, *t);
  SaveParam(archive, piecesPerParent);
  for (const SpreadFloatParam* s : {&pieceSize, &pieceLife, &pieceSpeed}) s->Save(archive);
  spinner.Save(archive);
  return QXI_PtclSysPhys_ConstPntGroup::Save(archive);
}

void QXI_PtclSysPhys_ExplodingPic::Load(DS_IOF_Archive& archive, int) {
  for (TimeParam* t : {&wholeMin, &wholeMax, &explosionMin, &explosionMax}) LoadParam(archive, *t);
  LoadParam(archive, piecesPerParent);
  for (SpreadFloatParam* s : {&pieceSize, &pieceLife, &pieceSpeed}) s->Load(archive);
  // Each nested block reads its own version from the archive before it loads.
  spinner.Load(archive, archive.ReadParentVersion());
  QXI_PtclSysPhys_ConstPntGroup::Load(archive, archive.ReadParentVersion());
}
