/*
 * Loads a mesh in the X format from memory, from a project file or from a module resource, and
 * turns it into a MeshEntry for drawing on the current device. Each loader hands the loaded mesh
 * and its adjacency to Prepare. Prepare clones the mesh to MeshEntry's vertex format, computes
 * normals and optimises the face order where it can. It then copies the index and vertex data into
 * managed, write-only device buffers and computes a bounding sphere. The caller's entry is written
 * only when every step succeeds.
 */
#include "player/resources/mesh_loading.h"

#include <cstring>

#include "core/links/module_resource.h"
#include "core/text/file_names.h"
#include "player/render/device.h"

namespace {

constexpr DWORD kOptimiseFlags = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE;

// Copies `size` bytes of one vertex or index buffer into another.
template <class Buffer>
HRESULT CopyBuffer(Buffer* source, Buffer* target, UINT size) {
  void* from = nullptr;
  void* to = nullptr;
  // Offsets and sizes of 0 lock the whole buffer. The source is unlocked whether or not the target
  // could be locked, and the result is the target's lock result.
  HRESULT hr = source->Lock(0, 0, &from, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  hr = target->Lock(0, 0, &to, 0);
  if (SUCCEEDED(hr)) {
    std::memcpy(to, from, size);
    target->Unlock();
  }
  source->Unlock();
  return hr;
}

HRESULT CopyIndices(ID3DXMesh* mesh, IDirect3DDevice9* device, MeshEntry& entry) {
  ComRef<IDirect3DIndexBuffer9> source;
  D3DINDEXBUFFER_DESC desc{};
  HRESULT hr = mesh->GetIndexBuffer(source.Receive());
  if (SUCCEEDED(hr)) hr = source->GetDesc(&desc);
  if (SUCCEEDED(hr))
    hr = device->CreateIndexBuffer(desc.Size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                   entry.indices.Receive(), nullptr);
  return SUCCEEDED(hr) ? CopyBuffer(source.Get(), entry.indices.Get(), desc.Size) : hr;
}

HRESULT CopyVertices(ID3DXMesh* mesh, IDirect3DDevice9* device, MeshEntry& entry) {
  ComRef<IDirect3DVertexBuffer9> source;
  D3DVERTEXBUFFER_DESC desc{};
  HRESULT hr = mesh->GetVertexBuffer(source.Receive());
  if (SUCCEEDED(hr)) hr = source->GetDesc(&desc);
  if (SUCCEEDED(hr))
    hr = device->CreateVertexBuffer(desc.Size, D3DUSAGE_WRITEONLY, MeshEntry::kVertexFormat, D3DPOOL_MANAGED,
                                    entry.vertices.Receive(), nullptr);
  return SUCCEEDED(hr) ? CopyBuffer(source.Get(), entry.vertices.Get(), desc.Size) : hr;
}

HRESULT ComputeBoundingSphere(ID3DXMesh* mesh, MeshEntry& entry) {
  void* vertices = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  if (FAILED(hr)) return hr;
  hr =
      D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(),
                                D3DXGetFVFVertexSize(MeshEntry::kVertexFormat), &entry.centre, &entry.radius);
  mesh->UnlockVertexBuffer();
  return hr;
}

// Turns a freshly loaded mesh into the entry; `adjacency` belongs to `loaded`.
HRESULT Prepare(ID3DXMesh* loaded, ID3DXBuffer* adjacency, MeshEntry& entry) {
  IDirect3DDevice9* device = CurrentDevice();
  ComRef<ID3DXMesh> mesh;
  // The clone stays in system memory because its buffers are locked and read below. Only the
  // copies made from it are created on the device.
  HRESULT hr = loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, MeshEntry::kVertexFormat, device, mesh.Receive());
  if (FAILED(hr)) return hr;
  // Without adjacency, null is passed on to the normal and optimisation calls.
  auto* faces = adjacency ? static_cast<DWORD*>(adjacency->GetBufferPointer()) : nullptr;
  hr = D3DXComputeNormals(mesh.Get(), faces);
  if (FAILED(hr)) return hr;
  // Only the drawing speed depends on the optimisation, so a mesh that cannot be optimised
  // is used as it is. Some D3DX builds refuse the vertex-cache flag; compaction and the
  // attribute sort still help there.
  if (FAILED(mesh->OptimizeInplace(kOptimiseFlags, faces, nullptr, nullptr, nullptr)))
    mesh->OptimizeInplace(kOptimiseFlags & ~D3DXMESHOPT_VERTEXCACHE, faces, nullptr, nullptr, nullptr);

  // Building into a local entry means a failure in any copy or in the sphere step leaves the
  // caller's entry as it was.
  MeshEntry made;
  made.vertexCount = mesh->GetNumVertices();
  made.faceCount = mesh->GetNumFaces();
  hr = CopyIndices(mesh.Get(), device, made);
  if (SUCCEEDED(hr)) hr = CopyVertices(mesh.Get(), device, made);
  if (SUCCEEDED(hr)) hr = ComputeBoundingSphere(mesh.Get(), made);
  if (SUCCEEDED(hr)) entry = made;
  return hr;
}

}  // namespace

HRESULT LoadMeshFromMemory(const void* bytes, uint32_t size, MeshEntry& mesh) {
  if (!bytes || size == 0) return E_FAIL;
  ComRef<ID3DXMesh> loaded;
  ComRef<ID3DXBuffer> adjacency;
  const HRESULT hr =
      D3DXLoadMeshFromXInMemory(bytes, size, D3DXMESH_SYSTEMMEM, CurrentDevice(), adjacency.Receive(),
                                nullptr, nullptr, nullptr, loaded.Receive());
  if (FAILED(hr)) return hr;
  return Prepare(loaded.Get(), adjacency.Get(), mesh);
}

HRESULT LoadMeshFromFile(const wchar_t* path, MeshEntry& mesh) {
  // A path that fails the project path check is refused with access denied before any loading is
  // attempted.
  if (!IsSafeProjectPath(path)) return E_ACCESSDENIED;
  ComRef<ID3DXMesh> loaded;
  ComRef<ID3DXBuffer> adjacency;
  const HRESULT hr = D3DXLoadMeshFromXW(path, D3DXMESH_SYSTEMMEM, CurrentDevice(), adjacency.Receive(),
                                        nullptr, nullptr, nullptr, loaded.Receive());
  if (FAILED(hr)) return hr;
  return Prepare(loaded.Get(), adjacency.Get(), mesh);
}

HRESULT LoadModuleResourceMesh(HMODULE module, uint32_t number, MeshEntry& mesh) {
  ModuleResourceBytes bytes;
  // A null module, or a module without that numbered resource under this type, gives E_FAIL.
  if (!module || !FindModuleResource(module, number, L"DDS", bytes)) return E_FAIL;
  return LoadMeshFromMemory(bytes.data, bytes.size, mesh);
}
