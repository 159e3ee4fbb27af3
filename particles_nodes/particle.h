#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/params/free_list.h"
#include "core/params/safe_ptr.h"

class PtclSysParticle;

// A per-particle behaviour, run by its particle every update. Apply answers false when the
// particle must die. Transforms read their owner's parameters live through plain
// pointers, so the owner (geometry, physics, law or effect) outlives its particles.
class QXI_PtclTransform : public FreeListAllocated {
 public:
  virtual ~QXI_PtclTransform() = default;
  virtual bool Apply(float dt, PtclSysParticle& particle) = 0;
  virtual void Reset(PtclSysParticle& particle) {}
};

using TransformList =
    std::vector<DS_SafePtr<QXI_PtclTransform>, FreeListAllocator<DS_SafePtr<QXI_PtclTransform>>>;

// The first 24 floats of a particle, which transforms and geometries address by index.
struct ParticleFloats {
  float lifeFraction;        // 0: 0 at birth, 1 at the end of the life
  float size;                // 1: reset to 1 every update
  float alpha;               // 2: reset to 1 every update
  D3DXVECTOR2 offset;        // 3, 4: drawing offset in the frame of motion, reset to 0
  float age;                 // 5: seconds since birth
  float seeds[6];            // 6-11: seed k belongs to value k - 6
  D3DXVECTOR3 position;      // 12-14: relative to the parent when attached
  D3DXVECTOR3 velocity;      // 15-17
  D3DXVECTOR3 acceleration;  // 18-20: reset to 0 every update
  D3DXVECTOR3 direction;     // 21-23: unit direction of motion
};
static_assert(sizeof(ParticleFloats) == 24 * sizeof(float), "24 addressable floats");

// The particle of the node systems. Owners hold it through DS_SafePtr; it holds its
// transforms and its parent the same way, so a parent lives as long as its children.
class PtclSysParticle : public FreeListAllocated, public ParticleFloats {
 public:
  enum Flags : uint32_t {
    kDead = 1,
    kAttached = 2,  // position relative to the parent
    kDiesWithParent = 4,
    kWantsBackground = 8,  // cleared every update
    kPlacedByDisplacement = 16,
  };
  static constexpr int kValueCount = 24;
  // A picture node's particle carries up to five transforms: effects, motion, age, spin and
  // atlas animation.
  static constexpr size_t kTransformRoom = 6;
  // The bytes from the record's start to the end of the fields a frame reads (through the
  // transform list).
  static constexpr size_t kFrameBytes = 384;

  // The defaults; draws seed 8, then seed 7.
  PtclSysParticle();
  explicit PtclSysParticle(const D3DXVECTOR3& startPosition);
  PtclSysParticle(const PtclSysParticle&) = delete;
  PtclSysParticle& operator=(const PtclSysParticle&) = delete;

  // Value k of the 24 addressable floats (0 <= k < 24).
  float& Value(int k) { return reinterpret_cast<float*>(static_cast<ParticleFloats*>(this))[k]; }
  float Value(int k) const {
    return reinterpret_cast<const float*>(static_cast<const ParticleFloats*>(this))[k];
  }

  // The first transform makes the list's room for the usual count at once: a list grown
  // one by one at birth would free blocks between the newborn's, and the next newborn would
  // take them up out of turn.
  void AddTransform(const DS_SafePtr<QXI_PtclTransform>& transform) {
    if (transforms.capacity() == 0) transforms.reserve(kTransformRoom);
    transforms.push_back(transform);
  }
  // Reset, then Apply with dt 0, on every transform in order, those appended on the way
  // included; the answers are ignored.
  void ResetTransforms();
  // Resets the frame state, ages, runs every transform (all of them, even after one
  // answered false), derives direction and world matrix. False when dead.
  bool Update(float dt);
  void ResetFrameState();

  bool IsDead() const { return (flags & kDead) != 0; }
  // Own position (plus the parent's world position when attached), plus the offset turned
  // by the direction of motion.
  D3DXVECTOR3 GetWorldPosition() const;
  // Size, local matrix, rotation, then translation to position + displacement, then the
  // parent's model matrix whatever the attached flag.
  D3DXMATRIX GetModelMatrix() const;
  // The same before the parent's model matrix.
  D3DXMATRIX GetOwnModelMatrix() const;
  D3DXVECTOR3 GetModelOrigin() const;
  D3DXVECTOR3 GetWorldVelocity() const;
  float GetWorldValue(int k) const;
  float GetWorldAlpha() const { return GetWorldValue(2); }

  // What every update and every picture's quad reads comes first, so that a frame walks
  // the front of each record; the fields only some nodes read follow.
  D3DXVECTOR3 colour{1, 1, 1};
  D3DXVECTOR3 displacement{0, 0, 0};  // drawing-only, reset every update
  D3DXMATRIX rotation;
  D3DXMATRIX localMatrix;
  D3DXMATRIX world;
  // (u-from, u-to), (v-from, v-to), (column, 1), (row, 1).
  float cells[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  uint32_t flags = 0;
  DS_SafePtr<PtclSysParticle> parent = DS_SafePtr<PtclSysParticle>::None();  // no holder until set
  TransformList transforms;

  D3DXMATRIX birthMatrix;           // set by the picture node that takes the particle
  float texCell[4] = {1, 1, 0, 0};  // scale u, scale v, offset u, offset v
  float texCell2[4] = {1, 1, 0, 1};
  // The curve particle's values for the line renderer, apart from the 24 floats: length
  // factor (A), width factor (B), end fraction (C), start fraction (D).
  float lineValues[4] = {1, 1, 1, 0};

 private:
  // Gives the world matrix what the ancestors pass on: an attached particle the parent's
  // world, an unattached one only the ancestors' sizes, about its own position.
  void ComposeParentMatrix();
};

using ParticleList = std::vector<DS_SafePtr<PtclSysParticle>>;

// Makes transform T for one particle and appends it.
template <class T, class... Args>
void AttachTransform(PtclSysParticle& particle, Args&&... args) {
  particle.AddTransform(DS_SafePtr<QXI_PtclTransform>(new T(std::forward<Args>(args)...)));
}
