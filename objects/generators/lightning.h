#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "core/params/smart_point.h"
#include "objects/generators/tex_particle_generator.h"

// A textured generator spanned between two scene points. It has no reader: it is read as
// the parent block of the lightning.
class DS_StringGenerator : public DS_TexParticleGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  // The two points, taken without notice, then the textured block.
  void Load(DS_IOF_Archive& archive, int version);

  DX_SmartPnt startPoint;
  DX_SmartPnt endPoint;
};

// One point of a bolt, and the bolt that branches off at it.
struct BoltPoint {
  static constexpr uint32_t kNoBranch = 0xFFFFFFFF;

  D3DXVECTOR3 position{0, 0, 0};
  float width = 0;
  // 1 at the start of the main bolt, 0 at its end; a branch falls from its root's growth.
  float growth = 0;
  // The generator's index of the bolt that branches off here.
  uint32_t branch = kNoBranch;
};

// The points of one bolt, from its root to its end.
struct BoltView {
  const BoltPoint* first = nullptr;
  size_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const BoltPoint& operator[](size_t i) const { return first[i]; }
  const BoltPoint& front() const { return first[0]; }
  const BoltPoint& back() const { return first[count - 1]; }
  const BoltPoint* begin() const { return first; }
  const BoltPoint* end() const { return first + count; }
};

// A lightning bolt from the start point to the end point: a jagged polyline made by
// midpoint displacement and smoothed once, with branches that are bolts of their own. It
// is drawn as a core strip (layer 0, colour A), a wider glow strip (layer 1, colour B) and
// square glows at every bolt's ends (layer 2, filled but not drawn), through the two target
// textures. A new bolt is built each time the timeline leaves its off state; it grows
// along its length while fading in, flickers while on and dims while fading out.
class DS_LightningGN : public DS_StringGenerator {
 public:
  static constexpr int kVersion = 2;
  // Points of a whole bolt, branches included, so that no layer passes kMaxObjectSprites.
  static constexpr uint32_t kMaxBoltPoints = 32768;
  // Subdivision passes of the main bolt: 14 already makes kMaxBoltPoints points.
  static constexpr unsigned int kMaxGenerations = 14;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 stored seven timings in milliseconds; they become a random timeline.
  void Load(DS_IOF_Archive& archive, int version);
  void Restart() override { lastTime = 0; }
  // The two target layers 0 and 1.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // No step cap and no speed: the absolute time, a new bolt when the timeline comes on,
  // then the sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  // "Main" writes the picture beneath back under the layers, whatever the blend mode.
  bool UsesBlendTexture() const override { return true; }
  DS_ParticleGenerator* Clone() const override { return new DS_LightningGN(*this); }

  // The branch plan, then the main bolt; the stored seed fixes it unless `randomEachTime`.
  void StartBolt();
  // The brightness at a point of the given growth by the timeline's state; may leave 0..1.
  float BoltIntensity(float growth) const;
  // Sizes the three layers for the bolt and writes all its sprites.
  void WriteSprites(DS_ParticlesObj& object);

  // The main bolt (empty before the first is built), and any bolt by its index.
  BoltView MainBolt() const { return Bolt(0); }
  BoltView Bolt(uint32_t index) const;
  // Over the main bolt and all its branches.
  uint32_t CountBoltEnds() const;
  uint32_t CountBoltSegments() const;

  // Pixels at point width 1.
  MediaParamT<unsigned int> coreWidth;
  MediaParamT<unsigned int> generations;
  // Of the segment length.
  UINTSclaleTo<float> jaggedness{0.004f, 0.0f, 0};
  MediaParamT<unsigned int> seed;
  // Of the remaining distance.
  UINTSclaleTo<float> branchLength{0.01f, 0.0f, 0};
  // Radians: 100 is a right angle.
  UINTSclaleTo<float> branchAngle{0.015707964f, 0.0f, 0};
  // 1 - percent / 100: the width at a bolt's end relative to its start.
  UINTSclaleTo<float> taper{-0.01f, 1.0f, 0};
  MediaParamT<unsigned int> branchCount;
  MediaParamT<unsigned int> subBranchCount;
  MediaParamT<unsigned int> subSubBranchCount;
  UINTSclaleTo<float> flicker{0.01f, 0.0f, 0};
  // Pixels at point width 1.
  MediaParamT<unsigned int> glowWidth;
  // 0: every bolt is seeded with `seed`.
  MediaParamT<int> randomEachTime;

  float lastTime = 0;
  bool started = false;

 private:
  // A run of points in `points_`: one bolt.
  struct BoltSpan {
    uint32_t first = 0;
    uint32_t count = 0;
  };
  // Where a bolt's branches go: the plans of the branch's own branches, a run of `plans_`.
  struct BranchPlan {
    uint32_t firstChild = 0;
    uint32_t childCount = 0;
  };
  struct SpriteCursor;

  // Lays out `plans_`: the branches, then the sub-branches each branch was dealt, then the
  // sub-sub-branches each sub-branch was dealt.
  void PlanBranches(uint32_t branches, uint32_t subBranches, uint32_t subSubBranches);
  // The bolt from `from` to `to` with `generations` passes, starting `width` wide, its
  // growth falling from `growth` to 0, with the branches `plan` holds. Returns its index.
  uint32_t BuildBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int generations, float width,
                     BranchPlan plan, float growth);
  void WriteBoltSprites(uint32_t bolt, SpriteCursor& cursor);

  // Every bolt's points, the main bolt first, and the bolts; with the plans and the
  // subdivision's two point lists, kept so that a new bolt reuses their room.
  std::vector<BoltPoint> points_;
  std::vector<BoltSpan> bolts_;
  std::vector<BranchPlan> plans_;
  std::vector<uint32_t> dealt_;
  std::vector<D3DXVECTOR3> coarse_;
  std::vector<D3DXVECTOR3> finer_;
  uint32_t boltPoints_ = 0;  // in the bolt being built
};
