#pragma once
#include "particles_nodes/particle.h"

// A transform that gives a fixed answer (whether its particle lives) and counts its calls.
class CountingTransform : public QXI_PtclTransform {
 public:
  CountingTransform(bool answer, int& calls) : answer_(answer), calls_(calls) {}
  bool Apply(float, PtclSysParticle&) override {
    ++calls_;
    return answer_;
  }

 private:
  bool answer_;
  int& calls_;
};
