#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "particles_classic/presets/burst_systems.h"

// The fountain's frame written straight, as the yardstick its benchmark is paired with: the
// same births (the same rand() draws), the same step (age, colour blend, drag, motion,
// direction) and the same quads, on a plain array of records in birth order. It reads its
// settings from a fountain, so both do the same arithmetic.
class PlainFountain {
 public:
  explicit PlainFountain(const QXI_FontainPtclSys& settings);

  // One frame of `step` seconds: the step, the births spread over it, then the quads.
  void Frame(float step);

  size_t Size() const { return particles_.size(); }
  const std::vector<DX_V::PCT>& Vertices() const { return vertices_; }

 private:
  struct Particle {
    D3DXMATRIX transform;
    D3DXVECTOR3 position, velocity, acceleration, force, direction, normal;
    float age, size, opacity;
    float factors[7];
    float cell[4];
    uint32_t color;
    float lifetime;
  };

  // One step of one particle; false when its life is spent.
  bool Step(Particle& p, float step) const;
  void Emit(float step);
  void Born(Particle& p);
  void WriteQuads();

  const QXI_FontainPtclSys& settings_;
  QXI_EvenImitter counter_;
  std::vector<Particle> particles_;
  std::vector<DX_V::PCT> vertices_;
  uint32_t colours_[2];
  float drag_;
};
