/*
 * Particles own their processes: a copy clones each one, and UpdateGenParticles compacts a list in
 * place.
 */
#include "objects/generators/gen_particle.h"

#include <algorithm>

GenParticle::GenParticle(const D3DXVECTOR3& at) : position(at), start(at) {
  std::fill(channels, channels + kParticleChannels, 1.0f);
  // All channels start at 1 except life, age and spin.
  channels[kLifeChannel] = 0;
  channels[kAgeChannel] = 0;
  channels[kSpinChannel] = 0;
}

GenParticle::GenParticle(const GenParticle& other) : position(other.position), start(other.start) {
  std::copy(other.channels, other.channels + kParticleChannels, channels);
  processes.reserve(other.processes.size());
  for (const auto& process : other.processes) processes.emplace_back(process->Clone());
}

GenParticle& GenParticle::operator=(const GenParticle& other) {
  // The copy is built first, then moved in.
  if (this != &other) *this = GenParticle(other);
  return *this;
}

bool GenParticle::Apply(float step) {
  bool alive = true;
  // Calling first keeps every process running after one has returned false.
  for (const auto& process : processes) alive = process->Apply(step, *this) && alive;
  return alive;
}

void UpdateGenParticles(GenParticleList& particles, float step) {
  auto kept = particles.begin();
  for (auto it = particles.begin(); it != particles.end(); ++it) {
    // Particles without processes are kept without being applied.
    if (!it->processes.empty() && !it->Apply(step)) continue;
    // If A is dead and B alive, B moves into A's slot and the tail is erased, keeping the order.
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  particles.erase(kept, particles.end());
}
