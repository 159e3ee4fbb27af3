/*
 * Supplies the effect-drawing test fixture. NotingLight wraps the base light's three mesh draws
 * and its view push and pop. Each push and pop is logged in `events`. While `recording` is set,
 * each draw also logs its technique there and keeps a copy of the recording effect's technique,
 * floats, textures and matrices in `draws`. EffectDrawTest installs that light in SetUp and keeps
 * `noting` aimed at it. Its helpers write one-colour DDS pictures to the scratch folder, load
 * GUID-keyed pictures into the document through an in-memory archive, and store library effects in
 * the document.
 */
#include "text_fixtures.h"

#include <objbase.h>

#include <cstdio>

#include "app/all_classes.h"
#include "player/document/resource_key.h"
#include "support/archive_writer.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_library.h"
#include "support/test_archive.h"

namespace text_fixtures {

void NotingLight::Note(const char* slot, ID3DXEffect* effect) {
  if (!effect || !recording) return;
  // The cast presumes the effect came from the recording effects, so `recording` should only be
  // set while those are the effects in use.
  const EffectRecord& record = *static_cast<RecordingEffect*>(effect)->record();
  // The record's maps are copied into EffectDraw members, so later changes to the effect leave
  // this noted draw as it was.
  draws.push_back({slot, record.technique, record.floats, record.textures, record.matrices});
  events.push_back(record.technique);
}

void NotingLight::DrawIndexedPT(const GridMesh& mesh, ID3DXEffect* effect) {
  Note("PT", effect);
  // Noting comes before the base draw, so the record shows the parameters as they stood when the
  // draw was asked for.
  DS_2D_Light::DrawIndexedPT(mesh, effect);
}

void NotingLight::DrawIndexedPCT(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) {
  Note("PCT", effect);
  DS_2D_Light::DrawIndexedPCT(mesh, effect);
}

void NotingLight::DrawPrimitivesPT(const VertexMesh& mesh, ID3DXEffect* effect) {
  Note("quad", effect);
  DS_2D_Light::DrawPrimitivesPT(mesh, effect);
}

void NotingLight::PushViewState(UINT width, UINT height, int mode) {
  // A 64 x 32 view is logged as "push 64x32", the form Sequence documents.
  events.push_back("push " + std::to_string(width) + "x" + std::to_string(height));
  DS_2D_Light::PushViewState(width, height, mode);
}

void NotingLight::PopViewState() {
  events.push_back("pop");
  DS_2D_Light::PopViewState();
}

// Returns a copy, so callers can keep it while further draws append to `events`.
std::vector<std::string> NotingLight::Sequence() const { return events; }

void EffectDrawTest::SetUp() {
  LightTest::SetUp();
  RegisterAllClasses();
  auto light2 = std::make_unique<NotingLight>();
  // The raw pointer is taken before ownership moves into `light`, so tests can reach NotingLight's
  // fields while the base fixture owns and destroys it.
  noting = light2.get();
  light = std::move(light2);
  ShowPicture(StorePicture(64, 32, 0xFF404040));
}

void EffectDrawTest::TearDown() {
  // Cleared before the base teardown destroys the light, so `noting` never outlives it.
  noting = nullptr;
  LightTest::TearDown();
}

DS_ImageFileLink EffectDrawTest::PictureFile(const wchar_t* name, uint32_t width, uint32_t height,
                                             uint32_t argb) {
  const std::wstring path = scratch.path() + name;
  // One pixel value per texel; a 64 x 32 picture gets 2048 copies of `argb`.
  const std::vector<uint8_t> bytes = MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
  // If the file cannot be opened nothing is written, but the link is still returned.
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return DS_ImageFileLink(path);
}

GUID EffectDrawTest::StoreGuidPicture(uint32_t width, uint32_t height, uint32_t argb) {
  GUID guid{};
  CoCreateGuid(&guid);
  ArchiveWriter w;
  w.Int(0).Int(0).Int(0).Int(1).Guid(guid).WString(L"").Bool(true);
  w.NamedBuffer(L"text.dds", MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb)));
  TestArchive in(w.bytes(), SourceMode::Memory);
  document->Load(in.archive(), 3);
  return guid;
}

void EffectDrawTest::StoreEffect(const FileLinkKey& key, const char* name) {
  const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
  // An id of zero selects the name-only record; any other id is kept with the name.
  StoredResource record =
      key.id == 0 ? StoredResource(key.name) : StoredResource(static_cast<uint32_t>(key.id), key.name);
  record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Appends, so storing under the same key twice leaves two records.
  document->GetStoredResources(ResourceKey(key)).push_back(record);
}

void EffectDrawTest::DrawWith(QXI_RenderObj& object) {
  // The object draws only between BeginScene and EndScene on the fixture's device.
  device()->BeginScene();
  object.Draw(*light);
  device()->EndScene();
}

}  // namespace text_fixtures
