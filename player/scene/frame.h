#pragma once
#include <memory>
#include <vector>

#include "core/math/matrix_routines.h"

class DS_Frame;

// Computes a frame's current matrix each frame, starting from the frame's local matrix.
class DS_AnimationBase {
 public:
  virtual ~DS_AnimationBase() = default;
  virtual void Apply(DS_Frame& frame) = 0;
};

// The transform node that begins every mesh record: the current (world) matrix first,
// which draws pass as the object matrix, then the local matrix, an optional controller
// that the frame owns, a visibility flag and child frames that it does not own.
class DS_Frame : public QXI_Frame {
 public:
  DS_Frame() = default;
  // A copy takes both matrices, the flag and the child list, but no controller: the
  // controller is deleted with the frame that owns it.
  DS_Frame(const DS_Frame& other);
  DS_Frame& operator=(const DS_Frame& other);
  virtual ~DS_Frame() = default;

  // The controller's result, or the local matrix, then times the parent's current matrix;
  // then every child in order with this frame as parent.
  void UpdateWorld(const DS_Frame* parent);
  void AddChild(DS_Frame* child) { children.push_back(child); }

  std::unique_ptr<DS_AnimationBase> controller;
  bool visible = true;
  std::vector<DS_Frame*> children;
};
