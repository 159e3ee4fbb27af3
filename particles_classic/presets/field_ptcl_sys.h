#pragma once
#include "core/params/angle_params.h"
#include "particles_classic/emitters/pos_arr_imitter.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Keeps a share `fill` of a fixed list of points occupied: each particle starts on a free
// point, flies off within `direction`'s sector at `speed` and dies after `lifetime`,
// freeing its point for the next.
class QXI_FieldPtclSys : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_FieldPtclSys() = default;
  // The copy's points start free: the particles on them belong to the original.
  QXI_FieldPtclSys(const QXI_FieldPtclSys& other);
  // The particles go before the points, so their deaths find the slots still there.
  ~QXI_FieldPtclSys() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Fills the field with particles of mixed ages (no pre-run).
  void Restart() override;
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_FieldPtclSys(*this); }
  // Tops the live particles up to the fill target.
  ParticleList EmitParticles(float step) override;

  TimeParam lifetime;
  UINTSclaleTo<float> fill{0.01f, 0.0f, 0};
  QXI_PosArrImitter points;
  MediaSector direction;
  UINTSclaleTo<float> speed{1.0f, 0.0f, 0};

 private:
  // Points x fill less the live particles, within the live cap.
  int MissingCount() const;
  void SetUp(ClassicParticle& p, float age);
};
