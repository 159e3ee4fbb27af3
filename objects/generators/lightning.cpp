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
  points_.clear();
  bolts_.clear();
  boltPoints_ = 0;
  // Counts from the file are capped, as every per-object count is.
  const uint32_t branches = std::min(branchCount.Value(), kMaxObjectSprites);
  const uint32_t subBranches = std::min(subBranchCount.Value(), kMaxObjectSprites);
  const uint32_t subSubBranches = std::min(subSubBranchCount.Value(), kMaxObjectSprites);
  PlanBranches(branches, subBranches, subSubBranches);
  const int g = static_cast<int>(std::min(generations.Value(), kMaxGenerations));
  // Room for the most points and bolts this plan can make: a later bolt of the same
  // settings, whichever of its branches land on the same point, reuses it.
  const uint64_t most = uint64_t{PointsOfBolt(g)} + uint64_t{branches} * PointsOfBolt(g - 1) +
                        uint64_t{subBranches} * PointsOfBolt(g - 2) +
                        uint64_t{subSubBranches} * PointsOfBolt(g - 3);
  points_.reserve(static_cast<size_t>(std::min<uint64_t>(most, kMaxBoltPoints)));
  bolts_.reserve(std::min<size_t>(plans_.size() + 1, kMaxBoltPoints / 2));
  coarse_.reserve((size_t{1} << g) + 1);
  finer_.reserve((size_t{1} << g) + 1);
  BuildBolt(startPoint.Value(), endPoint.Value(), g, 1.0f, BranchPlan{0, branches}, 1.0f);
}

void DS_LightningGN::PlanBranches(uint32_t branches, uint32_t subBranches, uint32_t subSubBranches) {
  plans_.clear();
  if (branches == 0) return;
  // Each sub-sub-branch is dealt to a sub-branch, then each sub-branch to a branch, drawn
  // in that order.
  const uint32_t dealtSubSub = subBranches == 0 ? 0 : subSubBranches;
  dealt_.resize(size_t{dealtSubSub} + subBranches);
  for (uint32_t i = 0; i < dealtSubSub; ++i) dealt_[i] = static_cast<uint32_t>(std::rand()) % subBranches;
  uint32_t* const branchOf = dealt_.data() + dealtSubSub;
  for (uint32_t i = 0; i < subBranches; ++i) branchOf[i] = static_cast<uint32_t>(std::rand()) % branches;

  // Each level's plans grouped by their parent, in the order they were dealt.
  plans_.assign(size_t{branches} + subBranches, BranchPlan{});
  for (uint32_t i = 0; i < subBranches; ++i) ++plans_[branchOf[i]].childCount;
  uint32_t next = branches;
  for (uint32_t b = 0; b < branches; ++b) {
    plans_[b].firstChild = next;
    next += plans_[b].childCount;
    plans_[b].childCount = 0;
  }
  // From here on each sub-branch's entry names its own plan.
  for (uint32_t i = 0; i < subBranches; ++i) {
    BranchPlan& branch = plans_[branchOf[i]];
    branchOf[i] = branch.firstChild + branch.childCount++;
  }
  for (uint32_t i = 0; i < dealtSubSub; ++i) ++plans_[branchOf[dealt_[i]]].childCount;
  for (uint32_t p = branches; p < branches + subBranches; ++p) {
    plans_[p].firstChild = next;
    next += plans_[p].childCount;
  }
  plans_.resize(next);  // the sub-sub-branches plan no branches of their own
}

uint32_t DS_LightningGN::BuildBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int g, float w,
                                   BranchPlan plan, float growth) {
  boltPoints_ += PointsOfBolt(g);

  // Subdivision: a displaced midpoint between every pair of neighbours.
  const float jagged = jaggedness.ScaledValue();
  coarse_.clear();
  coarse_.push_back(from);
  coarse_.push_back(to);
  for (int pass = 0; pass < g; ++pass) {
    finer_.clear();
    for (size_t i = 0; i + 1 < coarse_.size(); ++i) {
      const D3DXVECTOR3 p = coarse_[i], q = coarse_[i + 1], d = q - p;
      const D3DXVECTOR3 n(d.y, -d.x, 0);
      const float r = RandomFraction() * jagged;
      const float sign = RandomSign();
      finer_.push_back(p);
      finer_.push_back((p + q) / 2 + n * (r * sign));
    }
    finer_.push_back(coarse_.back());
    coarse_.swap(finer_);
  }

  // Smoothing, into the bolt's own points: every point but the first drawn 0.67 of the way
  // from its predecessor's old place, and a point inserted after every point that has a
  // successor.
  const uint32_t first = static_cast<uint32_t>(points_.size());
  const auto append = [&](const D3DXVECTOR3& position) { points_.emplace_back().position = position; };
  append(coarse_[0]);
  for (size_t i = 1; i < coarse_.size(); ++i) {
    const D3DXVECTOR3 before = coarse_[i - 1], was = coarse_[i];
    append(before + (was - before) * 0.67f);
    if (i + 1 < coarse_.size()) {
      const D3DXVECTOR3 next = coarse_[i + 1];
      append(next + (was - next) * 0.67f);
    }
  }
  const uint32_t n = static_cast<uint32_t>(points_.size()) - first;
  const uint32_t index = static_cast<uint32_t>(bolts_.size());
  bolts_.push_back(BoltSpan{first, n});

  // The first plan naming each point; the point holds it until its branch is built.
  for (uint32_t k = 0; k < plan.childCount; ++k) {
    BoltPoint& named = points_[first + static_cast<uint32_t>(std::rand() % static_cast<int>(n))];
    if (named.branch == BoltPoint::kNoBranch) named.branch = plan.firstChild + k;
  }

  // Widths and growth from the end back to the start, branches on the way. A branch adds
  // points, so each point is found again by its index.
  const D3DXVECTOR3 u = NormaliseOrZero(from - to);
  const D3DXVECTOR3 m(u.y, -u.x, 0);
  const float t = taper.ScaledValue();
  const float angle = branchAngle.ScaledValue();
  float omega = t * w;
  for (uint32_t i = n; i-- > 0;) {
    BoltPoint& point = points_[first + i];
    point.width = omega;
    point.growth = growth * static_cast<float>(n - 1 - i) / static_cast<float>(n - 1);
    const uint32_t plan = point.branch;
    point.branch = BoltPoint::kNoBranch;
    if (plan != BoltPoint::kNoBranch && boltPoints_ + PointsOfBolt(g - 1) <= kMaxBoltPoints) {
      const D3DXVECTOR3 root = point.position;
      const float rootWidth = point.width, rootGrowth = point.growth;
      const D3DXVECTOR3 v = to - root;
      const float length = D3DXVec3Length(&v);
      const float sign = RandomSign();
      const float k = RandomFraction() * 0.5f + 0.5f;
      const D3DXVECTOR3 end = root + (v * std::cos(angle) + m * (length * sign * std::sin(angle))) *
                                         (k * branchLength.ScaledValue());
      const uint32_t branch = BuildBolt(root, end, g - 1, rootWidth, plans_[plan], rootGrowth);
      points_[first + i].branch = branch;
    }
    omega = std::min(omega + (1 - t) * w / static_cast<float>(n), 1.0f);
  }
  return index;
}
