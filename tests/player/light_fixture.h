#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/scene/render_object.h"
#include "player/slides/light.h"
#include "support/archive_writer.h"
#include "support/gfx/device_fixture.h"

// One quad over `rect` (scene units) in `colour`, texture coordinates 0..1, drawing two
// triangles.
void FillQuad(DS_IndexedMesh<DX_V::PCT>& mesh, const FloatRect& rect, D3DCOLOR colour);

// What a test object saw when it drew.
struct DrawRecord {
  int id;
  uint32_t passFlags;
  DWORD srcBlend;
  DWORD destBlend;
};

// A scene object that draws a solid rectangle (scene units), with configurable answers to
// the renderer's questions. Given a target rectangle, it first draws the renderer's target
// texture there.
class TestQuadConstructor : public DS_ABObj_Constructor {
 public:
  DS_ABObj* CreateRenderObject() override;

  int id = 0;
  FloatRect rect{0, 0, 0, 0};
  D3DCOLOR colour = 0xFFFFFFFF;
  int prepass = 0;
  bool consumer = false;
  bool premultiplied = false;
  FloatRect targetRect{0, 0, 0, 0};  // where it shows the target texture
  int extraPassControls = 0;         // PassControl calls beyond what it announced
  bool takesNoPass = false;          // announces its passes and takes none
  bool leavesViewPushed = false;     // in its first frame pushes an off-screen view, never popped
  // Draws its rectangle into a blur of the picture's size (written effects, no extra
  // rounds) and lays the blurred picture over the image quad, opaque.
  bool blurred = false;
  std::vector<DrawRecord>* log = nullptr;
};

// A plain quad object.
TestQuadConstructor Quad(int id, FloatRect rect, D3DCOLOR colour);

// A stored camera block under `tag`: camera mode 1, path 400 x 300, zoom 150.
ArchiveWriter& CameraBlock(ArchiveWriter& w, const std::wstring& tag = L"DSM_Camera");

// A pixel a test expects, and why.
struct ExpectedPixel {
  UINT x, y;
  uint32_t rgb;
  const char* why;
};
void ExpectPixels(const Pixels& pixels, std::initializer_list<ExpectedPixel> expected);

// A light on the fixture's back buffer, with a document and a scene context of its own,
// showing a 64 x 32 picture of one colour in projection mode 1.
class LightTest : public DeviceFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A link to a width x height picture of one colour, stored in the document.
  DS_ImageFileLink StorePicture(uint32_t width, uint32_t height, uint32_t argb);
  // Shows `link` on the back buffer, the way a slide lays its light out.
  void ShowPicture(const DS_ImageFileLink& link);

  // Makes the run-time objects of `objects`, in slide order (the first ends up on top).
  std::vector<DS_SafePtr<QXI_RenderObj>> Objects(std::vector<TestQuadConstructor> objects);
  // One slide frame as the slide draws it, read back.
  Pixels DrawFrame(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects);

  std::unique_ptr<DS_DocResManager> document;
  SceneContext context;
  ViewCamera viewCamera;
  std::unique_ptr<DS_2D_Light> light;
};
