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
class ParticleDrawTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    document = std::make_unique<DS_DocResManager>();
    DS_DocResManager::MakeCurrent(document.get());
    context.SetCamera(&viewCamera);
    SceneContext::MakeCurrent(&context);
    light = std::make_unique<DS_2D_Light>();
  }
  void TearDown() override {
    objects.clear();
    light.reset();
    SceneContext::MakeCurrent(nullptr);
    document.reset();
    DeviceFixture::TearDown();
  }

  DS_ImageFileLink StorePicture(const wchar_t* name, uint32_t width, uint32_t height, uint32_t argb) {
    StoredResource record(name);
    const std::vector<uint8_t> bytes =
        MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
  void ShowBackground(uint32_t argb) {
    light->imageLink = StorePicture(L"background.dds", 64, 32, argb);
    light->SetRenderStates();
    light->RestoreDeviceObjects();
    QuadCorners full;
    full.SetFullScreen();
    light->SetViewRect(full);
    light->Activate(1);
  }
  // Particle images are files or module resources: a white 8 x 8 file, or one of another
  // name and size.
  DS_ImageFileLink ParticleImage(const wchar_t* name = L"particle.dds", uint32_t width = 8,
                                 uint32_t height = 8) {
    const std::wstring path = scratch.path() + name;
    const std::vector<uint8_t> bytes =
        MakeDdsImage(width, height, std::vector<uint32_t>(width * height, 0xFFFFFFFF));
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return DS_ImageFileLink(path);
  }
  void StoreEffect(const FileLinkKey& key, const std::vector<uint8_t>& bytes) {
    StoredResource record(key.name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(key)).push_back(record);
  }
  void StoreEffects(bool blur) {
    const std::vector<uint8_t> bytes = LibraryEffectBytes("ParticleEffect");
    StoreEffect(kParticleEffect, bytes);
    if (blur) {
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

  // One slide frame, the pass counter as the slide computes it; returns what is left of it.
  int DrawFrame() {
    device()->BeginScene();
    const int left = DrawSlideFrame(*light, objects);
    device()->EndScene();
    return left;
  }

  static void ExpectRgbNear(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((actual >> shift) & 255),
                e = static_cast<int>((expected >> shift) & 255);
      EXPECT_NEAR(a, e, 2) << std::hex << actual << " for " << expected;
    }
  }

  ScratchFolder scratch{L"particles"};
  std::unique_ptr<DS_DocResManager> document;
  SceneContext context;
  ViewCamera viewCamera;
  std::unique_ptr<DS_2D_Light> light;
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};

}  // namespace particle_draw
