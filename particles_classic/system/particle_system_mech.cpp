/*
 * Forwards a classic system's frame to its controller and keeps the quad buffers the controller
 * writes, each with the count of quads to draw. The constructor and Update open the controller's
 * storage scope, so particles made while attaching, restarting and stepping land in that storage.
 */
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

void QXI_ParticleSystemMech::FillBuffer(size_t k, uint32_t n) {
  if (k >= buffers_.size()) return;
  // The count is clamped before allocating, so no buffer is asked for more than kMaxQuads quads.
  n = std::min<uint32_t>(n, kMaxQuads);
  buffers_[k].AllocateQuads(n);
  SetQuadCount(k, n);
}

void QXI_ParticleSystemMech::SetQuadCount(size_t k, uint32_t n) {
  // The count is limited to half the buffer's IndexCapacity: a capacity of 600 allows 300.
  if (k < buffers_.size()) quadCounts_[k] = std::min<uint32_t>(n, buffers_[k].IndexCapacity() / 2);
}

void QXI_ParticleSystemMech::DrawBuffer(size_t k, ID3DXEffect* effect, const char* technique) {
  if (k >= buffers_.size()) return;
  // Each quad is drawn as two triangles.
  buffers_[k].SetIndexedPrimitiveCount(2 * quadCounts_[k]);
  buffers_[k].Draw(effect, technique);
}

void SetParticleQuadColor(const ParticleSystemParams& params, DX_V::PCT* quad, float alpha) {
  // The colour list's first entry, or white for an empty list, scaled by the block's alpha and the
  // caller's.
  WriteQuadColour(quad, ParticleColour(params.FirstColour(), params.AlphaFraction() * alpha));
}
