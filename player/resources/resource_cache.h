#pragma once
#include <d3d9.h>

#include <map>

#include "core/archive/records.h"
#include "core/text/qxi_string.h"
#include "player/render/com_ref.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/resource_keys.h"
#include "player/textures/image_ref.h"

// Textures and meshes made from module resources, files or stored bytes, each made once.
// Whatever it hands out comes with a reference of the caller's own.
//
// The most recently constructed cache is the process's current one (the player makes one
// at start-up, every document its own); destroying it leaves none current.
class ResourceCache {
 public:
  ResourceCache();
  ~ResourceCache();
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // The program's own "DDS" resource 2, with its full mip chain.
  ComRef<IDirect3DTexture9> GetBuiltInTexture();

  // The texture of an image file, made on the first request. A file that gives no texture
  // is remembered as such.
  ImageRef GetFileTexture(const qxi_string& path);

  // A texture from image bytes, not kept: aspect 1.0 and no texture when the bytes are no
  // image.
  ImageRef MakeMemoryTexture(const void* bytes, uint32_t size);

  // The texture of a stored record: a named record is a file (without bytes) or stored
  // bytes; an unnamed one is resource `ResourceId` of its module, or, failing that, its
  // bytes. A record whose module does not load counts as an 800 x 600 image until its
  // bytes say otherwise. Entries still without texture are tried again on each request.
  ImageRef GetTexture(const StoredResource& record);

  // The mesh of a stored record, by the same rules; a named record without bytes is an X
  // file. The same record gives the same mesh on later requests.
  MeshEntry GetMesh(const StoredResource& record);

 private:
  std::map<uint32_t, ComRef<IDirect3DTexture9>> builtInTextures_;
  std::map<qxi_string, ImageRef> fileTextures_;
  std::map<ModuleResourceKey, ImageRef> moduleTextures_;
  std::map<ModuleNameKey, ImageRef> unloadedModuleTextures_;
  std::map<ModuleResourceKey, MeshEntry> moduleMeshes_;
  // Meshes of named records (by name) and of records whose module does not load (by module
  // name), each with the record's resource number. Apart, as on the texture side, so that a
  // file and a module of the same name never share a mesh.
  std::map<ModuleNameKey, MeshEntry> namedMeshes_;
  std::map<ModuleNameKey, MeshEntry> unloadedModuleMeshes_;
};

// The current cache, or null.
ResourceCache* CurrentResourceCache();
