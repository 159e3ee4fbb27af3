#include "objects/generators/lightning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "core/timing/smart_timing.h"
#include "objects/effect_sprites/legacy_timing.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

namespace {

// The points a bolt of `generations` passes holds once smoothed: 2^(g + 1).
uint32_t PointsOfBolt(int generations) { return 2u << std::max(generations, 0); }

}  // namespace

// ---- DS_StringGenerator ------------------------------------------------------------------

bool DS_StringGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StringGenerator", kVersion);
  for (const DX_SmartPnt* point : {&startPoint, &endPoint}) {
    archive->WriteFloat(point->Value().x);
    archive->WriteFloat(point->Value().y);
    archive->WriteFloat(point->Value().z);
  }
  return DS_TexParticleGenerator::Save(archive);
}

void DS_StringGenerator::Load(DS_IOF_Archive& archive, int) {
  for (DX_SmartPnt* point : {&startPoint, &endPoint}) {
    D3DXVECTOR3& at = point->Value();
    archive->ReadFloat(at.x);
    archive->ReadFloat(at.y);
    archive->ReadFloat(at.z);
  }
  DS_TexParticleGenerator::Load(archive, archive.ReadParentVersion());
}

// ---- DS_LightningGN: stored form -----------------------------------------------------------

bool DS_LightningGN::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightningGN", kVersion);
  SaveParam(archive, coreWidth);
  SaveParam(archive, generations);
  SaveParam(archive, jaggedness);
  SaveParam(archive, seed);
  SaveParam(archive, branchLength);
  SaveParam(archive, branchAngle);
  SaveParam(archive, taper);
  SaveParam(archive, branchCount);
  SaveParam(archive, subBranchCount);
  SaveParam(archive, subSubBranchCount);
  SaveParam(archive, flicker);
  SaveParam(archive, glowWidth);
  archive->WriteInt(randomEachTime.Value());
  return DS_StringGenerator::Save(archive);
}

void DS_LightningGN::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, coreWidth);
  LoadParam(archive, generations);
  LoadParam(archive, jaggedness);
  LoadParam(archive, seed);
  LoadParam(archive, branchLength);
  LoadParam(archive, branchAngle);
  LoadParam(archive, taper);
  LoadParam(archive, branchCount);
  LoadParam(archive, subBranchCount);
  LoadParam(archive, subSubBranchCount);
  // Version 1's timings a to g, in milliseconds.
  unsigned int legacy[7] = {};
  if (version < 2)
    for (unsigned int& value : legacy) archive->ReadUInt(value);
  LoadParam(archive, flicker);
  LoadParam(archive, glowWidth);
  LoadParam(archive, randomEachTime);
  DS_StringGenerator::Load(archive, archive.ReadParentVersion());
  if (version >= 2 || archive->Ended()) return;
  const unsigned int a = legacy[0], b = legacy[1], c = legacy[2], d = legacy[3], e = legacy[4];
  timing.Value() = kTimingRandom;
  InstallLegacyRandomTimeline(timing, {d / 10, e / 10, c / 10, c / 10, a / 10, b / 10});
}

// ---- DS_LightningGN: running ---------------------------------------------------------------

void DS_LightningGN::BindRenderObject(DS_ParticlesObj& object) {
  DS_TexParticleGenerator::BindRenderObject(object);
  StartBolt();
  CreateTarget();
  object.SetLayerCount(3);
}

void DS_LightningGN::Advance(float time, DS_ParticlesObj& object) {
  lastTime = time;
  if (timing.Current()->GetState() == kTimelineOff) {
    started = false;
  } else if (!started) {
    StartBolt();
    started = true;
  }
  WriteSprites(object);
}

void DS_LightningGN::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawTwoTargets(renderer, object, {0}, {1}, false);
}

// ---- DS_LightningGN: building ----------------------------------------------------------------

void DS_LightningGN::StartBolt() {
  if (randomEachTime.Value() == 0) std::srand(seed.Value());
  bolt.clear();
  boltPoints_ = 0;
  // Counts from the file are capped, as every per-object count is.
  const uint32_t branches = std::min(branchCount.Value(), kMaxObjectSprites);
  const uint32_t subBranches = std::min(subBranchCount.Value(), kMaxObjectSprites);
  const uint32_t subSubBranches = std::min(subSubBranchCount.Value(), kMaxObjectSprites);
  std::vector<BranchPlan> plans;
  if (branches != 0) {
    std::vector<BranchPlan> second;
    if (subBranches != 0) {
      second.resize(subBranches);
      for (uint32_t i = 0; i < subSubBranches; ++i) second[std::rand() % subBranches].children.emplace_back();
    }
    plans.resize(branches);
    for (uint32_t i = 0; i < subBranches; ++i) plans[std::rand() % branches].children.push_back(second[i]);
  }
  const int g = static_cast<int>(std::min(generations.Value(), kMaxGenerations));
  BuildBolt(startPoint.Value(), endPoint.Value(), bolt, g, 1.0f, plans, 1.0f);
}

void DS_LightningGN::BuildBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& to, std::vector<BoltPoint>& list,
                               int g, float w, std::vector<BranchPlan>& plans, float growth) {
  list.clear();
  list.resize(2);
  list[0].position = from;
  list[1].position = to;
  boltPoints_ += PointsOfBolt(g);

  // Subdivision: a displaced midpoint between every pair of neighbours.
  const float jagged = jaggedness.ScaledValue();
  for (int pass = 0; pass < g; ++pass) {
    std::vector<BoltPoint> finer;
    finer.reserve(2 * list.size() - 1);
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      const D3DXVECTOR3 p = list[i].position, q = list[i + 1].position, d = q - p;
      const D3DXVECTOR3 n(d.y, -d.x, 0);
      const float r = RandomFraction() * jagged;
      const float sign = RandomSign();
      finer.push_back(list[i]);
      finer.emplace_back();
      finer.back().position = (p + q) / 2 + n * (r * sign);
    }
    finer.push_back(list.back());
    list.swap(finer);
  }

  // Smoothing: every point but the first drawn 0.67 of the way from its predecessor's old
  // place, and a point inserted after every point that has a successor.
  {
    std::vector<BoltPoint> smooth;
    smooth.reserve(2 * list.size());
    smooth.push_back(list[0]);
    for (size_t i = 1; i < list.size(); ++i) {
      const D3DXVECTOR3 before = list[i - 1].position, was = list[i].position;
      smooth.emplace_back();
      smooth.back().position = before + (was - before) * 0.67f;
      if (i + 1 < list.size()) {
        const D3DXVECTOR3 next = list[i + 1].position;
        smooth.emplace_back();
        smooth.back().position = next + (was - next) * 0.67f;
      }
    }
    list.swap(smooth);
  }

  const size_t n = list.size();
  // The first plan naming each point.
  std::vector<int> planAt(n, -1);
  for (size_t k = 0; k < plans.size(); ++k) {
    plans[k].index = std::rand() % static_cast<int>(n);
    if (planAt[plans[k].index] < 0) planAt[plans[k].index] = static_cast<int>(k);
  }

  // Widths and growth from the end back to the start, branches on the way.
  const D3DXVECTOR3 u = NormaliseOrZero(from - to);
  const D3DXVECTOR3 m(u.y, -u.x, 0);
  const float t = taper.ScaledValue();
  const float angle = branchAngle.ScaledValue();
  float omega = t * w;
  for (size_t i = n; i-- > 0;) {
    BoltPoint& point = list[i];
    point.width = omega;
    point.growth = growth * static_cast<float>(n - 1 - i) / static_cast<float>(n - 1);
    if (planAt[i] >= 0 && boltPoints_ + PointsOfBolt(g - 1) <= kMaxBoltPoints) {
      const D3DXVECTOR3 v = to - point.position;
      const float length = D3DXVec3Length(&v);
      const float sign = RandomSign();
      const float k = RandomFraction() * 0.5f + 0.5f;
      const D3DXVECTOR3 end = point.position + (v * std::cos(angle) + m * (length * sign * std::sin(angle))) *
                                                   (k * branchLength.ScaledValue());
      BuildBolt(point.position, end, point.branch, g - 1, point.width, plans[planAt[i]].children,
                point.growth);
    }
    omega = std::min(omega + (1 - t) * w / static_cast<float>(n), 1.0f);
  }
}
