/*
 * Holds a classic particle system's stored settings and live particles, and drives them each
 * frame. Load reads either the newer layout (a block version, the shape name, then the parameter
 * block's own Load) or the older per-field one, then the speed and the base part. At run time
 * Attach loads resources and follows the image link, Update advances the clocks, emits through the
 * derived class's EmitParticles and writes buffer 0 of the run-time object, and Draw renders that
 * buffer. Particles made during a step go to the system's own storage through FreeListStorage
 * scopes.
 */
#include "particles_classic/system/particle_system_ctrl.h"

#include "core/params/param_archive.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"

namespace {

const wchar_t* const kShapeNames[] = {L"Particle shape 1", L"Particle shape 2", L"Particle shape 3",
                                      L"Sphere",           L"Bubble",           L"Rain dreop"};

}  // namespace

QXI_ParticleSystemCtrl::QXI_ParticleSystemCtrl() {
  speed.SetScale(0.01f);
  speed.Set(100);
}

QXI_ParticleSystemCtrl::QXI_ParticleSystemCtrl(const QXI_ParticleSystemCtrl& other)
    : DS_ABObj_Constructor(other),
      params(other.params),
      speed(other.speed),
      particles(other.particles),
      mech(other.mech) {}

QXI_ParticleSystemCtrl::~QXI_ParticleSystemCtrl() {
  bindings_.ClearControls();
  particles.clear();
}

// The run-time object takes the clone, and its constructor attaches and restarts it, so the
// persistent object keeps no particles.
DS_ABObj* QXI_ParticleSystemCtrl::CreateRenderObject() { return new QXI_ParticleSystemMech(Clone()); }

// ---- archive ---------------------------------------------------------------------------

bool QXI_ParticleSystemCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ParticleSystemCtrl", kVersion);
  archive->WriteLong(ParticleSystemParams::kVersion);
  archive->WriteWString(params.shapeName.Value());
  params.Save(archive);
  archive->WriteUInt(speed.Value());
  return DS_ABObj_Constructor::Save(archive);
}

void QXI_ParticleSystemCtrl::Load(DS_IOF_Archive& archive, int version) {
  // From version 5 the block's version, written by Save from ParticleSystemParams::kVersion, comes
  // first and selects what params.Load reads.
  if (version >= 5) {
    long blockVersion = ParticleSystemParams::kVersion;
    archive->ReadLong(blockVersion);
    archive->ReadWString(params.shapeName.Value());
    params.Load(archive, blockVersion);
  } else {
    params.LoadOldImageLinks(archive);
    long index = -1;
    // From version 3 a count of longs follows. Only the first is the shape index; the rest are
    // read and ignored.
    if (version >= 3) {
      int count = 0;
      archive->ReadInt(count);
      ReadCounted(archive.Stream(), count, 4, [&](int64_t i) {
        long value = -1;
        archive->ReadLong(value);
        if (i == 0) index = value;
      });
    } else {
      archive->ReadLong(index);
    }
    // The shape name is set only for an index within the six names that was read before the stream
    // ended; otherwise the name keeps its value.
    if (!archive->Ended() && index >= 0 && index < 6) params.shapeName.Set(kShapeNames[index]);
    FileLinkKey key = params.effect.Value();
    ReadFileLinkKey(archive, key);
    params.effect.Set(key);
    LoadParam(archive, params.frameSpeed);
    archive->ReadUInt(params.size.Value());
    int first = 0;
    archive->ReadInt(first);
    std::vector<unsigned long>& list = params.colours.colours.Value();
    if (!archive->Ended()) {
      // The stored first colour becomes entry 0 of the colour list, which is given one entry if it
      // has none.
      if (list.empty()) list.push_back(0);
      list[0] = static_cast<unsigned long>(static_cast<uint32_t>(first));
    }
    LoadParam(archive, params.colours.transparency);
    if (version >= 2) {
      ReadLongValue(archive, params.reverseFrames.Value());
      ReadLongValue(archive, params.flipV.Value());
      ReadLongValue(archive, params.flipU.Value());
    }
  }
  // The speed is stored from version 4 on; older files keep the constructor's 100 at scale 0.01.
  if (version >= 4) LoadParam(archive, speed);
  LoadParentPart(archive, [&](int baseVersion) { DS_ABObj_Constructor::Load(archive, baseVersion); });
}

void QXI_ParticleSystemCtrl::LoadBasePart(DS_IOF_Archive& archive) {
  LoadParentPart(archive, [&](int version) { QXI_ParticleSystemCtrl::Load(archive, version); });
}

// ---- run time ----------------------------------------------------------------------------

void QXI_ParticleSystemCtrl::Attach(QXI_ParticleSystemMech* owner) {
  mech = owner;
  params.LoadTextures();
  params.LoadEffect();
  bindings_.ClearControls();
  // Clearing before binding means a second Attach does not bind the image link twice.
  bindings_.Bind(&QXI_ParticleSystemCtrl::OnImageLinkChanged, &params.images);
}

void QXI_ParticleSystemCtrl::OnImageLinkChanged() {
  params.LoadTextures();
  // Each live particle draws a new atlas cell, since the new images may have a different grid.
  for (DS_SafePtr<ClassicParticle>& p : particles) params.SetAtlasCell(*p);
}

void QXI_ParticleSystemCtrl::Update(float time) {
  speed.Advance(time);
  params.AdvanceTime(time);
  // The step is the speed clock's step, not the raw frame time.
  Emit(speed.step);
  // Without an attached run-time object the particles still step, but nothing is written.
  if (mech) params.BuildParticleQuads(particles, *mech, 0);
}

void QXI_ParticleSystemCtrl::Draw(DS_ABRender& renderer, int& pass) {
  if (params.GlowReadsBackground()) renderer.PassControl(pass, false);
  if (mech) params.DrawParticles(*mech, 0, renderer);
}

void QXI_ParticleSystemCtrl::Emit(float step) {
  FreeListStorage::Scope scope(storage);
  AdvanceParticles(step);
  ParticleList batch = EmitParticles(step);
  const float n = static_cast<float>(batch.size());
  float i = 0;
  for (DS_SafePtr<ClassicParticle>& p : batch) {
    // Each newborn is advanced by its share of the step, so a batch does not move as one: four
    // newborns over a step of 0.1 get 0, 0.025, 0.05 and 0.075. An empty batch skips the loop, so
    // n is never 0 here.
    p->Update(i * step / n);
    i += 1;
  }
}

void QXI_ParticleSystemCtrl::InsertBatch(ParticleList& batch, bool atFront) {
  // Example: with kMaxLiveParticles - 10 particles live, a batch of 25 keeps its first 10.
  const size_t room = particles.size() < kMaxLiveParticles ? kMaxLiveParticles - particles.size() : 0;
  while (batch.size() > room) batch.pop_back();
  // The batch's own links, made beside their particles, join the live list; the caller's
  // list is given links of its own from the storage for what the step drops.
  auto inserted = batch.begin();
  const size_t n = batch.size();
  // After the splice the batch is empty and inserted points at the first moved particle inside
  // particles, which is why n was taken before. The loop walks the n moved particles and pushes
  // references to them back into batch, with links taken from batchStorage.
  particles.splice(atFront ? particles.begin() : particles.end(), batch);
  FreeListStorage::Scope scope(batchStorage);
  for (size_t i = 0; i < n; ++i, ++inserted) batch.push_back(*inserted);
}

void QXI_ParticleSystemCtrl::Restart() {
  // Systems not on continuous timing start empty. Continuous ones pre-run Emit steps of 0.1 s; a
  // PreRunTime of 5 gives at most 50, fewer when the step cap or the budget ends first.
  if (timing.Value() != kTimingContinuous) {
    particles.clear();
    return;
  }
  PreRun([this] { Emit(0.1f); }, [this] { return particles.size(); });
}
