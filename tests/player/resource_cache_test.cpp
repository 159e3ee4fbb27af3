/*
 * Checks the cache through which the player gets textures and meshes from image files, from
 * resource modules and from bytes stored in a record. Records come in two kinds: a module record
 * holds a resource number and a module name, and a named record holds a file name; either may also
 * carry bytes. The cases cover which source wins and when each kind of entry is kept, built again
 * or never kept. They also cover the reference counts that callers hold, the mesh buffers and
 * bounding sphere, which cache is current, and how the two key types order. Each fixture writes a
 * 3 x 2 DDS image to the temp folder and deletes it afterwards.
 */
#include "player/resources/resource_cache.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <string>

#include "core/links/module_cache.h"
#include "core/links/module_resource.h"
#include "support/gfx/assetpak/assetpak_ids.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"

namespace {

// Release returns the count left after the AddRef is undone, so this gives the count the object
// had before the call.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::vector<uint8_t> NotAnImage() { return {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}; }

// Bytes are stored only when given, so an empty vector makes a record with no bytes.
StoredResource ModuleRecord(uint32_t number, const std::wstring& module,
                            const std::vector<uint8_t>& bytes = {}) {
  StoredResource record(number, module);
  if (!bytes.empty()) record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return record;
}

StoredResource NamedRecord(const std::wstring& name, const std::vector<uint8_t>& bytes = {}) {
  StoredResource record(name);
  if (!bytes.empty()) record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return record;
}

class ResourceCacheTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id in the file name keeps test programs that run at the same time from writing
    // over each other's image.
    imagePath_ = std::wstring(folder) + L"sp_cache_" + std::to_wstring(GetCurrentProcessId()) + L".dds";
    const std::vector<uint8_t> bytes = ThreeByTwo();
    std::ofstream(imagePath_.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override {
    // The file is deleted before the device fixture is torn down.
    DeleteFileW(imagePath_.c_str());
    DeviceFixture::TearDown();
  }

  static std::vector<uint8_t> ThreeByTwo() {
    return MakeDdsImage(3, 2, {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030});
  }

  uint32_t FirstPixel(IDirect3DTexture9* texture) {
    const Pixels pixels = ReadTexture(device(), texture);
    // An unreadable texture gives 0, which matches no expected colour in these cases.
    return pixels.values.empty() ? 0 : pixels.At(0, 0);
  }

  std::wstring imagePath_;
  ResourceCache cache_;
};

TEST_F(ResourceCacheTest, AFileTextureIsMadeOnceAndEveryCallerHoldsItsOwnReference) {
  ImageRef first = cache_.GetFileTexture(imagePath_);
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.width, 3u);
  EXPECT_EQ(first.height, 2u);
  // The aspect is height over width: 2 / 3 for this 3 x 2 image.
  EXPECT_FLOAT_EQ(first.aspect, 2.0f / 3.0f);
  ImageRef second = cache_.GetFileTexture(imagePath_);
  EXPECT_EQ(second.texture, first.texture);
  // The cache keeps one reference and each ImageRef holds its own, so dropping a caller's ref
  // leaves two.
  EXPECT_EQ(References(first.texture.Get()), 3u);  // the cache's and the two callers'
  first = ImageRef();
  EXPECT_EQ(References(second.texture.Get()), 2u);

  // A named record without bytes is the same file.
  EXPECT_EQ(cache_.GetTexture(NamedRecord(imagePath_)).texture, second.texture);
}

TEST_F(ResourceCacheTest, AFileThatGivesNoTextureIsRememberedAsSuch) {
  const std::wstring missing = imagePath_ + L".missing";
  ImageRef image = cache_.GetFileTexture(missing);
  EXPECT_FALSE(image.texture);
  // A failed file gives no texture and an aspect of 1.
  EXPECT_EQ(image.aspect, 1.0f);
  // Appearing later changes nothing: the file's entry is kept.
  ASSERT_TRUE(CopyFileW(imagePath_.c_str(), missing.c_str(), FALSE));
  // The failed lookup is kept under the path, so the file that now exists is not read again.
  EXPECT_FALSE(cache_.GetFileTexture(missing).texture);
  DeleteFileW(missing.c_str());
}

TEST_F(ResourceCacheTest, MemoryTexturesAreMadeEachTimeAndNotKept) {
  const std::vector<uint8_t> bytes = ThreeByTwo();
  ImageRef first = cache_.MakeMemoryTexture(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ImageRef second = cache_.MakeMemoryTexture(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(first.texture);
  EXPECT_NE(first.texture, second.texture);
  // A count of one means the cache keeps no reference to textures made from memory.
  EXPECT_EQ(References(first.texture.Get()), 1u);
  EXPECT_EQ(first.width, 3u);
  EXPECT_FLOAT_EQ(first.aspect, 2.0f / 3.0f);
  EXPECT_EQ(FirstPixel(first.texture.Get()), 0xFF102030u);

  const std::vector<uint8_t> junk = NotAnImage();
  ImageRef none = cache_.MakeMemoryTexture(junk.data(), static_cast<uint32_t>(junk.size()));
  EXPECT_FALSE(none.texture);
  // Bytes that are no image give width 0 and aspect 1, unlike the 800 x 600 that a failed module
  // record reports.
  EXPECT_EQ(none.width, 0u);
  EXPECT_EQ(none.aspect, 1.0f);

  // A named record with bytes takes this way.
  ImageRef named = cache_.GetTexture(NamedRecord(L"picture.dds", bytes));
  EXPECT_TRUE(named.texture);
  // A named record with bytes builds a new texture on each request, in the same way as
  // MakeMemoryTexture.
  EXPECT_NE(named.texture, cache_.GetTexture(NamedRecord(L"picture.dds", bytes)).texture);
}

TEST_F(ResourceCacheTest, ModuleRecordsComeFromTheModuleOrElseFromTheirBytes) {
  struct Case {
    const char* name;
    StoredResource record;
    bool texture;
    uint32_t width, height;
    float aspect;
    uint32_t firstPixel;
  };
  // The order of sources: the module's resource first, then the record's bytes. A failure with no
  // module gives 800 x 600 at aspect 0.75, while a module that loads but lacks the resource gives
  // 0 x 0 at aspect 1.
  const Case cases[] = {
      {"resource by the low 16 bits of 70000", ModuleRecord(70000, L"assetpak.dll"), true, 4, 2, 0.5f,
       ASSETPAK_WIDE_FIRST_PIXEL},
      {"square resource", ModuleRecord(ASSETPAK_SQUARE_IMAGE, L"assetpak.dll"), true, 2, 2, 1.0f,
       ASSETPAK_SQUARE_FIRST_PIXEL},
      {"module loads, resource missing: the bytes", ModuleRecord(999, L"assetpak.dll", ThreeByTwo()), true, 3,
       2, 2.0f / 3.0f, 0xFF102030},
      {"module loads, resource missing, no bytes", ModuleRecord(998, L"assetpak.dll"), false, 0, 0, 1.0f, 0},
      {"module missing: the bytes", ModuleRecord(5, L"missing.dll", ThreeByTwo()), true, 3, 2, 2.0f / 3.0f,
       0xFF102030},
      {"module missing, bytes no image", ModuleRecord(6, L"missing.dll", NotAnImage()), false, 800, 600,
       0.75f, 0},
      {"no module name, no bytes", ModuleRecord(7, L""), false, 800, 600, 0.75f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRef image = cache_.GetTexture(c.record);
    EXPECT_EQ(static_cast<bool>(image.texture), c.texture);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_FLOAT_EQ(image.aspect, c.aspect);
    if (!image.texture) continue;
    EXPECT_EQ(FirstPixel(image.texture.Get()), c.firstPixel);
    // Kept: the same record gives the same texture.
    EXPECT_EQ(cache_.GetTexture(c.record).texture, image.texture);
  }
}

TEST_F(ResourceCacheTest, AModuleEntryWithoutTextureIsMadeAgainOnTheNextRequest) {
  EXPECT_FALSE(cache_.GetTexture(ModuleRecord(8, L"missing.dll")).texture);
  // The first request for number 8 found nothing, but that entry is not kept: the same key with
  // bytes now builds a texture.
  ImageRef image = cache_.GetTexture(ModuleRecord(8, L"missing.dll", ThreeByTwo()));
  EXPECT_TRUE(image.texture);
  EXPECT_EQ(image.width, 3u);
}

TEST_F(ResourceCacheTest, TheBuiltInTextureIsTheProgramsOwnResource2) {
  ComRef<IDirect3DTexture9> first = cache_.GetBuiltInTexture();
  ASSERT_TRUE(first);
  EXPECT_EQ(cache_.GetBuiltInTexture(), first);
  // A 2 x 1 image with a full chain has two levels, 2 x 1 and 1 x 1.
  EXPECT_EQ(first->GetLevelCount(), 2u);  // 2 x 1 with its full mip chain
  EXPECT_EQ(FirstPixel(first.Get()), 0xFF0000FFu);
  // Two references: the cache's and first's; the ComRef from the second call has already gone.
  EXPECT_EQ(References(first.Get()), 2u);
}

TEST_F(ResourceCacheTest, TheModuleMeshIsReadyToDrawWithItsBoundingSphere) {
  const StoredResource record = ModuleRecord(ASSETPAK_BOX_MESH, L"assetpak.dll");
  MeshEntry mesh = cache_.GetMesh(record);
  ASSERT_TRUE(mesh.vertices);
  ASSERT_TRUE(mesh.indices);
  EXPECT_EQ(mesh.vertexCount, 8u);
  EXPECT_EQ(mesh.faceCount, 12u);

  D3DVERTEXBUFFER_DESC vertices{};
  mesh.vertices->GetDesc(&vertices);
  // The vertex format and the 32-byte stride are compared as raw values, just as the mesh buffers
  // report them.
  EXPECT_EQ(vertices.FVF, 0x112u);
  EXPECT_EQ(vertices.Size, 8u * 32u);
  EXPECT_EQ(vertices.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(vertices.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
  D3DINDEXBUFFER_DESC indices{};
  mesh.indices->GetDesc(&indices);
  EXPECT_EQ(indices.Format, D3DFMT_INDEX16);
  // Twelve triangles of three 16-bit indices take 12 x 3 x 2 = 72 bytes.
  EXPECT_EQ(indices.Size, 12u * 3u * 2u);
  EXPECT_EQ(indices.Pool, D3DPOOL_MANAGED);

  EXPECT_FLOAT_EQ(mesh.centre.x, 1.0f);
  EXPECT_FLOAT_EQ(mesh.centre.y, 2.0f);
  EXPECT_FLOAT_EQ(mesh.centre.z, 3.0f);
  // The sphere is checked against a centre of (1, 2, 3) and a radius of the square root of 3.
  EXPECT_NEAR(mesh.radius, std::sqrt(3.0f), 1e-5f);

  EXPECT_EQ(cache_.GetMesh(record).vertices, mesh.vertices);
}

TEST_F(ResourceCacheTest, StoredMeshBytesServeWhenTheModuleCannot) {
  ModuleResourceBytes box;
  // The box mesh is read straight from the module to get its bytes, which are then fed in through
  // records that cannot reach the module.
  ASSERT_TRUE(FindModuleResource(LoadResourceModule(L"assetpak.dll"), ASSETPAK_BOX_MESH, L"DDS", box));
  const auto* first = static_cast<const uint8_t*>(box.data);
  const std::vector<uint8_t> bytes(first, first + box.size);

  // The three records reach the bytes in three ways: with no module, with a module that lacks
  // number 41, and through a named record.
  for (const StoredResource& record :
       {ModuleRecord(40, L"missing.dll", bytes), ModuleRecord(41, L"assetpak.dll", bytes),
        NamedRecord(L"box.x", bytes)}) {
    MeshEntry mesh = cache_.GetMesh(record);
    ASSERT_TRUE(mesh.vertices);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_EQ(cache_.GetMesh(record).vertices, mesh.vertices);
  }
  // Bytes that do not parse as a mesh give no vertex buffer.
  EXPECT_FALSE(cache_.GetMesh(ModuleRecord(42, L"missing.dll", NotAnImage())).vertices);
}

TEST_F(ResourceCacheTest, AFileAndAModuleOfTheSameNameNeverShareAMesh) {
  ModuleResourceBytes box;
  ASSERT_TRUE(FindModuleResource(LoadResourceModule(L"assetpak.dll"), ASSETPAK_BOX_MESH, L"DDS", box));
  const auto* first = static_cast<const uint8_t*>(box.data);
  ASSERT_TRUE(cache_.GetMesh(NamedRecord(L"same.x", std::vector<uint8_t>(first, first + box.size))).vertices);
  // A module record named like that file, whose module does not load and which has no bytes.
  EXPECT_FALSE(cache_.GetMesh(ModuleRecord(0, L"same.x")).vertices);
}

TEST_F(ResourceCacheTest, TheNewestCacheIsCurrentUntilItGoes) {
  EXPECT_EQ(CurrentResourceCache(), &cache_);
  {
    ResourceCache document;
    EXPECT_EQ(CurrentResourceCache(), &document);
  }
  // When the newest cache is destroyed, the current pointer becomes null; it does not go back to
  // the cache made before.
  EXPECT_EQ(CurrentResourceCache(), nullptr);  // never a cache that is gone
}

TEST(ResourceKeyTest, KeysOrderAsTheCachesNeed) {
  // ModuleResourceKey compares the first field and then the second, and a signed -1 sorts before
  // 0.
  EXPECT_TRUE((ModuleResourceKey{0x1000, -1} < ModuleResourceKey{0x1000, 0}));
  EXPECT_FALSE((ModuleResourceKey{0x1000, 0} < ModuleResourceKey{0x1000, -1}));
  EXPECT_TRUE((ModuleResourceKey{0x1000, 70} < ModuleResourceKey{0x2000, -5}));
  // The first field compares as unsigned: 0x80000000 sorts after 0x7FFFFFFF instead of becoming
  // negative.
  EXPECT_TRUE((ModuleResourceKey{0x7FFFFFFF, 0} < ModuleResourceKey{0x80000000, 0}));

  // The name comes first, so the shorter prefix sorts before the longer name whatever the numbers
  // are.
  EXPECT_TRUE((ModuleNameKey{L"asset", 9} < ModuleNameKey{L"assetpak.dll", 0}));
  EXPECT_TRUE((ModuleNameKey{L"assetpak.dll", -1} < ModuleNameKey{L"assetpak.dll", 0}));
  // Names compare by wide code unit: 'Z' is 0x5A and 'a' is 0x61, and 'z' (0x7A) comes before
  // 0xE9.
  EXPECT_TRUE((ModuleNameKey{L"Z", 0} < ModuleNameKey{L"a", 0}));  // code units, not letters
  EXPECT_TRUE((ModuleNameKey{L"z", 0} < ModuleNameKey{std::wstring(1, L'\xE9'), 0}));
  // Equal keys are not less than each other, as a strict ordering requires.
  EXPECT_FALSE((ModuleNameKey{L"a", 0} < ModuleNameKey{L"a", 0}));
}

}  // namespace
