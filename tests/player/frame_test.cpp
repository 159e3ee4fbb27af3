/*
 * Checks that DS_Frame::UpdateWorld builds each world matrix from the frame's controller (or its
 * local matrix) and then its parent's world. It also checks that copying a frame keeps the child
 * list but not the controller.
 */
#include "player/scene/frame.h"

#include <gtest/gtest.h>

namespace {

// Counts its deletions and moves the frame by (1, 0, 0) from its local matrix.
struct Nudge : DS_AnimationBase {
  explicit Nudge(int* deleted) : deleted(deleted) {}
  ~Nudge() override { ++*deleted; }
  void Apply(DS_Frame& frame) override {
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 1, 0, 0);
    frame.world = frame.local * move;
  }
  int* deleted;
};

TEST(FrameTest, WorldMatricesFollowControllersAndParents) {
  DS_Frame root, child, grandchild;
  D3DXMatrixTranslation(&root.local, 10, 0, 0);
  D3DXMatrixScaling(&child.local, 2, 2, 1);
  D3DXMatrixTranslation(&grandchild.local, 0, 5, 0);
  int deleted = 0;
  child.controller = std::make_unique<Nudge>(&deleted);
  root.AddChild(&child);
  child.AddChild(&grandchild);

  root.UpdateWorld(nullptr);
  EXPECT_EQ(root.world._41, 10);
  EXPECT_EQ(child.world._41, 11);  // scaled, nudged, then the root's move
  EXPECT_EQ(child.world._11, 2);
  // The grandchild's (0, 5, 0) goes through the child's world (scale 2, then x 11) and lands at
  // (11, 10).
  EXPECT_EQ(grandchild.world._41, 11);
  EXPECT_EQ(grandchild.world._42, 10);  // 5 scaled by the child

  const DS_Frame copy(child);
  EXPECT_EQ(copy.controller, nullptr) << "the controller stays with its frame";
  EXPECT_EQ(copy.children, child.children);
  EXPECT_EQ(copy.world, child.world);
  EXPECT_TRUE(copy.visible);
  // A single deletion shows the copy took no share in owning the controller.
  child.controller.reset();
  EXPECT_EQ(deleted, 1);
}

}  // namespace
