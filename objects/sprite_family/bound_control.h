#pragma once
#include "core/params/media_param_t.h"
#include "core/registry/item.h"

class DS_FlowConstructor;
class DS_ViewObjCtrl;
struct SpriteParticle;

// What a flowing sprite does at one edge of the view rectangle:
// - mode 0, wrap: once wholly outside it fades out, waits a random pause frozen, comes back
//   in at the opposite edge, waits again and fades in;
// - mode 1, bounce: once touching the edge it turns back and stays held until it no longer
//   touches it;
// - mode 2, pause outside: once wholly outside it turns back and waits frozen just outside,
//   held until it is back inside.
// A sprite is held by at most one edge at a time; the other edges leave it alone.
class DS_BoundControl : public DS_IOF_Item {
 public:
  static constexpr int kVersion = 1;
  enum Edge { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

  DS_BoundControl() = default;
  DS_BoundControl(const DS_BoundControl&) = default;
  DS_BoundControl& operator=(const DS_BoundControl&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // Mode (long), fade-out, fade-in, shortest and longest pause, straight into the values.
  void Load(DS_IOF_Archive& archive);

  // Makes this the control of edge k, with that edge's two tests.
  void SetEdge(int k);
  // True when this edge takes charge of the sprite this frame.
  bool Test(SpriteParticle& sprite, DS_FlowConstructor& owner) const;

  MediaParamT<int> mode;
  // Milliseconds.
  MediaParamT<unsigned int> fadeOutTime;
  MediaParamT<unsigned int> fadeInTime;
  MediaParamT<unsigned int> shortestPause;
  MediaParamT<unsigned int> longestPause;

 private:
  using EdgeTest = bool (SpriteParticle::*)(const DS_ViewObjCtrl&) const;

  bool TestFree(SpriteParticle& sprite, DS_FlowConstructor& owner) const;
  bool TestHeld(SpriteParticle& sprite, DS_FlowConstructor& owner) const;
  // The pause's end on the frame clock: now plus a random pause.
  float PauseEnd(const DS_FlowConstructor& owner) const;
  void Reverse(SpriteParticle& sprite) const;
  // Just inside the opposite edge, at a random place along it.
  void MoveToOppositeEdge(SpriteParticle& sprite, const DS_FlowConstructor& owner) const;
  // Within the edges of the view rectangle shrunk (inside) or grown (outside) by the
  // sprite's half size, across this edge's axis.
  void KeepWithin(SpriteParticle& sprite, const DS_FlowConstructor& owner, bool inside) const;

  int edge_ = -1;
  EdgeTest outside_ = nullptr;   // wholly past the edge
  EdgeTest touching_ = nullptr;  // touching or crossing it
};
