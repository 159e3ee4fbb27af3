#pragma once
#include <d3dx9.h>
#include <guiddef.h>

#include <map>
#include <memory>
#include <vector>

#include "core/archive/records.h"
#include "core/links/file_link.h"
#include "core/links/image_file_link.h"
#include "core/registry/item.h"
#include "core/text/guid_text.h"
#include "player/document/image_frame.h"
#include "player/document/resource_key.h"
#include "player/document/scene_frame.h"
#include "player/render/com_ref.h"
#include "player/resources/mesh_loading.h"
#include "player/textures/loaded_image.h"
#include "player/textures/ping_pong_target.h"
#include "player/textures/texture_set.h"

class QXI_LosableObj;
class ResourceCache;

// A project's resources: the bytes of every image, mesh, effect and sound it stores, keyed
// by ResourceKey, and the device objects made from them on first use. Links that name a
// module (".dll") are resolved from that module's resources when the project holds no
// bytes for them; a module is only ever mapped as data.
//
// Scene objects reach the current thread's document through MakeCurrent. Constructing a
// document makes its own ResourceCache the current one; once the document is gone no
// cache is current, and every caller of the current cache then does nothing.
//
// Device loss: OnLostDevice frees every default-pool object the document knows of (effects
// let go of the render targets they read, texture copies and registered losable objects
// release theirs), OnResetDevice makes them again, only after such a loss: a slide's
// layout asks for it every time, and without a loss it re-creates nothing. Texture copies
// stay the same objects throughout, so holders keep their pointers.
class DS_DocResManager : public DS_IOF_Item {
 public:
  // The version Save writes; Load reads 1 to 4.
  static constexpr int kVersion = 4;

  DS_DocResManager();
  ~DS_DocResManager() override;
  DS_DocResManager(const DS_DocResManager&) = delete;
  DS_DocResManager& operator=(const DS_DocResManager&) = delete;

  // Makes `manager` the thread's current document when one is given; returns the current
  // one (null when none is). A destroyed manager is no longer current.
  static DS_DocResManager* MakeCurrent(DS_DocResManager* manager);

  // With an object, files it under `key`; with null, removes every object of that key.
  void RegisterLosable(const ResourceKey& key, QXI_LosableObj* object);

  // The frames of what the link names: a module's "DDS" resource (".dll"), or the file at
  // its path, read only when it is a regular file of at most 64 MB at a safe path (anything
  // else counts as missing); ".gif" links read nothing. Archives (":QXI:") give their
  // frames; other bytes one frame, named by the link's file name, that takes them over.
  // Missing resources leave `frames` as they were.
  bool GetLinkBytes(const DS_FileLink3& link, std::vector<ImageFrame>& frames);

  // The link's image as textures, one per frame, made on the first request with `filter`
  // (".gif" frames as DXT1). A link without frames gives a set without textures.
  TextureSet GetTextureSet(const DS_FileLink3& link, DWORD filter);

  // The loaded image of the link: a module image for ".dll" links and unnamed ones,
  // otherwise only what the project stored or was handed in (no file is read here).
  LoadedImage& GetImageTextures(const DS_FileLink3& link);
  std::vector<LoadedImage> GetImageTextureList(const std::vector<DS_ImageFileLink>& links);
  // The image of a module's "DDS" resource named by the link (id = resource number); the
  // picture the project files under the link's key when the module has none, as for meshes.
  LoadedImage& LoadModuleTextures(const DS_FileLink3& link);
  std::vector<LoadedImage> LoadModuleTextureList(const std::vector<DS_ImageFileLink>& links);

  // Files an image record that an object hands in and gives the link it is now found by.
  DS_ImageFileLink LoadImageLink(const StoredResource& record);
  // The same for the frames of one image: nothing is filed when the image already has
  // textures. An empty list gives an empty link.
  DS_ImageFileLink LoadImageLinkFrames(const std::vector<StoredResource>& records,
                                       const std::vector<float>& delays);
  // The image link of a file path, its image loaded; a delay above 0 becomes the delay of
  // an image with at most one frame.
  DS_ImageFileLink ResolveImageLink(const qxi_string& path, float delay);

  // Files the image in `bytes` under `guid`, replacing what was filed there; its texture is
  // made on the next request.
  void FileGuidImage(const GUID& guid, const void* bytes, uint32_t size);
  // The texture of an image the project stores under `guid` (one frame only), or null.
  ComRef<IDirect3DTexture9> GetStoredTexture(const GUID& guid);
  // A 512 x 512 render-target copy of the stored texture, made on the first request. The
  // document owns it; the pointer stays valid until the copy is released, at the latest
  // with the document.
  PingPongTarget* GetTextureCopy(const GUID& guid);
  // Frees the copy filed under `guid`, when there is one; its pointer is then invalid.
  void ReleaseTextureCopy(const GUID& guid);
  size_t TextureCopyCount() const { return textureCopies_.size(); }
  // The link's mesh from the project's bytes or the module the link names.
  MeshEntry GetMesh(const DS_FileLink3& link);
  // The link's effect, made through the effect factory: a module's RT_RCDATA resource wins
  // over the project's copy. A failure is remembered, so it is not tried every frame.
  ComRef<ID3DXEffect> GetEffect(const DS_FileLink3& link);

  // The key's list of stored records, inserted empty when missing.
  std::vector<StoredResource>& GetStoredResources(const ResourceKey& key);

  void OnLostDevice();
  void OnResetDevice();
  // Between OnLostDevice and the OnResetDevice that restores what it released.
  bool IsLost() const { return lost_; }

  SceneFrame& Frame() { return sceneFrame_; }

  void Load(DS_IOF_Archive& archive, int version);
  bool Save(DS_IOF_Archive& archive) override;
  // While objects save themselves: record a link's bytes (effects, sounds, other files) or
  // an image with its frames in the tables that Save writes.
  void StoreFileLink(const DS_FileLink3& link);
  void StoreImageLink(const DS_FileLink3& link);
  // Records the image filed under `guid` with its text and flag in the GUID table; nothing
  // when no image is filed there.
  void StoreGuidImage(const GUID& guid, const qxi_string& text, bool flag);

 private:
  using StoredList = std::vector<StoredResource>;

  // An image the project names by GUID, as stored.
  struct GuidImageRecord {
    GUID guid{};
    qxi_string text;
    bool flag = false;
    NamedByteBuffer image;
  };

  // The tables of the stored form, kept only between reading and filing (and before a save).
  struct PendingTables {
    ResourceMap<StoredList> imageResources;                // map 1
    ResourceMap<std::vector<float>> frameDelays;           // map 2
    ResourceMap<StoredList> fileResources;                 // map 3
    std::map<GUID, GuidImageRecord, GuidLess> guidImages;  // map 4
    ResourceMap<std::vector<ImageFrame>> framesToStore;    // map 5
  };

  void ReadTables(DS_IOF_Archive& archive, int version);
  // `takeFiles`: the file table may give up its bytes (the pending tables go afterwards).
  void FileTables(bool takeFiles);
  void LoadModuleImage(LoadedImage& image, const DS_FileLink3& link);
  void ReleaseDeviceObjects();

  std::multimap<ResourceKey, QXI_LosableObj*, std::less<>> losables_;
  ResourceMap<std::vector<ImageFrame>> imageFrames_;
  ResourceMap<TextureSet> textureSets_;
  std::unique_ptr<ResourceCache> cache_;
  PendingTables pending_;
  ResourceMap<LoadedImage> loadedImages_;
  std::map<GUID, std::unique_ptr<PingPongTarget>, GuidLess> textureCopies_;
  ResourceMap<ComRef<ID3DXEffect>> effects_;
  ResourceMap<MeshEntry> meshes_;
  ResourceMap<StoredList> storedResources_;
  std::map<GUID, ComRef<IDirect3DTexture9>, GuidLess> storedTextures_;
  SceneFrame sceneFrame_;
  bool lost_ = false;
};
