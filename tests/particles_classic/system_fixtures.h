#pragma once
#include <functional>
#include <string>
#include <vector>

#include "particles_classic/system/particle_system_ctrl.h"
#include "particles_classic/system/particle_system_mech.h"
#include "support/archive_writer.h"

namespace system_fixtures {

// A classic system whose emission a test scripts: `emit` makes the step's particles into
// the batch (nothing by default). It records the steps it was asked for, and gives its
// run-time object one buffer.
class TestSystem : public QXI_ParticleSystemCtrl {
 public:
  QXI_ParticleSystemCtrl* Clone() const override { return new TestSystem(*this); }
  void Attach(QXI_ParticleSystemMech* owner) override {
    QXI_ParticleSystemCtrl::Attach(owner);
    if (owner) owner->ResizeBuffers(1);
  }
  ParticleList EmitParticles(float step) override {
    steps.push_back(step);
    ParticleList batch;
    if (emit) emit(batch, step);
    InsertBatch(batch, false);
    return batch;
  }

  std::vector<float> steps;
  std::function<void(ParticleList&, float)> emit;
};

// The values every stored block of the writer below carries, where its version has them.
struct BlockValues {
  uint32_t gridColumns = 3, gridRows = 2;
  int32_t firstColour = 0x000080FF;
  uint32_t transparency = 10;
  uint32_t spinSpeed = 7;
  int32_t glowMode = 2;
  int32_t flags = 0x11;
};

// A stored parameter block of version v as the authoring tool writes it.
void WriteBlock(ArchiveWriter& w, int v, const BlockValues& values = {});
// The base part of a scene object after a particle system's fields: its oldest layout,
// name only.
void WriteSceneObjectPart(ArchiveWriter& w, const std::wstring& name);
// A whole controller base part, version 5, with block version `blockVersion`.
void WriteControllerPart(ArchiveWriter& w, int blockVersion, uint32_t speed);

}  // namespace system_fixtures
