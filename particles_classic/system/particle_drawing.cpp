// The drawing half of the parameter block: quads into the run-time object's buffers, the
// particle pass and the glow.
#include <algorithm>

#include "particles_classic/particle/list_prefetch.h"
#include "particles_classic/system/particle_orientation.h"
#include "particles_classic/system/particle_system_mech.h"
#include "particles_classic/system/particle_system_params.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"

namespace {

// Extra blur rounds are bounded: a stored count in the millions would stall every frame.
constexpr int kMaxBlurRounds = 32;

}  // namespace

uint32_t ParticleSystemParams::WriteQuads(DX_V::PCT* out, uint32_t room, const ParticleList& list) const {
  return WriteQuads(out, room, list, QuadWidth());
}

uint32_t ParticleSystemParams::WriteQuads(DX_V::PCT* out, uint32_t room, const ParticleList& list,
                                          float width) const {
  const QuadTexCoords base = TexCoords();
  const float height = width * (textureSets.empty() ? 1.0f : textureSets.front().aspect);
  const float alpha = AlphaFraction();
  uint32_t written = 0;
  ParticlePrefetch prefetch(list);
  for (const DS_SafePtr<ClassicParticle>& held : list) {
    if (written == room) break;
    prefetch.Step();
    const ClassicParticle& p = *held;
    const float lifetime = Lifetime(p);
    const float s = SizeFactor(p, lifetime);
    D3DXVECTOR3 a, b;
    QuadHalfAxes(*this, p, p.velocity, width * s, height * s, a, b);
    const D3DXVECTOR3 centre = p.position + p.factors[4] * p.direction + p.factors[5] * p.normal;
    const D3DCOLOR colour = ParticleColour(p.color, OpacityFactor(p, lifetime) * alpha);
    WriteParticleQuad(out + 4 * written, centre, a, b, MapToCell(base, p.texTransform), colour);
    ++written;
  }
  return written;
}

void ParticleSystemParams::BuildParticleQuads(const ParticleList& list, QXI_ParticleSystemMech& mech,
                                              size_t k) const {
  BuildParticleQuads(list, mech, k, QuadWidth());
}

void ParticleSystemParams::BuildParticleQuads(const ParticleList& list, QXI_ParticleSystemMech& mech,
                                              size_t k, float width) const {
  if (!CanDraw()) return;
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(list.size(), kMaxQuads));
  mech.FillBuffer(k, n);
  const uint32_t room = mech.QuadCount(k);
  mech.LockBuffer(k, room, [&](DX_V::PCT* out) { WriteQuads(out, room, list, width); });
}

void ParticleSystemParams::DrawParticles(QXI_ParticleSystemMech& mech, size_t k, DS_ABRender& renderer) {
  if (!CanDraw() || k >= mech.BufferCount()) return;
  DrawGlow(mech, k, renderer);
  ID3DXEffect* e = effectRef.Get();
  e->SetTexture("Texture0", textureSets.front().CurrentTexture());
  // Modes beyond the two techniques take the nearer one.
  const char* technique = blendMode.Value() >= 1 ? "BlendSum" : "BlendNormal";
  renderer.DrawIndexedPCTBlended(mech.Buffer(k), e, technique, 2 * mech.QuadCount(k));
}

void ParticleSystemParams::DrawGlow(QXI_ParticleSystemMech& mech, size_t k, DS_ABRender& renderer) {
  // Without the blur effect there is no glow to show; the particles still draw.
  if (glowMode.Value() <= 0 || !auxEffect || !CanDraw() || k >= mech.BufferCount()) return;
  ID3DXEffect* e = effectRef.Get();
  e->SetTexture("Texture0", textureSets.front().CurrentTexture());
  // A system made before its slide was laid out had no picture size for its blur targets:
  // they are made at the first glow once the scene context has it.
  if (!glowSurface.TextureA()) glowSurface.OnScreenSizeChanged();
  if (!glowSurface.BeginCapture(renderer)) return;
  mech.DrawBuffer(k, e, "BlendNormal");
  glowSurface.Blur(renderer, std::clamp(glowBlurPasses.Value(), 0, kMaxBlurRounds));

  const ComRef<IDirect3DTexture9> blurred = ComRef<IDirect3DTexture9>::Share(glowSurface.TextureA());
  SetGlowParameters(e, "Texture0", blurred.Get(), static_cast<unsigned long>(glowColor.Value()),
                    glowBrightness.ScaledValue());
  if (GlowReadsBackground() && renderer.ProvidesBackground()) {
    e->SetTexture("Background", renderer.GetTargetTexture());
    e->SetTechnique("DrawGlowScreen");
  } else {
    e->SetTechnique("DrawGlowNormal");
  }
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), e);
}
