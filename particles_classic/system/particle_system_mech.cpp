#include "particles_classic/system/particle_system_mech.h"

#include <algorithm>

#include "particles_classic/system/particle_system_ctrl.h"

QXI_ParticleSystemMech::QXI_ParticleSystemMech(QXI_ParticleSystemCtrl* controller)
    : DS_ABObj(controller), controller_(controller) {
  FreeListStorage::Scope scope(controller_->storage);
  controller_->Attach(this);
  controller_->Restart();
}

void QXI_ParticleSystemMech::Update(float time) {
  FreeListStorage::Scope scope(controller_->storage);
  controller_->Update(time);
}

void QXI_ParticleSystemMech::Render(DS_ABRender& renderer, int& pass) { controller_->Draw(renderer, pass); }

int QXI_ParticleSystemMech::NeedsPrepass() const { return IsEnabled() ? controller_->NeedsBackground() : 0; }

void QXI_ParticleSystemMech::ResizeBuffers(size_t count) {
  buffers_.resize(count);
  quadCounts_.resize(count, 0);
}

void QXI_ParticleSystemMech::FillBuffer(size_t k, uint32_t n, const TextureSet& texture,
                                        const ParticleSystemParams& params) {
  if (k >= buffers_.size()) return;
  DS_IndexedMesh<DX_V::PCT>& mesh = buffers_[k];
  n = std::min<uint32_t>(n, kMaxQuads);
  // The coordinates are written with new room only: the quad writers keep them up to date,
  // so a frame locks the buffer once.
  if (2 * n > mesh.IndexCapacity()) {
    mesh.AllocateQuads(n);
    SetQuadTexCoords(k, texture, params);
  }
  quadCounts_[k] = std::min<uint32_t>(n, mesh.IndexCapacity() / 2);
}

void QXI_ParticleSystemMech::GrowBuffer(size_t k, uint32_t n) {
  if (k >= buffers_.size()) return;
  DS_IndexedMesh<DX_V::PCT>& mesh = buffers_[k];
  n = std::min<uint32_t>(n, kMaxQuads);
  if (2 * n > mesh.IndexCapacity())
    mesh.AllocateQuads(std::max(n, std::min<uint32_t>(mesh.IndexCapacity(), kMaxQuads)));
  SetQuadCount(k, n);
}

void QXI_ParticleSystemMech::SetQuadCount(size_t k, uint32_t n) {
  if (k < buffers_.size()) quadCounts_[k] = std::min<uint32_t>(n, buffers_[k].IndexCapacity() / 2);
}

void QXI_ParticleSystemMech::SetQuadTexCoords(size_t k, const TextureSet& texture,
                                              const ParticleSystemParams& params) {
  if (k >= buffers_.size()) return;
  const uint32_t room = std::min<uint32_t>(buffers_[k].IndexCapacity() / 2, buffers_[k].VertexCapacity() / 4);
  if (room == 0) return;
  const QuadTexCoords tc =
      BaseTexCoords(texture.uScale, texture.vScale, params.flipU.Value() != 0, params.flipV.Value() != 0);
  LockBuffer(k, [&](DX_V::PCT* out) { WriteQuadTexCoords(out, room, tc); });
}

void QXI_ParticleSystemMech::DrawBuffer(size_t k, ID3DXEffect* effect, const char* technique) {
  if (k >= buffers_.size()) return;
  buffers_[k].SetIndexedPrimitiveCount(2 * quadCounts_[k]);
  buffers_[k].Draw(effect, technique);
}

void SetParticleQuadColor(const ParticleSystemParams& params, DX_V::PCT* quad, float alpha) {
  WriteQuadColour(quad, ParticleColour(params.FirstColour(), params.AlphaFraction() * alpha));
}
