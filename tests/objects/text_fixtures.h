#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "player/light_fixture.h"
#include "support/gfx/recording_effect.h"
#include "support/scratch_folder.h"

// A slide for drawing the effect-drawn objects: pictures as files, effects stored in the
// document, and a light that notes what every effect draw saw.
namespace text_fixtures {

// What the effect held when a mesh was drawn with it.
struct EffectDraw {
  std::string slot;  // "PT", "PCT" or "quad"
  std::string technique;
  std::map<std::string, std::vector<float>> floats;
  std::map<std::string, IDirect3DBaseTexture9*> textures;
  std::map<std::string, D3DXMATRIX> matrices;
};

// The slide's light, noting each effect draw while `recording` is set, when every effect
// is a recording effect.
class NotingLight : public DS_2D_Light {
 public:
  void DrawIndexedPT(const GridMesh& mesh, ID3DXEffect* effect) override;
  void DrawIndexedPCT(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) override;
  void DrawPrimitivesPT(const VertexMesh& mesh, ID3DXEffect* effect) override;
  void PushViewState(UINT width, UINT height, int mode) override;
  void PopViewState() override;

  // The techniques drawn, in order; a pushed view shows as "push WxH", a pop as "pop".
  std::vector<std::string> Sequence() const;

  bool recording = false;
  std::vector<EffectDraw> draws;
  std::vector<std::string> events;

 private:
  void Note(const char* slot, ID3DXEffect* effect);
};

class EffectDrawTest : public LightTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A picture file of one colour (its texture set comes from the file).
  DS_ImageFileLink PictureFile(const wchar_t* name, uint32_t width, uint32_t height, uint32_t argb);
  // A picture the project stores under a fresh GUID, as text pictures are stored.
  GUID StoreGuidPicture(uint32_t width, uint32_t height, uint32_t argb);
  // The library effect `name` stored in the document under `key`.
  void StoreEffect(const FileLinkKey& key, const char* name);
  // Draws one run-time object with the noting light inside a scene.
  void DrawWith(QXI_RenderObj& object);

  NotingLight* noting = nullptr;  // the fixture's light
  ScratchFolder scratch{L"texts"};
};

}  // namespace text_fixtures
