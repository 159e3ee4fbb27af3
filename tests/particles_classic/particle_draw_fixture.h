#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particles_classic/system/particle_system_mech.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/slides/light.h"
#include "player/slides/slide_container.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"
#include "support/gfx/slide_fixture.h"
#include "support/scratch_folder.h"
#include "system_fixtures.h"

// A slide on the device fixture's back buffer with a document for particle images and
// effects, where particle systems are made run-time and drawn frame by frame.
namespace particle_draw {

using system_fixtures::TestSystem;

inline const FileLinkKey kParticleEffect{L"particle.fxo", 0};

// The slide's light, noting the capture hand-overs and the particle buffers drawn.
class RecordingLight : public DS_2D_Light {
 public:
  void PassControl(int& counter, bool moreFollow) override {
    handOvers.push_back(moreFollow);
    DS_2D_Light::PassControl(counter, moreFollow);
  }
  void DrawIndexedPCTBlended(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect, D3DXHANDLE technique,
                             UINT triangles) override {
    drawn.emplace_back(&mesh, std::string(technique));
    DS_2D_Light::DrawIndexedPCTBlended(mesh, effect, technique, triangles);
  }
  std::vector<bool> handOvers;
  std::vector<std::pair<const DS_IndexedMesh<DX_V::PCT>*, std::string>> drawn;
};

// A slide's light on the fixture's 64 x 32 back buffer showing a picture of one colour,
// with a document holding a white particle image and, when asked, the particle effect and
// the glow's blur effect.
class ParticleDrawTest : public SlideFixture {
 protected:
  // Particle images are files or module resources: a white 8 x 8 file, or one of another
  // name and size.
  DS_ImageFileLink ParticleImage(const wchar_t* name = L"particle.dds", uint32_t width = 8,
                                 uint32_t height = 8) {
    return PictureFile(scratch.path() + name, width, height, 0xFFFFFFFF);
  }
  void StoreEffect(const FileLinkKey& key, const std::vector<uint8_t>& bytes) {
    StoredResource record(key.name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(key)).push_back(record);
  }
  void StoreEffects(bool blur) {
    StoreEffect(kParticleEffect, LibraryEffectBytes("ClassicParticleEffect"));
    if (blur) {
      const std::vector<uint8_t> bytes = LibraryEffectBytes("ParticleEffect");
      const FileLinkKey aux = AuxEffectLink().Value();
      StoredResource record(202, aux.name);
      record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
      document->GetStoredResources(ResourceKey(aux)).push_back(record);
    }
  }

  // A system of one red particle of size 16, in the middle of the scene unless told, made
  // run-time.
  QXI_ParticleSystemMech* MakeSystem(int blendMode, int glowMode, bool withImage = true,
                                     D3DXVECTOR3 at = D3DXVECTOR3(32, 16, 0)) {
    TestSystem system;
    if (withImage) system.params.images.Set(DS_NamedFileLinkData({ParticleImage()}));
    system.params.effect.Set(kParticleEffect);
    system.params.size.Set(16);
    system.params.blendMode.Set(blendMode);
    system.params.glowMode.Set(glowMode);
    system.emit = [done = false, at](ParticleList& batch, float) mutable {
      if (done) return;
      done = true;
      AppendNewParticle(batch, at)->color = 0x000000FF;
    };
    auto* mech = static_cast<QXI_ParticleSystemMech*>(system.CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    return mech;
  }

  ScratchFolder scratch{L"particles"};
};

}  // namespace particle_draw
