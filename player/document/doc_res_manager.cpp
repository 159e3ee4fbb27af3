/*
 * Holds one document's resources and the device objects made from them, in caches keyed by a
 * link's resource key or by a texture GUID and filled on request. The current document sits in a
 * slot that MakeCurrent sets and reads and the destructor clears when it points here. Losable
 * objects register by key and are told of device loss and reset; OnLostDevice releases device
 * objects and OnResetDevice restores them only after a loss. ReleaseDeviceObjects empties the
 * device-object caches while stored records and image frames stay.
 */
#include "player/document/doc_res_manager.h"

#include <windows.h>

#include "core/links/local_file.h"
#include "core/links/module_cache.h"
#include "core/links/module_resource.h"
#include "core/registry/thread_slots.h"
#include "player/document/image_archive.h"
#include "player/render/device.h"
#include "player/render/effect_device_loss.h"
#include "player/render/effect_factory.h"
#include "player/render/losable_obj.h"
#include "player/resources/resource_cache.h"
#include "player/resources/texture_loading.h"

namespace {

// Side of a texture copy when first made.
constexpr UINT kCopySize = 512;

// The size that stands for an image that gives none, so that no aspect or scale divides by 0.
constexpr uint32_t kMissingWidth = 800;
constexpr uint32_t kMissingHeight = 600;

ResourceKey KeyOf(const DS_FileLink3& link) { return ResourceKey(link.Value()); }

// A record naming resource `link id` of the module the link names, without bytes.
StoredResource ModuleRecord(const DS_FileLink3& link) {
  return StoredResource(static_cast<uint32_t>(link.Value().id), link.Value().name);
}

// The frames of one resource's bytes: an image archive's, or one frame that takes the
// bytes over.
void FramesFromBytes(std::vector<uint8_t> bytes, const qxi_string& name, std::vector<ImageFrame>& frames) {
  if (!ReadImageArchive(bytes.data(), static_cast<uint32_t>(bytes.size()), frames))
    frames.assign(1, MakeImageFrame(std::move(bytes), 0.0f, name));
}

}  // namespace

// ---- Life and the current document ------------------------------------------------------

DS_DocResManager::DS_DocResManager() : cache_(std::make_unique<ResourceCache>()) {}

DS_DocResManager::~DS_DocResManager() {
  ReleaseDeviceObjects();
  // Registered objects lose their back pointer first, so none refers to this manager after it
  // goes.
  for (auto& entry : losables_) entry.second->document_ = nullptr;
  losables_.clear();
  if (CurrentDocResourcesSlot().Get() == this) CurrentDocResourcesSlot().Set(nullptr);
}

DS_DocResManager* DS_DocResManager::MakeCurrent(DS_DocResManager* manager) {
  // Null leaves the slot as it is, so MakeCurrent(nullptr) is how the current document is read.
  if (manager) CurrentDocResourcesSlot().Set(manager);
  return CurrentDocResourcesSlot().Get();
}

const SceneFrame& GetCurrentSceneFrame() {
  static const SceneFrame kDefault;
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  return document ? document->Frame() : kDefault;
}

void DS_DocResManager::RegisterLosable(const ResourceKey& key, QXI_LosableObj* object) {
  if (object) {
    losables_.emplace(key, object);
    object->document_ = this;
    return;
  }
  // A null object unregisters every object under `key`, clearing each one's back pointer before
  // removing it.
  const auto range = losables_.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) it->second->document_ = nullptr;
  losables_.erase(range.first, range.second);
}

// ---- Images -----------------------------------------------------------------------------

bool DS_DocResManager::GetLinkBytes(const DS_FileLink3& link, std::vector<ImageFrame>& frames) {
  const qxi_string extension = link.GetExtension();
  // Module links take the DDS resource with the link's id; a missing module or resource leaves
  // `frames` empty.
  if (extension == L".dll") {
    ModuleResourceBytes resource;
    const HMODULE module = LoadResourceModule(link.GetPath());
    if (module && FindModuleResource(module, static_cast<uint32_t>(link.Value().id), L"DDS", resource)) {
      const auto* data = static_cast<const uint8_t*>(resource.data);
      FramesFromBytes(std::vector<uint8_t>(data, data + resource.size), link.GetFileName(), frames);
    }
    // Every path answers true whether or not frames were found; callers judge by `frames`.
    return true;
  }
  if (extension == L".gif") return true;
  std::vector<uint8_t> bytes;
  // A failed local read leaves `frames` empty.
  if (ReadLocalFile(link.GetPath(), kMaxLinkedFileBytes, bytes))
    FramesFromBytes(std::move(bytes), link.GetFileName(), frames);
  return true;
}

TextureSet DS_DocResManager::GetTextureSet(const DS_FileLink3& link, DWORD filter) {
  const auto cached = textureSets_.find(link.Value());
  // A cached set is served only when it holds textures, so a set that failed is built again on the
  // next call.
  if (cached != textureSets_.end() && !cached->second.textures.empty()) return cached->second;
  const ResourceKey key = KeyOf(link);

  // The frames are kept across calls and read from the link only while empty.
  std::vector<ImageFrame>& frames = imageFrames_[key];
  if (frames.empty()) GetLinkBytes(link, frames);

  TextureSet set;
  // GIF images are made as DXT1 textures; other links keep the format their bytes give.
  const D3DFORMAT format = link.GetExtension() == L".gif" ? D3DFMT_DXT1 : D3DFMT_UNKNOWN;
  D3DXIMAGE_INFO info{};
  for (const ImageFrame& frame : frames) {
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO frameInfo{};
    const HRESULT hr = CreateImageTexture(frame.Data(), frame.byteCount, 1, format, filter, D3DX_FILTER_NONE,
                                          texture, &frameInfo);
    // Without a first texture the image has none: callers draw without it.
    if (set.textures.empty() && FAILED(hr)) break;
    // After the first frame, a failed frame still adds its null texture and its delay, so textures
    // and delays keep one entry per frame; the size comes from the last frame that succeeded.
    if (SUCCEEDED(hr)) info = frameInfo;
    set.textures.push_back(texture);
    set.delays.push_back(frame.delay);
  }
  if (!set.textures.empty()) {
    const bool sized = info.Width != 0 && info.Height != 0;
    set.imageWidth = static_cast<int32_t>(sized ? info.Width : kMissingWidth);
    set.imageHeight = static_cast<int32_t>(sized ? info.Height : kMissingHeight);
    set.UpdateScales();
    // The image was stretched to the texture.
    if (filter != D3DX_FILTER_NONE) set.uScale = set.vScale = 1.0f;
  }
  return textureSets_[key] = set;
}

LoadedImage& DS_DocResManager::GetImageTextures(const DS_FileLink3& link) {
  const auto found = loadedImages_.find(link.Value());
  // A found image is served only with textures; otherwise the entry under the key is reused and
  // refilled.
  if (found != loadedImages_.end() && !found->second.textures.empty()) return found->second;
  const ResourceKey key = KeyOf(link);
  LoadedImage& image = loadedImages_[key];
  // Module links and links without a path load through LoadModuleImage; other links only get an
  // empty stored list made, so the image keeps whatever textures it has.
  if (link.GetExtension() == L".dll" || link.GetPath().empty())
    LoadModuleImage(image, link);
  else
    GetStoredResources(key);  // the image comes only from what the project stores
  return image;
}

std::vector<LoadedImage> DS_DocResManager::GetImageTextureList(const std::vector<DS_ImageFileLink>& links) {
  std::vector<LoadedImage> images;
  for (const DS_ImageFileLink& link : links) images.push_back(GetImageTextures(link));
  return images;
}

LoadedImage& DS_DocResManager::LoadModuleTextures(const DS_FileLink3& link) {
  const auto found = loadedImages_.find(link.Value());
  if (found != loadedImages_.end() && !found->second.textures.empty()) return found->second;
  LoadedImage& image = loadedImages_[KeyOf(link)];
  LoadModuleImage(image, link);
  return image;
}

std::vector<LoadedImage> DS_DocResManager::LoadModuleTextureList(const std::vector<DS_ImageFileLink>& links) {
  std::vector<LoadedImage> images;
  for (const DS_ImageFileLink& link : links) images.push_back(LoadModuleTextures(link));
  return images;
}

void DS_DocResManager::LoadModuleImage(LoadedImage& image, const DS_FileLink3& link) {
  // A picture the project files under the module's key stands in for a module it lacks.
  StoredList& list = GetStoredResources(KeyOf(link));
  // An empty list gets a bytes-less module record, so the cache loads from the module; otherwise
  // the last stored record is used.
  if (list.empty()) list.push_back(ModuleRecord(link));
  if (ResourceCache* cache = CurrentResourceCache()) image.Replace(cache->GetTexture(list.back()));
}

DS_ImageFileLink DS_DocResManager::LoadImageLink(const StoredResource& record) {
  const DS_FileLink3 link(record);
  const ResourceKey key = KeyOf(link);
  StoredList& list = GetStoredResources(key);
  // The record is filed only when the key has none, but the image is replaced from this record
  // either way.
  if (list.empty()) list.push_back(record);
  if (ResourceCache* cache = CurrentResourceCache()) loadedImages_[key].Replace(cache->GetTexture(record));
  return DS_ImageFileLink(link.Value());
}

DS_ImageFileLink DS_DocResManager::LoadImageLinkFrames(const std::vector<StoredResource>& records,
                                                       const std::vector<float>& delays) {
  if (records.empty()) return DS_ImageFileLink();
  const DS_FileLink3 link(records.front());
  const ResourceKey key = KeyOf(link);
  LoadedImage& image = loadedImages_[key];
  ResourceCache* cache = CurrentResourceCache();
  // Textures are built only for an image that has none; a later call with the same first record
  // keeps the earlier frames and delays.
  if (image.textures.empty() && cache) {
    StoredList& list = GetStoredResources(key);
    for (const StoredResource& record : records) {
      const ImageRef entry = cache->GetTexture(record);
      image.textures.push_back(entry.texture);
      image.TakeSize(entry);
      list.push_back(record);
    }
    image.delays = delays;
  }
  return DS_ImageFileLink(link.Value());
}

DS_ImageFileLink DS_DocResManager::ResolveImageLink(const qxi_string& path, float delay) {
  DS_ImageFileLink link(path);
  LoadedImage& image = GetImageTextures(link);
  // A positive delay sets the delay of a single-frame image, adding one when there is none; images
  // with several delays keep theirs.
  if (delay > 0.0f) {
    if (image.delays.empty()) image.delays.push_back(delay);
    if (image.delays.size() == 1) image.delays.front() = delay;
  }
  return link;
}

ComRef<IDirect3DTexture9> DS_DocResManager::GetStoredTexture(const GUID& guid) {
  const auto stored = storedTextures_.find(guid);
  if (stored != storedTextures_.end() && stored->second) return stored->second;
  // Otherwise the texture is built from the frames filed under the GUID's string with resource
  // number 0, and only when there is exactly one frame.
  const auto frames = imageFrames_.find(ResourceKey(GuidToString(guid), 0));
  if (frames == imageFrames_.end() || frames->second.size() != 1) return nullptr;
  const ImageFrame& frame = frames->second.front();
  ComRef<IDirect3DTexture9> texture;
  if (FAILED(CreateImageTexture(frame.Data(), frame.byteCount, 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE,
                                D3DX_FILTER_NONE, texture, nullptr)))
    return nullptr;
  // Only a texture that was made is cached; a failure is tried again on the next call.
  return storedTextures_[guid] = texture;
}

PingPongTarget* DS_DocResManager::GetTextureCopy(const GUID& guid) {
  std::unique_ptr<PingPongTarget>& copy = textureCopies_[guid];
  // A copy is made once per GUID and kept until ReleaseTextureCopy or ReleaseDeviceObjects.
  if (!copy) {
    copy = std::make_unique<PingPongTarget>();
    copy->CreateFrom(GetStoredTexture(guid).Get(), kCopySize, kCopySize);
  }
  return copy.get();
}

void DS_DocResManager::ReleaseTextureCopy(const GUID& guid) { textureCopies_.erase(guid); }

// ---- Meshes and effects -----------------------------------------------------------------

std::vector<StoredResource>& DS_DocResManager::GetStoredResources(const ResourceKey& key) {
  // operator[] makes an empty list for an unknown key, and the returned reference stays valid
  // while the entry stays in the map.
  return storedResources_[key];
}

MeshEntry DS_DocResManager::GetMesh(const DS_FileLink3& link) {
  const auto cached = meshes_.find(link.Value());
  // A cached mesh is served only when it has vertices; without a resource cache an empty MeshEntry
  // comes back and nothing is filed.
  if (cached != meshes_.end() && cached->second.vertices) return cached->second;
  ResourceCache* cache = CurrentResourceCache();
  if (!cache) return MeshEntry();
  const ResourceKey key = KeyOf(link);
  StoredList& list = GetStoredResources(key);
  if (list.empty()) list.push_back(ModuleRecord(link));
  return meshes_[key] = cache->GetMesh(list.back());
}

ComRef<ID3DXEffect> DS_DocResManager::GetEffect(const DS_FileLink3& link) {
  const auto cached = effects_.find(link.Value());
  if (cached != effects_.end()) return cached->second;
  const ResourceKey key = KeyOf(link);

  StoredList& list = GetStoredResources(key);
  if (list.empty()) list.push_back(ModuleRecord(link));
  StoredResource& record = list.back();
  ModuleResourceBytes resource;
  const HMODULE module = LoadResourceModule(link.GetPath());
  // When the module and its resource of type 10 are found, their bytes replace the last record's;
  // otherwise the record keeps the bytes it holds.
  if (module &&
      FindModuleResource(module, static_cast<uint32_t>(link.Value().id), MAKEINTRESOURCEW(10), resource))
    record.SetBytes(resource.data, resource.size);

  ComRef<ID3DXEffect> effect;
  CreateEffectFromBytes(record.Bytes(), record.Size(), effect.Receive());
  // Without a device nothing could be made yet; a real failure is kept, so that a missing
  // effect is not compiled again every frame.
  if (effect || CurrentDevice()) effects_[key] = effect;
  return effect;
}

// ---- Device loss ------------------------------------------------------------------------

void DS_DocResManager::OnLostDevice() {
  lost_ = true;
  // Losable objects release first, then effects are readied for reset and texture copies release.
  for (auto& entry : losables_) entry.second->ReleaseDeviceObjects();
  for (auto& entry : effects_) ReleaseEffectForReset(entry.second.Get());
  for (auto& entry : textureCopies_) entry.second->Release();
}

void DS_DocResManager::OnResetDevice() {
  if (!lost_) return;  // nothing was released: a slide's layout re-creates nothing
  lost_ = false;
  for (auto& entry : losables_) entry.second->RestoreDeviceObjects();
  for (auto& entry : effects_)
    if (entry.second) entry.second->OnResetDevice();
  for (auto& entry : textureCopies_) {
    PingPongTarget& copy = *entry.second;
    // A copy reporting no size is remade at 512 by 512; others are made again at their own size
    // from the stored texture.
    const UINT width = copy.Width() ? copy.Width() : kCopySize;
    const UINT height = copy.Height() ? copy.Height() : kCopySize;
    copy.CreateFrom(GetStoredTexture(entry.first).Get(), width, height);
  }
}

void DS_DocResManager::ReleaseDeviceObjects() {
  // Stored records and image frames stay, so these caches refill from them on later requests.
  effects_.clear();
  textureCopies_.clear();
  storedTextures_.clear();
  textureSets_.clear();
  loadedImages_.clear();
  meshes_.clear();
}
