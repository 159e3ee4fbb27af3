/*
 * Textures and meshes are cached by source, each source in its own map: named records by file path
 * or name, module resources by loaded module handle, and resources whose module fails to load by
 * module name. Every getter looks up its map, loads only on a miss or an empty entry, and stores
 * the result there. The constructor makes this cache the current one, and the destructor clears
 * that only while it still is.
 */
#include "player/resources/resource_cache.h"

#include "core/links/module_cache.h"
#include "player/resources/texture_loading.h"

namespace {

ResourceCache* g_current = nullptr;

// Width, height and aspect of a loaded image.
void TakeImageSize(const D3DXIMAGE_INFO& info, ImageRef& image) {
  image.width = info.Width;
  image.height = info.Height;
  // The aspect is height over width, so 800 x 600 gives 0.75. A zero width leaves the aspect the
  // ImageRef already had.
  if (info.Width != 0) image.aspect = static_cast<float>(info.Height) / static_cast<float>(info.Width);
}

// The keys hold the resource number as int32_t, so the stored unsigned id is reinterpreted and not
// converted by value.
int32_t SignedNumber(const StoredResource& record) { return static_cast<int32_t>(record.ResourceId()); }

}  // namespace

ResourceCache* CurrentResourceCache() { return g_current; }

ResourceCache::ResourceCache() { g_current = this; }

ResourceCache::~ResourceCache() {
  // If a newer cache was made after this one, that newer cache stays current.
  if (g_current == this) g_current = nullptr;
}

ComRef<IDirect3DTexture9> ResourceCache::GetBuiltInTexture() {
  constexpr uint32_t kBuiltInNumber = 2;
  auto found = builtInTextures_.find(kBuiltInNumber);
  if (found == builtInTextures_.end()) {
    // The null entry goes in before the load, so a failed load stays cached as null and is never
    // tried again.
    found = builtInTextures_.emplace(kBuiltInNumber, nullptr).first;
    LoadOwnResourceTexture(kBuiltInNumber, found->second, true);
  }
  return found->second;
}

ImageRef ResourceCache::GetFileTexture(const qxi_string& path) {
  const auto found = fileTextures_.find(path);
  // A file that gave no texture is stored too, so a failed path returns its empty ImageRef without
  // another read.
  if (found != fileTextures_.end()) return found->second;
  ImageRef image;
  D3DXIMAGE_INFO info{};
  if (SUCCEEDED(LoadFileTexture(path.c_str(), image.texture, &info))) TakeImageSize(info, image);
  return fileTextures_.emplace(path, image).first->second;
}

ImageRef ResourceCache::MakeMemoryTexture(const void* bytes, uint32_t size) {
  ImageRef image;
  D3DXIMAGE_INFO info{};
  if (SUCCEEDED(LoadMemoryTexture(bytes, size, image.texture, &info))) TakeImageSize(info, image);
  return image;
}

ImageRef ResourceCache::GetTexture(const StoredResource& record) {
  if (!record.Name().empty()) {
    // A named record without bytes is a path on disk; a named record with bytes is decoded each
    // time and never cached.
    if (record.Empty()) return GetFileTexture(record.Name());
    return MakeMemoryTexture(record.Bytes(), record.Size());
  }

  D3DXIMAGE_INFO info{};
  if (HMODULE module = LoadResourceModule(record.ModuleName())) {
    // operator[] creates an empty entry on the first request, keyed by the module handle's value
    // and the signed number.
    ImageRef& image = moduleTextures_[{reinterpret_cast<uintptr_t>(module), SignedNumber(record)}];
    // Only entries that hold a texture return early; empty ones reach the loads again on every
    // request.
    if (image.texture) return image;
    // The record's bytes are tried only when the module resource fails, because || stops at the
    // first success.
    if (SUCCEEDED(LoadModuleResourceTexture(module, record.ResourceId(), image.texture, &info)) ||
        SUCCEEDED(LoadMemoryTexture(record.Bytes(), record.Size(), image.texture, &info)))
      TakeImageSize(info, image);
    return image;
  }

  // The module did not load, so its name takes the place of the handle in the key.
  ImageRef& image = unloadedModuleTextures_[{record.ModuleName(), SignedNumber(record)}];
  if (image.texture) return image;
  // These defaults are set before each attempt; a successful decode overwrites them through
  // TakeImageSize.
  image.width = 800;
  image.height = 600;
  image.aspect = 0.75f;
  if (SUCCEEDED(LoadMemoryTexture(record.Bytes(), record.Size(), image.texture, &info)))
    TakeImageSize(info, image);
  return image;
}

MeshEntry ResourceCache::GetMesh(const StoredResource& record) {
  const auto loadBytes = [&record](MeshEntry& mesh) {
    return LoadMeshFromMemory(record.Bytes(), record.Size(), mesh);
  };

  if (!record.Name().empty()) {
    MeshEntry& mesh = namedMeshes_[{record.Name(), SignedNumber(record)}];
    // Load results are ignored, and a mesh still without vertices is loaded again on the next
    // request.
    if (!mesh.vertices) {
      if (record.Empty())
        LoadMeshFromFile(record.Name().c_str(), mesh);
      else
        loadBytes(mesh);
    }
    return mesh;
  }

  if (HMODULE module = LoadResourceModule(record.ModuleName())) {
    MeshEntry& mesh = moduleMeshes_[{reinterpret_cast<uintptr_t>(module), SignedNumber(record)}];
    // The module's own mesh resource comes first; the stored bytes are used only when it fails.
    if (!mesh.vertices && FAILED(LoadModuleResourceMesh(module, record.ResourceId(), mesh))) loadBytes(mesh);
    return mesh;
  }

  MeshEntry& mesh = unloadedModuleMeshes_[{record.ModuleName(), SignedNumber(record)}];
  if (!mesh.vertices) loadBytes(mesh);
  return mesh;
}
