#pragma once
#include <cstdlib>

#include "core/params/colour_records.h"
#include "core/params/scaled_blocks.h"
#include "particles_classic/emitters/imitter_pair.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/modulation.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"

// A classic system's per-frame particle work without the drawing: particles born on a
// rectangle at a steady rate, each with a life, drag, motion, a colour blend and a size
// wave, stepped once per frame in a storage of its own, as a system's run-time object steps.
// Births and deaths balance at rate x lifetime particles.
class SteadySystem {
 public:
  static constexpr float kStep = 1.0f / 60;
  static constexpr float kLifetime = 1.0f;

  explicit SteadySystem(unsigned int perSecond) {
    emitter.geometry.quad.corners[3].Value() = D3DXVECTOR3(800, 600, 0);
    emitter.counter.rate.Set(static_cast<unsigned int>(perSecond / 0.2f + 0.5f));
    colours.mode.Value() = 1;
    sizeWave.mode.Value() = 1;
  }

  void Frame() {
    FreeListStorage::Scope scope(storage);
    AdvanceParticleList(live, kStep);
    // Each newborn is set up as it is made, as the systems make theirs, so its routines lie
    // beside its record.
    auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { SetUp(*p); };
    ParticleList born = emitter.Emit(kStep, kMaxParticlesPerCall, setUp);
    live.splice(live.end(), born);
  }

  // Before the list, which frees into it.
  FreeListStorage storage;
  ParticleList live;

 private:
  void SetUp(ClassicParticle& p) {
    p.SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(kLifetime)));
    p.velocity = D3DXVECTOR3(std::rand() % 200 - 100.0f, std::rand() % 200 - 100.0f, 0);
    p.acceleration = D3DXVECTOR3(0, 50, 0);
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Color(colours, 0)), true);
    AttachFactorModulation(sizeWave, 1, p);
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_AirResist(0.5f)), false);
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic), false);
  }

  ImitterPair<QXI_RectImitter, QXI_EvenImitter> emitter;
  ColorListParams colours;
  ModeTwoScaledParams sizeWave;
};
