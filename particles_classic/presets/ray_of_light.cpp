/*
 * Runs the light-ray system. EmitParticles keeps the ray count topped up; each ray gets a jittered
 * life, width and drift and fades in and then out. Update takes the place of the base step: it
 * advances the rays, emits, sizes buffer 0 for three quads per ray and fills it through
 * WriteRayQuads. WriteRayQuads places each ray between the window's edges at its t and builds four
 * cross-sections along it. It joins them into middle, head and tail quads, whose outer ends are
 * clear. Save and Load keep one field order.
 */
#include "particles_classic/presets/ray_of_light.h"

#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_classic/particle/list_prefetch.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/scene_context.h"

namespace {

// amount x (r x (1 - p) + p): one rand() draw.
float Jittered(const QXI_JitterParam& param) {
  // Example: an amount of 2 with a percent of 0.25 gives 2 x (0.75r + 0.25), between 0.5 and 2.
  const float p = param.percent.ScaledValue();
  return param.ScaledValue() * (Random01() * (1 - p) + p);
}

}  // namespace

DS_RayOfLight::DS_RayOfLight() {
  // Set before any load, so each stored unit counts 0.1 for life and 0.0002 for drift.
  life.SetScale(0.1f);
  drift.SetScale(0.0002f);
}

DS_RayOfLight::DS_RayOfLight(const DS_RayOfLight& other)
    : QXI_ParticleSystemCtrl(other),
      count(other.count),
      life(other.life),
      width(other.width),
      drift(other.drift),
      widening(other.widening),
      headFraction(other.headFraction),
      tailFraction(other.tailFraction),
      edgeFade(other.edgeFade),
      presetMode(other.presetMode) {
  window.CopyCorners(other.window);
}

bool DS_RayOfLight::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RayOfLight", kVersion);
  WriteMediaQuad(archive, window);
  archive->WriteUInt(count.Value());
  // Each jitter param is stored as its amount, then its percent; Load reads them in the same loop
  // order.
  for (const QXI_JitterParam* jitter : {&life, &width, &drift}) {
    archive->WriteUInt(jitter->Value());
    archive->WriteUInt(jitter->percent.Value());
  }
  archive->WriteUInt(widening.Value());
  archive->WriteUInt(headFraction.Value());
  archive->WriteUInt(tailFraction.Value());
  archive->WriteUInt(edgeFade.Value());
  archive->WriteLong(presetMode.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void DS_RayOfLight::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaQuad(archive, window);
  archive->ReadUInt(count.Value());
  for (QXI_JitterParam* jitter : {&life, &width, &drift}) {
    // The cast loads the amount through its UINTSclaleTo part, and percent follows on its own.
    LoadParam(archive, static_cast<UINTSclaleTo<float>&>(*jitter));
    LoadParam(archive, jitter->percent);
  }
  LoadParam(archive, widening);
  LoadParam(archive, headFraction);
  LoadParam(archive, tailFraction);
  LoadParam(archive, edgeFade);
  ReadLongValue(archive, presetMode.Value());
  LoadBasePart(archive);
}

void DS_RayOfLight::Attach(QXI_ParticleSystemMech* owner) {
  const SceneContext* scene = AttachOneBuffer(*this, owner);
  if (!scene) return;
  const float w = scene->SceneWidth();
  const float h = scene->SceneHeight();
  window.SetCentered(D3DXVECTOR3(w / 2, h / 2, 0), w, h);
  D3DXVECTOR3& c0 = window.corners[0].Value();
  D3DXVECTOR3& c2 = window.corners[2].Value();
  // Corners 0 and 2 move to 30% of the width either side of the middle, while corners 1 and 3 stay
  // put. Example: c0.x = 0 and c3.x = 1000 give m = 500 and half = 300, so c0.x becomes 200 and
  // c2.x becomes 800.
  const float m = (c0.x + window.corners[3].Value().x) / 2;
  const float half = (window.corners[3].Value().x - c0.x) * 0.3f;
  c0.x = m - half;
  c2.x = m + half;
}

ParticleList DS_RayOfLight::EmitParticles(float step) {
  const size_t wanted = count.Value() < kMaxRays ? count.Value() : kMaxRays;
  while (particles.size() < wanted) {
    // The ray's t starts at a random place across the window.
    ClassicParticle& ray = *AppendNewParticle(particles, D3DXVECTOR3(Random01(), 0, 0));
    const float lifetime = Jittered(life);
    ray.SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime)));
    // Half the life sets both fade slopes: a lifetime of 4 gives rates of 0.5 up and 0.5 down.
    const float half = lifetime / 2;
    ray.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Increment(2, 1 / half, 1, 0)), false);
    ray.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Increment(2, -1 / half, 1, half)), false);
    ray.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
    // Opacity starts at 0.
    ray.values[2] = 0;
    ray.values[1] = Jittered(width);
    // The drift goes left or right at random.
    const float sign = RandomSign();
    ray.velocity = D3DXVECTOR3(sign * Jittered(drift), 0, 0);
  }
  return ParticleList();
}

void DS_RayOfLight::Update(float time) {
  // The speed control turns elapsed time into the step used by both the advance and the emission.
  speed.Advance(time);
  // Advancing before Emit lets the emission replace rays that ended in this step.
  AdvanceParticleList(particles, speed.step);
  Emit(speed.step);
  // Without a mech, or when drawing is off, the rays still age and refill, but nothing is written.
  if (!mech || !params.CanDraw()) return;
  // Sized by the rays alive, which may differ from `count` while it changes.
  const uint32_t rays = static_cast<uint32_t>(particles.size() < kMaxRays ? particles.size() : kMaxRays);
  mech->FillBuffer(0, 3 * rays);
  // The buffer may hold fewer quads than asked for, and dividing by 3 keeps only whole rays: 100
  // quads give 33 rays.
  const uint32_t room = mech->QuadCount(0) / 3;
  mech->LockBuffer(0, 3 * room, [&](DX_V::PCT* out) { WriteRayQuads(out, room); });
}

float DS_RayOfLight::EdgeFactor(float t) const {
  const float e = edgeFade.ScaledValue();
  // Without a fade band a ray is whole inside the window and gone outside it.
  if (!(e > 0)) return (t >= 0 && t <= 1) ? 1.0f : 0.0f;
  // Example: a fade of 0.1 at t = 0.05 gives 0.5, and t from 0.1 to 0.9 gives 1.
  if (t < e) return t / e;
  if (t > 1 - e) return (1 - t) / e;
  return 1.0f;
}

uint32_t DS_RayOfLight::WriteRayQuads(DX_V::PCT* out, uint32_t maxRays) const {
  const D3DXVECTOR3& c0 = window.corners[0].Value();
  const D3DXVECTOR3& c1 = window.corners[1].Value();
  const D3DXVECTOR3& c2 = window.corners[2].Value();
  const D3DXVECTOR3& c3 = window.corners[3].Value();
  // Unit vectors along the sides c0–c2 and c1–c3; they set the direction in which a ray's width is
  // laid out at its start and at its end.
  const D3DXVECTOR3 startSide = NormaliseOrUnitX(c2 - c0);
  const D3DXVECTOR3 endSide = NormaliseOrUnitX(c3 - c1);
  const float head = headFraction.ScaledValue();
  const float tail = tailFraction.ScaledValue();
  // Cross-sections at 0, head, 1 - tail and 1 along the ray: a head of 0.1 and a tail of 0.2 give
  // 0, 0.1, 0.8 and 1.
  const float fractions[4] = {0.0f, head, 1.0f - tail, 1.0f};
  const QuadTexCoords tc = params.TexCoords();
  const uint32_t colour = params.FirstColour();
  const float opacity = static_cast<float>(params.colours.transparency.ScaledValue());
  // Quads by their two cross-sections, earlier then later: the middle, the head, the tail.
  static const int kQuadSections[3][2] = {{1, 2}, {0, 1}, {2, 3}};
  uint32_t written = 0;
  ParticlePrefetch prefetch(particles);
  for (const DS_SafePtr<ClassicParticle>& held : particles) {
    if (written == maxRays) break;
    prefetch.Step();
    const ClassicParticle& ray = *held;
    // position.x is the ray's t; with drift it can leave 0..1, where EdgeFactor dims it.
    const float t = ray.position.x;
    const D3DXVECTOR3 start = c2 + (c0 - c2) * t;
    const D3DXVECTOR3 end = c3 + (c1 - c3) * t;
    const float halfStart = ray.values[1] / 2;
    // Example: a width of 20 and a widening of 1.5 give half-widths of 10 at the start and 15 at
    // the end.
    const float halfEnd = halfStart * widening.ScaledValue();
    D3DXVECTOR3 left[4], right[4];
    float v[4];
    for (int s = 0; s < 4; ++s) {
      const float f = fractions[s];
      const D3DXVECTOR3 centre = start + (end - start) * f;
      // At each section the half-width blends from halfStart along startSide to halfEnd along
      // endSide.
      const D3DXVECTOR3 side = startSide * (halfStart * (1 - f)) + endSide * (halfEnd * f);
      left[s] = centre - side;
      right[s] = centre + side;
      v[s] = tc.vA + (tc.vB - tc.vA) * f;
    }
    const float a = ray.values[2] * EdgeFactor(t);
    // Overall opacity is the transparency times the ray's fade times the edge factor, divided by
    // 255 before ParticleColour.
    const D3DCOLOR lit = ParticleColour(colour, opacity * a / 255.0f);
    const D3DCOLOR clear = ParticleColour(colour, 0.0f);
    // Twelve vertices per ray: three quads of four.
    DX_V::PCT* quad = out + 12 * written++;
    for (int q = 0; q < 3; ++q, quad += 4) {
      const int earlier = kQuadSections[q][0];
      const int later = kQuadSections[q][1];
      // Vertices 0 and 2 on the later cross-section, 1 and 3 on the earlier.
      const D3DXVECTOR3* positions[4] = {&left[later], &left[earlier], &right[later], &right[earlier]};
      const float us[4] = {tc.uA, tc.uA, tc.uB, tc.uB};
      const float vs[4] = {v[later], v[earlier], v[later], v[earlier]};
      for (int i = 0; i < 4; ++i) {
        quad[i].x = positions[i]->x;
        quad[i].y = positions[i]->y;
        quad[i].z = positions[i]->z;
        quad[i].u = us[i];
        quad[i].v = vs[i];
        quad[i].colour = lit;
      }
    }
    // The head fades out towards the start, the tail towards the end.
    DX_V::PCT* headQuad = out + 12 * (written - 1) + 4;
    DX_V::PCT* tailQuad = headQuad + 4;
    // Head vertices 1 and 3 lie on section 0, the ray's start, and tail vertices 0 and 2 on
    // section 3, its end.
    headQuad[1].colour = clear;
    headQuad[3].colour = clear;
    tailQuad[0].colour = clear;
    tailQuad[2].colour = clear;
  }
  // This is fewer than maxRays when the list runs out first.
  return written;
}
