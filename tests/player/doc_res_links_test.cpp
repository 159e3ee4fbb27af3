/*
 * Tests how a document resource manager turns links into bytes, texture sets, loaded images,
 * texture copies, meshes and effects, on the fixture's device. Bytes come from resource modules,
 * from files written to a scratch folder, or from records filed under a link's key. Several cases
 * show a module's resource winning over stored bytes, and stored bytes filling in when the module
 * or resource is missing. Results are kept per document, so tests check that repeated requests
 * return the same object or make nothing new. The last tests cover which document and resource
 * cache are current.
 */
#include <d3dx9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "core/links/module_cache.h"
#include "core/links/module_resource.h"
#include "doc_res_test_support.h"
#include "player/document/doc_res_manager.h"
#include "player/render/effect_factory.h"
#include "player/resources/resource_cache.h"
#include "support/gfx/assetpak/assetpak_ids.h"
#include "support/gfx/recording_effect.h"
#include "support/scratch_folder.h"

namespace {

// Builds a link keyed by both name and id; the tests pass module names with resource numbers and
// file paths through it.
DS_FileLink3 Link(const std::wstring& name, int64_t id) { return DS_FileLink3(FileLinkKey{name, id}); }

// A frame with no byte buffer compares as empty, so a missing buffer and an empty one look the
// same to the checks.
std::vector<uint8_t> Bytes(const ImageFrame& frame) {
  return frame.bytes ? *frame.bytes : std::vector<uint8_t>();
}

// Reads the resource straight from the module as the expected value; when FindModuleResource finds
// nothing the result is an empty vector.
std::vector<uint8_t> ModuleBytes(const wchar_t* module, uint32_t number, const wchar_t* type) {
  ModuleResourceBytes resource;
  if (!FindModuleResource(LoadResourceModule(module), number, type, resource)) return {};
  const auto* data = static_cast<const uint8_t*>(resource.data);
  return std::vector<uint8_t>(data, data + resource.size);
}

// Gives each test a fresh document and a scratch folder for the files it writes.
class DocResLinksTest : public DeviceFixture {
 protected:
  void TearDown() override {
    // The document is destroyed before the base class tears down, instead of after it when the
    // members would go.
    document_.reset();
    DeviceFixture::TearDown();
  }

  DS_DocResManager& document() { return *document_; }

  // A file in the scratch folder.
  std::wstring WriteFile(const std::wstring& name, const std::vector<uint8_t>& bytes) {
    // The name is appended to the folder path with no separator added. The temporary stream closes
    // at the end of the statement, so the file is complete before the path is returned.
    const std::wstring path = folder_.path() + name;
    std::ofstream(path.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  ScratchFolder folder_{L"docres"};
  // Held by pointer so that TearDown can destroy it ahead of the fixture.
  std::unique_ptr<DS_DocResManager> document_ = std::make_unique<DS_DocResManager>();
};

// ---- Link bytes -------------------------------------------------------------------------

TEST_F(DocResLinksTest, ModuleLinksUseTheLow16BitsOfTheirId) {
  std::vector<ImageFrame> frames;
  // 70000 does not fit in 16 bits; its low part is 4464 (70000 − 65536), and the test expects that
  // to select the wide image.
  EXPECT_TRUE(document().GetLinkBytes(Link(L"assetpak.dll", 70000), frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Bytes(frames[0]), ModuleBytes(L"assetpak.dll", ASSETPAK_WIDE_IMAGE, L"DDS"));
  EXPECT_EQ(frames[0].name, L"assetpak.dll");

  // Aspect is height over width: the 4 by 2 image gives 2 / 4 = 0.5.
  const TextureSet set = document().GetTextureSet(Link(L"assetpak.dll", 70000), D3DX_FILTER_NONE);
  ASSERT_EQ(set.textures.size(), 1u);
  EXPECT_EQ(set.imageWidth, 4);
  EXPECT_EQ(set.imageHeight, 2);
  EXPECT_FLOAT_EQ(set.aspect, 0.5f);
  EXPECT_EQ(ReadTexture(device(), set.textures[0].Get()).At(0, 0), ASSETPAK_WIDE_FIRST_PIXEL);
}

TEST_F(DocResLinksTest, FilesGiveTheirArchiveFramesOrOneFrameOfTheirBytes) {
  // Three one-pixel images with different colours, so each frame's bytes can be told apart.
  const std::vector<uint8_t> a = SolidDds(1, 1, 0xFF000001), b = SolidDds(1, 1, 0xFF000002),
                             c = SolidDds(1, 1, 0xFF000003);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> frames;  // bytes of each frame read
  };
  std::vector<uint8_t> cut = ImageArchive({{a, 0.1f}, {b, 0.2f}, {c, 0.3f}});
  cut.resize(cut.size() - 6);  // the third frame's bytes end early
  // The frame count sits right after the header and tag; its four bytes are overwritten so the
  // count reads as the huge value the case is named for.
  std::vector<uint8_t> huge = ImageArchive({{a, 0.1f}, {b, 0.2f}});
  const size_t count = 5 + ArchiveWriter().WString(L"IMG").size();  // after ":QXI:" and "IMG"
  huge[count] = 0xF0;
  huge[count + 1] = huge[count + 2] = huge[count + 3] = 0xFF;
  // The same layout under a different tag is not taken as an archive, so the whole file comes back
  // as a single frame.
  const std::vector<uint8_t> otherTag = ImageArchive({{a, 0.1f}}, L"IMQ");
  // A cut archive keeps only its complete frames; a huge count still yields just the frames
  // present; anything not recognised becomes one frame of all its bytes.
  const Case cases[] = {
      {"archive", ImageArchive({{a, 0.1f}, {b, 0.2f}}), {a, b}},
      {"frame past the end", cut, {a, b}},
      {"count 0xFFFFFFF0", huge, {a, b}},
      {"other tag", otherTag, {otherTag}},
      {"plain image", a, {a}},
      {"short", {':', 'Q', 'X'}, {{':', 'Q', 'X'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rewrites the same file name, replacing the previous case's bytes.
    const std::wstring path = WriteFile(L"image.bin", c.bytes);
    std::vector<ImageFrame> frames;
    document().GetLinkBytes(DS_FileLink3(path), frames);
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(Bytes(frames[i]), c.frames[i]);
  }
}

TEST_F(DocResLinksTest, MissingSourcesNetworkPathsAndGifLinksLeaveTheFramesAlone) {
  const std::wstring gif = WriteFile(L"real.gif", SolidDds(1, 1, 0xFF000000));
  // Missing files, a missing module, several network and device path forms, and a gif: each call
  // must still report true and leave the seeded frame as it was.
  const std::wstring paths[] = {
      L"C:\\no\\such\\file.dds",
      L"missing.dll",
      L"\\\\server\\share\\assetpak.dll",
      L"\\\\?\\UNC\\server\\share\\assetpak.dll",
      L"\\\\.\\assetpak.dll",
      L"//server/share/image.dds",
      gif,
  };
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(testing::PrintToString(path));
    // One seeded frame of 4 bytes; finding the same count and size afterwards shows nothing was
    // read into the list.
    std::vector<ImageFrame> frames(1, MakeImageFrame("kept", 4));
    EXPECT_TRUE(document().GetLinkBytes(Link(path, ASSETPAK_WIDE_IMAGE), frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].byteCount, 4u);
  }
  // Even with "assetpak.dll" loaded already, a network path to a module of that name loads
  // nothing.
  ASSERT_NE(LoadResourceModule(L"assetpak.dll"), nullptr);
  EXPECT_EQ(LoadResourceModule(L"\\\\server\\share\\assetpak.dll"), nullptr);
  EXPECT_EQ(LoadResourceModule(L"\\\\?\\UNC\\server\\share\\assetpak.dll"), nullptr);
}

// ---- Texture sets -----------------------------------------------------------------------

TEST_F(DocResLinksTest, GifFramesBecomeDxt1TexturesAndAGifWithoutFramesNone) {
  // A gif link the document has no stored frames for gives an empty set.
  EXPECT_TRUE(document().GetTextureSet(Link(L"anim.gif", 1), D3DX_FILTER_NONE).textures.empty());

  ArchiveWriter w;
  // One stored gif under the same name and id that the link below asks for, carrying two frames.
  w.Int(0).Int(0).Int(0).Int(0).Int(1).WString(L"stored.gif").Int64(1);
  FrameList(w, {{SolidDds(4, 4, 0xFFFF0000), 0.1f}, {SolidDds(4, 4, 0xFF00FF00), 0.1f}});
  TestArchive in(w.bytes(), SourceMode::Memory);
  document().Load(in.archive(), 4);
  const TextureSet set = document().GetTextureSet(Link(L"stored.gif", 1), D3DX_FILTER_NONE);
  ASSERT_EQ(set.textures.size(), 2u);
  for (const auto& texture : set.textures) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // Each of the two frames comes back as DXT1, whatever format its source was.
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
  }
}

TEST_F(DocResLinksTest, ScalesAreImageOverTextureUnlessTheImageWasStretched) {
  // A 3 x 2 image in a padded texture: the scales say how much of it the image fills.
  const std::wstring path = WriteFile(L"odd.dds", SolidDds(3, 2, 0xFF123456));
  // Without a filter the image sits padded inside the texture: uScale is 3 / textureWidth, so a
  // 4-wide texture would give 0.75. Aspect is 2 / 3.
  const TextureSet unfiltered = document().GetTextureSet(DS_FileLink3(path), D3DX_FILTER_NONE);
  ASSERT_EQ(unfiltered.textures.size(), 1u);
  EXPECT_EQ(unfiltered.imageWidth, 3);
  EXPECT_FLOAT_EQ(unfiltered.uScale, 3.0f / unfiltered.textureWidth);
  EXPECT_FLOAT_EQ(unfiltered.vScale, 2.0f / unfiltered.textureHeight);
  EXPECT_FLOAT_EQ(unfiltered.aspect, 2.0f / 3.0f);

  // A second document, so the filtered request is not answered from the first document's entry for
  // the same link.
  DS_DocResManager other;
  const TextureSet filtered = other.GetTextureSet(DS_FileLink3(path), D3DX_FILTER_TRIANGLE);
  ASSERT_EQ(filtered.textures.size(), 1u);
  // With a filter the image fills the texture, so both scales are 1.
  EXPECT_FLOAT_EQ(filtered.uScale, 1.0f);
  EXPECT_FLOAT_EQ(filtered.vScale, 1.0f);
}

// ---- Loaded images ----------------------------------------------------------------------

TEST_F(DocResLinksTest, ImagesComeFromModulesOrFromWhatWasHandedIn) {
  // A module image; a second request finds it.
  LoadedImage& module = document().GetImageTextures(DS_FileLink3(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll"));
  ASSERT_EQ(module.textures.size(), 1u);
  EXPECT_EQ(module.width, 2u);
  // The second lookup returns the very same LoadedImage, so entries are kept per link.
  EXPECT_EQ(&document().GetImageTextures(DS_FileLink3(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll")), &module);
  EXPECT_EQ(document().LoadModuleTextures(DS_FileLink3(ASSETPAK_WIDE_IMAGE, L"assetpak.dll")).width, 4u);

  // A file the project did not store: no texture, and an empty list under its key.
  const std::wstring path = WriteFile(L"unstored.dds", SolidDds(2, 2, 0xFF000000));
  const DS_FileLink3 file(path);
  EXPECT_TRUE(document().GetImageTextures(file).textures.empty());
  EXPECT_TRUE(document().GetStoredResources(ResourceKey(file.Value())).empty());

  // Module records handed in, to a document that has not loaded them yet: filed once; the
  // second call finds the textures.
  DS_DocResManager handedIn;
  const std::vector<StoredResource> records = {StoredResource(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll"),
                                               StoredResource(ASSETPAK_WIDE_IMAGE, L"assetpak.dll")};
  // Both calls hand in the same records and get one link, though their delays differ; the delays
  // checked below are the first call's.
  const DS_ImageFileLink first = handedIn.LoadImageLinkFrames(records, {0.5f, 0.25f});
  const DS_ImageFileLink second = handedIn.LoadImageLinkFrames(records, {9.0f});
  EXPECT_EQ(first.Value(), second.Value());
  const LoadedImage& frames = handedIn.GetImageTextures(first);
  ASSERT_EQ(frames.textures.size(), 2u);
  EXPECT_EQ(frames.width, 4u);  // the last record's size
  EXPECT_EQ(frames.delays, (std::vector<float>{0.5f, 0.25f}));
  // The two records are filed once, not once per call.
  EXPECT_EQ(handedIn.GetStoredResources(ResourceKey(first.Value())).size(), 2u);

  // A named record gets a key of its own on each call.
  StoredResource named(L"picture.dds");
  const std::vector<uint8_t> bytes = SolidDds(2, 2, 0xFF00FF00);
  named.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const DS_ImageFileLink a = document().LoadImageLink(named), b = document().LoadImageLink(named);
  EXPECT_NE(a.Value(), b.Value());
  // The first texture is non-null, so the stored DDS bytes decoded.
  EXPECT_TRUE(document().GetImageTextures(b).textures[0]);

  // A resolved path with a delay: one delay, the given one.
  const DS_ImageFileLink resolved = document().ResolveImageLink(path, 0.4f);
  EXPECT_EQ(document().GetImageTextures(resolved).delays, std::vector<float>{0.4f});
}

// As for meshes and effects: a picture the project files under a module link's key serves
// when the module lacks the resource, by either lookup.
TEST_F(DocResLinksTest, ModuleImagesTakeThePictureFiledUnderTheirKeyWhenTheModuleHasNone) {
  struct Case {
    std::wstring module;
    uint32_t id;
    uint32_t width;
  };
  // The first case finds the module's own 2-wide square image. The other two miss in the module,
  // through no such resource or no such module, and fall back to the 8-wide stored picture.
  const Case cases[] = {
      {L"assetpak.dll", ASSETPAK_SQUARE_IMAGE, 2},  // the module's own
      {L"assetpak.dll", ASSETPAK_SQUARE_IMAGE + 1000, 8},
      {L"missing.dll", ASSETPAK_SQUARE_IMAGE, 8},
  };
  const std::vector<uint8_t> stored = SolidDds(8, 4, 0xFF00FF00);
  // Each case runs through both GetImageTextures and LoadModuleTextures.
  for (const bool moduleSource : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.module) + " " + std::to_string(c.id) +
                   (moduleSource ? ", texture source" : ""));
      // A fresh document per case, so no image kept by an earlier case answers this one.
      DS_DocResManager filed;
      const DS_FileLink3 link(static_cast<int32_t>(c.id), c.module);
      StoredResource record(c.id, c.module);
      record.SetBytes(stored.data(), static_cast<uint32_t>(stored.size()));
      // Files the picture under the link's own key, which is where the fallback looks.
      filed.GetStoredResources(ResourceKey(link.Value())).push_back(record);
      const LoadedImage& image = moduleSource ? filed.LoadModuleTextures(link) : filed.GetImageTextures(link);
      ASSERT_EQ(image.textures.size(), 1u);
      EXPECT_TRUE(image.textures[0]);
      EXPECT_EQ(image.width, c.width);
    }
  }
}

TEST_F(DocResLinksTest, AnImageThatGivesNoTextureKeepsItsSlotAndAMissingImagesSize) {
  StoredResource broken(L"broken.dds");
  // Twelve bytes that are not an image still get a link and a slot.
  broken.SetBytes("not an image", 12);
  const DS_ImageFileLink link = document().LoadImageLink(broken);
  const LoadedImage& image = document().GetImageTextures(link);
  ASSERT_EQ(image.textures.size(), 1u);
  // The slot holds a null texture instead of being dropped from the list.
  EXPECT_FALSE(image.textures[0]);
  // The size falls back to 800 by 600, giving aspect 600 / 800 = 0.75.
  EXPECT_EQ(image.width, 800u);
  EXPECT_EQ(image.height, 600u);
  EXPECT_FLOAT_EQ(image.aspect, 0.75f);
}

TEST_F(DocResLinksTest, NothingIsLoadedOnceNoCacheIsCurrent) {
  // Another document made and destroyed leaves no cache current.
  { DS_DocResManager passing; }
  ASSERT_EQ(CurrentResourceCache(), nullptr);
  // With no cache current, module images, meshes and handed-in records all come back empty, even
  // though the module has these resources.
  EXPECT_TRUE(
      document().GetImageTextures(DS_FileLink3(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll")).textures.empty());
  EXPECT_FALSE(document().GetMesh(DS_FileLink3(ASSETPAK_BOX_MESH, L"assetpak.dll")).vertices);
  const DS_ImageFileLink link =
      document().LoadImageLinkFrames({StoredResource(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll")}, {});
  EXPECT_TRUE(document().GetImageTextures(link).textures.empty());
}

// ---- Stored textures, copies, meshes ----------------------------------------------------

TEST_F(DocResLinksTest, TextureCopiesAreMadeOnceFromTheStoredTexture) {
  const GUID guid = {0xCAFE, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ArchiveWriter w;
  w.Int(0).Int(0).Int(0).Int(1).Guid(guid).WString(L"").Bool(false).NamedBuffer(L"",
                                                                                SolidDds(2, 2, 0xFF336699));
  TestArchive in(w.bytes(), SourceMode::Memory);
  document().Load(in.archive(), 3);

  // The copy is made on the first request from the stored 2 by 2 texture; the second request
  // returns the same object.
  PingPongTarget* copy = document().GetTextureCopy(guid);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(document().GetTextureCopy(guid), copy);
  // The copy is 512 wide although the stored image is 2 by 2, and an inner pixel at (100, 100)
  // still reads as the stored colour.
  EXPECT_EQ(copy->Width(), 512u);
  const Pixels pixels = ReadTexture(device(), copy->Current());
  ASSERT_FALSE(pixels.values.empty());
  EXPECT_EQ(pixels.At(100, 100), 0xFF336699u);
}

TEST_F(DocResLinksTest, MeshesComeFromTheModuleAndAreKept) {
  const DS_FileLink3 link(ASSETPAK_BOX_MESH, L"assetpak.dll");
  const MeshEntry mesh = document().GetMesh(link);
  ASSERT_TRUE(mesh.vertices);
  EXPECT_EQ(mesh.faceCount, 12u);
  // The same vertex buffer comes back on the second request, so the mesh is kept.
  EXPECT_EQ(document().GetMesh(link).vertices, mesh.vertices);
}

// ---- Effects ----------------------------------------------------------------------------

TEST_F(DocResLinksTest, EffectsTakeTheModulesBytesBeforeTheStoredOnes) {
  // Records each effect made together with the bytes it was made from.
  RecordingEffects effects;
  const std::vector<uint8_t> stored = {'S', 'T', 'O', 'R', 'E', 'D'};
  struct Case {
    std::wstring module;
    uint32_t id;
    std::vector<uint8_t> expected;
  };
  // The module's bytes win when it has the resource. Adding 65536 keeps the low 16 bits and so the
  // same resource. A missing resource, a missing module or a network path falls back to the stored
  // bytes.
  const Case cases[] = {
      {L"assetpak.dll", ASSETPAK_RAW_BLOCK, {'E', 'F', 'F', 'E', 'C', 'T'}},
      {L"assetpak.dll", ASSETPAK_RAW_BLOCK + 65536, {'E', 'F', 'F', 'E', 'C', 'T'}},
      {L"assetpak.dll", ASSETPAK_RAW_BLOCK + 1, stored},  // no such resource
      {L"missing.dll", ASSETPAK_RAW_BLOCK, stored},
      {L"\\\\server\\share\\assetpak.dll", ASSETPAK_RAW_BLOCK, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.module) + " " + std::to_string(c.id));
    const DS_HLSLEffectFile link(static_cast<int32_t>(c.id), c.module);
    StoredResource record(c.id, c.module);
    record.SetBytes(stored.data(), static_cast<uint32_t>(stored.size()));
    // Stored bytes are filed under the link's key in every case, so only the module lookup decides
    // which bytes are used.
    document().GetStoredResources(ResourceKey(link.Value())).push_back(record);
    const size_t before = effects.made().size();
    const ComRef<ID3DXEffect> effect = document().GetEffect(link);
    ASSERT_TRUE(effect);
    ASSERT_EQ(effects.made().size(), before + 1);
    EXPECT_EQ(effects.made().back()->bytes, c.expected);
    // A second GetEffect returns the kept effect and makes no new one.
    EXPECT_EQ(document().GetEffect(link), effect);
    EXPECT_EQ(effects.made().size(), before + 1);
  }
}

TEST_F(DocResLinksTest, AnEffectThatFailsIsNotTriedAgain) {
  int made = 0;
  // The replacement factory fails every time and counts its calls; the previous factory is put
  // back at the end.
  const EffectFactory previous =
      ReplaceEffectFactory([&made](IDirect3DDevice9*, const void*, UINT, ID3DXEffect**) {
        ++made;
        return E_FAIL;
      });
  const DS_HLSLEffectFile link(ASSETPAK_RAW_BLOCK, L"assetpak.dll");
  EXPECT_FALSE(document().GetEffect(link));
  EXPECT_FALSE(document().GetEffect(link));
  // One attempt only: the failure is kept, so the second GetEffect does not reach the factory.
  EXPECT_EQ(made, 1);
  ReplaceEffectFactory(previous);
}

// ---- The current document ---------------------------------------------------------------

TEST_F(DocResLinksTest, SlotFollowsMakeCurrentAndIsClearedWithItsDocument) {
  DS_DocResManager* first = &document();
  // A non-null argument becomes current and is returned; null leaves the current document in place
  // and returns it.
  EXPECT_EQ(DS_DocResManager::MakeCurrent(first), first);
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), first);
  // Changing the current document's frame shows through GetCurrentSceneFrame.
  first->Frame().width = 640;
  EXPECT_EQ(GetCurrentSceneFrame().width, 640);
  {
    DS_DocResManager second;
    EXPECT_EQ(DS_DocResManager::MakeCurrent(&second), &second);
    // A new document's frame starts at width 0.
    EXPECT_EQ(GetCurrentSceneFrame().width, 0);
  }
  // Destroying second, the current document, emptied the slot instead of returning it to first.
  EXPECT_EQ(DS_DocResManager::MakeCurrent(nullptr), nullptr);
  // With no document current, a fallback frame is still returned, with width 0 and the corner
  // values below.
  const SceneFrame& fallback = GetCurrentSceneFrame();
  EXPECT_EQ(fallback.width, 0);
  EXPECT_EQ(fallback.corners.corners[0].z, 1.0f);
  EXPECT_EQ(fallback.corners.corners[0].v, 1.0f);
  EXPECT_EQ(fallback.corners.corners[3].u, 1.0f);
  // Makes first current again before the fixture tears down.
  EXPECT_EQ(DS_DocResManager::MakeCurrent(first), first);
}

}  // namespace
