#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/all_classes.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_nodes/geometry/follower_geometry.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"
#include "support/gfx/slide_fixture.h"
#include "support/scratch_folder.h"

// A slide on the fixture's 64 x 32 back buffer where particle-system trees are made
// run-time and drawn; the document can hold the tree's effect (185) and the blur's (202).
class TreeDrawTest : public SlideFixture {
 protected:
  // The slide's light, noting the capture hand-overs; it can be told to offer no
  // background.
  class CountingLight : public DS_2D_Light {
   public:
    void PassControl(int& counter, bool moreFollow) override {
      ++handOvers;
      DS_2D_Light::PassControl(counter, moreFollow);
    }
    bool ProvidesBackground() const override { return background && DS_2D_Light::ProvidesBackground(); }
    int handOvers = 0;
    bool background = true;
  };

  void SetUp() override {
    SlideFixture::SetUp();
    RegisterAllClasses();
    light = std::make_unique<CountingLight>();
  }
  CountingLight& Counting() { return static_cast<CountingLight&>(*light); }

  void StoreEffects() { StoreLibraryEffects({{"RadialGlowEffect", 185}, {"ParticleEffect", 202}}); }
  // A texture source of one square picture file.
  DS_SafePtr<QXI_TextureSRC> Texture(const wchar_t* name, uint32_t width, uint32_t argb,
                                     bool premultiplied = false) {
    auto* source =
        new QXI_ResIDTex(DS_NamedFileLinkData({PictureFile(scratch.path() + name, width, width, argb)}));
    source->premultiplied = premultiplied;
    return DS_SafePtr<QXI_TextureSRC>(source);
  }
  // A leaf of one red particle of size 16 (white texture) on each parent particle.
  template <class Leaf = QXI_PSTree_Leaf>
  Leaf* AddLeaf(TreeChildren& children) {
    auto* leaf = new Leaf();
    auto* geometry = new QXI_PSGeometry_Point();
    geometry->SizeJitter.base.Set(100);
    leaf->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(geometry);
    leaf->texture.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
    leaf->size.Set(16);
    leaf->colours.colours.Value() = {0x0000FF};
    children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(leaf));
    return leaf;
  }
  // A stem of `geometry`.
  static QXI_PSTree_Stem* AddStem(TreeChildren& children, QXI_PtclSys_Geometry* geometry) {
    auto* stem = new QXI_PSTree_Stem();
    stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(geometry);
    children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(stem));
    return stem;
  }
  // The run-time object of `root`, drawn by the slide, after one update.
  QXI_PtclSys_Mesh* Play(QXI_PSTree_Root& root) {
    auto* mesh = static_cast<QXI_PtclSys_Mesh*>(root.CreateRenderObject());
    objects.emplace_back(mesh);
    mesh->Update(0);
    return mesh;
  }

  // One frame at time `t` with the root on a circle about the middle, so particles keep
  // being born, moving and dying.
  void CircleFrame(QXI_PtclSys_Mesh& mesh, float t) {
    mesh.Root()->position.Set(D3DXVECTOR3(32 + 20 * std::cos(t * 3), 16 + 10 * std::sin(t * 3), 0));
    mesh.Update(t);
    EXPECT_EQ(DrawFrame(), 0);
  }

  ScratchFolder scratch{L"tree_pictures"};
};
