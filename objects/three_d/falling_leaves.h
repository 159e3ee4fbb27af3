#pragma once
#include <d3dx9math.h>

#include <memory>
#include <vector>

#include "core/archive/records.h"
#include "core/params/media_param_t.h"
#include "player/render/ab_render.h"
#include "player/scene/object_data.h"
#include "player/scene/render_object.h"

// What every leaf of a falling-leaves object reads: sizes in scene pixels, angles in degrees.
struct LeafParams {
  // The wind's direction A and the sideways direction B (A turned by 90 degrees), each
  // (cos, -sin) of its angle because scene y points down.
  void SetWindAngle(int degrees);

  unsigned int leafSize = 0;
  int windAngle = 0;
  D3DXVECTOR2 along{1, 0};
  D3DXVECTOR2 across{0, -1};
  unsigned int fallSpeed = 50;
  // How strongly and how often the leaves sway sideways.
  unsigned int gust = 0;
  unsigned int gustRate = 0;
  // How fast the leaves tumble.
  unsigned int spin = 100;
  // The leaves' shared clock: the run-time object's local time.
  float clock = 0;
};

// A leaf drifting with the wind across the scene, swaying, and re-entering at the opposite
// edge once it has left the scene by half a leaf.
class DS_SreamAnim : public DS_AnimationBase {
 public:
  // A random place in the scene, sway and pace, in that order of draws.
  explicit DS_SreamAnim(const LeafParams* params);

  // One step of the drift on the shared clock.
  void Drift();

  float x, y;
  float sway;
  float lastSwayChange = 0;
  // The leaf's own speed factor.
  float pace;
  float lastTime = 0;
  float step = 0;
  const LeafParams* params;
};

// A drifting leaf that tumbles about its own middle: three spin angles on `spin` and two
// sway angles on `gust`, each with its own signed rate in degrees.
class DS_LeafFallAnim : public DS_SreamAnim {
 public:
  // `radius` is the mesh's bounding radius, which a leaf's size is measured against.
  DS_LeafFallAnim(const LeafParams* params, float radius);

  void Apply(DS_Frame& frame) override;

  struct Turn {
    float rate;
    float angle;
  };
  Turn turns[5];
  float radius;
};

// Falling leaves: many copies of one small stored model drifting over the scene and
// tumbling. The model and its texture are stored in the object.
class DS_3D_in_2D_array_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;

  qxi_string modelName;
  MediaParamT<unsigned int> leafCount{0};
  StoredResource meshData;
  StoredResource textureData;
  LeafParams leafParams;
};

// The run-time falling leaves: one mesh record whose child frames are the leaves, drawn
// from both sides. The leaves live as long as the object; at most kMaxObjectSprites.
class DS_3D_in_2D_array : public DS_ABObj {
 public:
  explicit DS_3D_in_2D_array(DS_3D_in_2D_array_Constructor* source);

  void Draw(DS_ABRender& renderer) override { renderer.DrawFrameTree(leaves_); }
  // Sets the leaves' clock, then moves every leaf.
  void Update(float time) override;

  const TexturedMesh& Leaves() const { return leaves_; }
  DS_3D_in_2D_array_Constructor& Source() const { return *source_; }

 private:
  DS_3D_in_2D_array_Constructor* source_;
  TexturedMesh leaves_;
  std::vector<std::unique_ptr<DS_Frame>> leafFrames_;
};
