#pragma once
#include <functional>
#include <memory>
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
void WriteControllerPart(ArchiveWriter& w, int blockVersion, uint32_t speed, const BlockValues& values = {});
// A B-spline path as the path-drawn systems store it: the count, then each point's record
// (version 1, position, out-handle (1, 2, 3), in-handle (4, 5, 6)).
void WriteSplinePath(ArchiveWriter& w, const std::vector<D3DXVECTOR3>& points);

// Reads the object in `bytes` by its class name, with a sentinel int written after it, and
// checks that the reader stopped right before the sentinel.
std::unique_ptr<DS_IOF_Item> ReadBeforeSentinel(const std::vector<uint8_t>& bytes);

}  // namespace system_fixtures
