#pragma once
#include <d3dx9math.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/math/matrix_routines.h"
#include "player/render/vertex_formats.h"

// The yardstick of the node frames: the arithmetic of a source whose particles each carry a
// picture with a random alpha factor and a spin, written straight over plain arrays. Each
// frame ages, moves and turns every particle, drops the dead in order, replaces them, and
// (with quads) writes each picture's quad placed by its model matrix below its source's.
// Particles live a second, or with `variedLifetimes` each draws its lifetime from 0.4 s to
// 1.6 s, as the steady systems' varied source does.
class PlainNodeFrame {
 public:
  PlainNodeFrame(size_t live, bool withPictures, bool variedLifetimes = false)
      : live_(live), pictures_(withPictures), varied_(variedLifetimes) {
    const size_t room = live + live / 2;
    sources_.reserve(room);
    if (pictures_) {
      pictureList_.reserve(room);
      vertices_.resize(4 * room);
    }
  }

  void Frame() {
    const float dt = 0.05f;
    KeepAlive(sources_, dt, nullptr, sourceMoves_);
    if (pictures_) {
      KeepAlive(pictureList_, dt, &sourceMoves_, pictureMoves_);
      for (Particle& p : pictureList_) p.world = Multiply(p.world, sources_[p.parent].world);
    }
    for (size_t k = 0; k < live_ * dt && sources_.size() < sources_.capacity(); ++k) {
      sources_.push_back(Born(-1));
      if (pictures_) pictureList_.push_back(Born(static_cast<int>(sources_.size() - 1)));
    }
    if (pictures_) WriteQuads();
  }

 private:
  struct Particle {
    D3DXVECTOR3 position, velocity, acceleration, direction;
    float age, lifeFraction, lifetime, size, alpha, factor, spin, elapsed;
    D3DXMATRIX rotation, world;
    int parent;
  };

  static D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX m;
    MatrixMultiplyPlain(&m, a, b);
    return m;
  }

  Particle Born(int parent) const {
    Particle p{};
    p.velocity = D3DXVECTOR3(10, -5, 0);
    p.direction = D3DXVECTOR3(0, 1, 0);
    p.lifetime = varied_ ? 1.6f * (0.75f * static_cast<float>(rand()) / RAND_MAX + 0.25f) : 1;
    p.factor = 0.5f + 0.5f * static_cast<float>(rand()) / RAND_MAX;
    p.spin = static_cast<float>(rand()) / RAND_MAX;
    p.parent = parent;
    D3DXMatrixIdentity(&p.rotation);
    p.world = p.rotation;
    return p;
  }

  // Updates every particle; the survivors keep their order, `moves` tells where each went
  // (-1: dropped), and a picture follows its source's move or dies with it.
  static void KeepAlive(std::vector<Particle>& list, float dt, const std::vector<int>* parentMoves,
                        std::vector<int>& moves) {
    size_t kept = 0;
    moves.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      Particle p = list[i];
      p.size = p.alpha = 1;
      p.acceleration = D3DXVECTOR3(0, 0, 0);
      p.age += dt;
      p.lifeFraction += dt / p.lifetime;
      bool alive = p.lifeFraction < 1;
      if (!alive) p.lifeFraction = 1;
      if (parentMoves) {
        const int moved = (*parentMoves)[p.parent];
        alive = alive && moved >= 0;
        p.parent = moved;
      }
      p.elapsed += std::min(dt, 0.2f);
      p.alpha *= p.factor;
      const float a = p.spin * p.lifeFraction;
      D3DXMATRIX turn;
      D3DXMatrixIdentity(&turn);
      turn._11 = turn._22 = std::cos(a);
      turn._12 = std::sin(a);
      turn._21 = -turn._12;
      D3DXMatrixIdentity(&p.rotation);
      p.rotation = Multiply(p.rotation, turn);
      p.position += p.acceleration * (dt * dt / 2) + p.velocity * dt;
      p.velocity += p.acceleration * dt;
      const float length = std::sqrt(D3DXVec3Dot(&p.velocity, &p.velocity));
      p.direction = length > 0 ? p.velocity / length : D3DXVECTOR3(0, 1, 0);
      MatrixScalingAboutPoint(&p.world, p.position, p.size, p.size, p.size);
      moves[i] = alive ? static_cast<int>(kept) : -1;
      if (alive) list[kept++] = p;
    }
    list.resize(kept);
  }

  D3DXMATRIX Model(const Particle& p) const {
    D3DXMATRIX m = p.rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) m.m[i][j] *= p.size;
    for (int i = 0; i < 4; ++i) {
      m.m[i][0] += m.m[i][3] * p.position.x;
      m.m[i][1] += m.m[i][3] * p.position.y;
      m.m[i][2] += m.m[i][3] * p.position.z;
    }
    return p.parent >= 0 ? Multiply(m, Model(sources_[p.parent])) : m;
  }

  void WriteQuads() {
    DX_V::PCT2* out = vertices_.data();
    for (const Particle& p : pictureList_) {
      const D3DXMATRIX m = Model(p);
      const D3DXVECTOR3 origin(0, 0, 0), x(8, 0, 0), y(0, 8, 0);
      D3DXVECTOR3 centre, hx, hy;
      D3DXVec3TransformCoord(&centre, &origin, &m);
      D3DXVec3TransformNormal(&hx, &x, &m);
      D3DXVec3TransformNormal(&hy, &y, &m);
      const float alpha = 255.0f * p.alpha * sources_[p.parent].alpha;
      const D3DCOLOR colour = (static_cast<uint32_t>(std::min(alpha, 255.0f)) << 24) | 0xFFFFFF;
      for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 at = centre + (k < 2 ? -hx : hx) + (k % 2 == 0 ? hy : -hy);
        out[k] = {at.x, at.y, at.z, colour, k < 2 ? 0.0f : 1.0f, k % 2 ? 0.0f : 1.0f, 0, 0};
      }
      out += 4;
    }
  }

  size_t live_;
  bool pictures_;
  bool varied_;
  std::vector<Particle> sources_, pictureList_;
  std::vector<int> sourceMoves_, pictureMoves_;
  std::vector<DX_V::PCT2> vertices_;
};
