#pragma once
#include <d3dx9math.h>

#include <memory>
#include <vector>

#include "core/params/free_list.h"

struct GenParticle;

// A small behaviour attached to one generator particle. Apply moves the particle, one of
// its channels or the process's own state by the generator's time step and answers whether
// the particle lives on. Processes come from the free lists, so particles that come and go
// every frame allocate nothing once warm.
class PProcess : public FreeListAllocated {
 public:
  virtual ~PProcess() = default;
  virtual bool Apply(float step, GenParticle& particle) = 0;
  virtual PProcess* Clone() const = 0;
};

using ProcessList = std::vector<std::unique_ptr<PProcess>, FreeListAllocator<std::unique_ptr<PProcess>>>;

// The channels processes address by number.
enum ParticleChannel {
  kLifeChannel = 0,
  kSizeChannel = 1,
  kOpacityChannel = 2,
  kAgeChannel = 3,
  kSpinChannel = 4
};
constexpr int kParticleChannels = 10;

// One particle of a generator: where it is, where it was at the last trail emission, ten
// float channels and the processes that drive it, applied in order.
struct GenParticle {
  GenParticle() : GenParticle(D3DXVECTOR3(0, 0, 0)) {}
  // The position is also the start position.
  explicit GenParticle(const D3DXVECTOR3& at);
  // Copies clone every process.
  GenParticle(const GenParticle& other);
  GenParticle& operator=(const GenParticle& other);
  GenParticle(GenParticle&&) noexcept = default;
  GenParticle& operator=(GenParticle&&) noexcept = default;

  template <class P, class... Args>
  void Add(Args&&... args) {
    processes.emplace_back(new P(std::forward<Args>(args)...));
  }
  // Every process, even after one returned false; true while all answered true. A particle
  // without processes never changes and lives for ever.
  bool Apply(float step);

  D3DXVECTOR3 position;
  D3DXVECTOR3 start;
  float channels[kParticleChannels];
  ProcessList processes;
};

using GenParticleList = std::vector<GenParticle>;

// Applies every particle's processes and removes, in order, those that finished.
void UpdateGenParticles(GenParticleList& particles, float step);
