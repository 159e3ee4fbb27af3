/*
 * Frame copies leave out the controller, and world matrices are updated top-down.
 */
#include "player/scene/frame.h"

DS_Frame::DS_Frame(const DS_Frame& other)
    : QXI_Frame(other), visible(other.visible), children(other.children) {}

DS_Frame& DS_Frame::operator=(const DS_Frame& other) {
  QXI_Frame::operator=(other);
  visible = other.visible;
  children = other.children;
  return *this;
}

void DS_Frame::UpdateWorld(const DS_Frame* parent) {
  if (controller)
    controller->Apply(*this);
  else
    world = local;
  // The world matrix is multiplied by the parent's on the right, so this frame's transform applies
  // first.
  if (parent) D3DXMatrixMultiply(&world, &world, &parent->world);
  for (DS_Frame* child : children) child->UpdateWorld(this);
}
