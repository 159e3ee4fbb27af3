#pragma once
#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "player/render/meshes.h"
#include "player/scene/render_object.h"

class ParticleSystemParams;
class QXI_ParticleSystemCtrl;

// The run-time object of a classic particle system. It owns no simulation: it forwards the
// frame's time and drawing to its controller (the clone it owns through DS_ABObj) and keeps
// the quad buffers the controller writes into, with the count of quads last written to each.
class QXI_ParticleSystemMech : public DS_ABObj {
 public:
  // Takes the clone, binds it to this object and restarts it (which may pre-run it).
  explicit QXI_ParticleSystemMech(QXI_ParticleSystemCtrl* controller);

  void Update(float time) override;
  void Render(DS_ABRender& renderer, int& pass) override;
  // The capture passes the controller takes (NeedsBackground), none while disabled.
  int NeedsPrepass() const override;

  // Exactly `count` buffers (new ones empty) and as many quad counts (new ones 0).
  void ResizeBuffers(size_t count);
  size_t BufferCount() const { return buffers_.size(); }
  DS_IndexedMesh<DX_V::PCT>& Buffer(size_t k) { return buffers_[k]; }
  const DS_IndexedMesh<DX_V::PCT>& Buffer(size_t k) const { return buffers_[k]; }
  uint32_t QuadCount(size_t k) const { return k < quadCounts_.size() ? quadCounts_[k] : 0; }
  // Buffer k draws n quads, at most what it has room for.
  void SetQuadCount(size_t k, uint32_t n);
  // Room for n quads in buffer k (at most kMaxQuads), which draws them. Counts change every
  // frame: the buffer is made again only when too small, and then grows by doubling (the
  // mesh's rule), not to each new count. The quad count becomes what the buffer has room
  // for. Nothing for a buffer that does not exist.
  void FillBuffer(size_t k, uint32_t n);
  // The frame's one write of buffer k: locks its first `quads` quads (at most its room) and
  // hands their vertices to `write`, which writes every vertex of them, corners, colours and
  // texture coordinates: what the buffer held is discarded. False without the buffer or
  // room, or when the lock fails.
  template <class Write>
  bool LockBuffer(size_t k, uint32_t quads, Write&& write) {
    if (k >= buffers_.size() || quads > buffers_[k].VertexCapacity() / 4) return false;
    return buffers_[k].WriteVertexData(4 * quads, write);
  }
  // The recorded quads of buffer k in every pass of `technique`.
  void DrawBuffer(size_t k, ID3DXEffect* effect, const char* technique);

  QXI_ParticleSystemCtrl* Controller() const { return controller_; }

 private:
  QXI_ParticleSystemCtrl* controller_;
  std::vector<DS_IndexedMesh<DX_V::PCT>> buffers_;
  std::vector<uint32_t> quadCounts_;
};

// Colours one quad from the block's first colour with alpha = the colours' alpha byte x
// `alpha`; an empty colour list gives white.
void SetParticleQuadColor(const ParticleSystemParams& params, DX_V::PCT* quad, float alpha);
