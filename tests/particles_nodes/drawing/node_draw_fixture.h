#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/system/constructor.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"
#include "support/gfx/slide_fixture.h"
#include "support/scratch_folder.h"

// A slide on the fixture's 64 x 32 back buffer with a document holding the node effects
// (306, 185, 202) and the pictures, where node systems are made run-time and drawn.
class NodeDrawTest : public SlideFixture {
 protected:
  // The slide's light, noting the capture hand-overs; it can refuse to offer the scene
  // behind an object as a background.
  class CountingLight : public DS_2D_Light {
   public:
    void PassControl(int& counter, bool moreFollow) override {
      ++handOvers;
      DS_2D_Light::PassControl(counter, moreFollow);
    }
    bool ProvidesBackground() const override { return background; }
    int handOvers = 0;
    bool background = true;
  };

  void SetUp() override {
    SlideFixture::SetUp();
    RegisterAllClasses();
    light = std::make_unique<CountingLight>();
  }
  CountingLight& Counting() { return static_cast<CountingLight&>(*light); }

  void StoreEffects() {
    StoreLibraryEffects({{"NodePictureEffect", 306}, {"RadialGlowEffect", 185}, {"ParticleEffect", 202}});
  }
  // A texture source of one square picture file, `columns` cells wide.
  DS_SafePtr<QXI_TextureSRC> Texture(const wchar_t* name, uint32_t width, uint32_t argb,
                                     uint32_t columns = 1) {
    auto* source =
        new QXI_ResIDTex(DS_NamedFileLinkData({PictureFile(scratch.path() + name, width, width, argb)}));
    source->gridColumns = columns;
    source->gridRows = 1;
    return DS_SafePtr<QXI_TextureSRC>(source);
  }
  // A picture node of one red particle of size 16 (white texture), under `parent`.
  QXI_PtclSysNode_Picture* AddPicture(QXI_PtclSys_Node& parent) {
    auto* picture = new QXI_PtclSysNode_Picture();
    picture->textureSource.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
    picture->size.Set(16);
    picture->colour.Set(0x0000FF);
    picture->parent = &parent;
    parent.children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(picture));
    return picture;
  }
  // A fresh slide: no objects, a new counting light and a new current document.
  void StartOver() {
    objects.clear();
    light = std::make_unique<CountingLight>();
    document = std::make_unique<DS_DocResManager>();
    DS_DocResManager::MakeCurrent(document.get());
  }
  // The run-time object of `system`, drawn by the slide, after one update.
  QXI_PtclSys_Obj* Play(QXI_PtclSys_Constructor& system) {
    auto* obj = static_cast<QXI_PtclSys_Obj*>(system.CreateRenderObject());
    objects.emplace_back(obj);
    obj->Update(0);
    return obj;
  }
  ScratchFolder scratch{L"node_pictures"};
};
