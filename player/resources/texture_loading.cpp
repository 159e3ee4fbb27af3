/*
 * Every texture path ends in CreateImageTexture, which checks the image header, creates a managed
 * texture on the current device, and lets TakeMade put it into the caller's reference. The
 * wrappers differ only in where the bytes come from and in the level count and filters they
 * choose. A source that yields no bytes goes to NothingToLoad, so an existing texture counts as
 * success.
 */
#include "player/resources/texture_loading.h"

#include <utility>
#include <vector>

#include "core/links/local_file.h"
#include "core/links/module_resource.h"
#include "core/text/file_names.h"
#include "player/render/device.h"
#include "player/resources/image_check.h"

namespace {

// S_OK whenever the caller's texture is already set, so a cached texture survives a source that is
// missing.
HRESULT NothingToLoad(const ComRef<IDirect3DTexture9>& texture) { return texture ? S_OK : E_FAIL; }

// Puts a newly made texture in place of what `texture` held.
HRESULT TakeMade(HRESULT created, ComRef<IDirect3DTexture9>& made, ComRef<IDirect3DTexture9>& texture) {
  if (FAILED(created)) return created;
  // A successful call that produced no texture is still reported as E_FAIL.
  if (!made) return E_FAIL;
  // The old texture is replaced only here, so every failure keeps what the caller had.
  texture = std::move(made);
  return S_OK;
}

HRESULT CreateFromMemory(const void* bytes, uint32_t size, UINT levels, DWORD filter, DWORD mipFilter,
                         ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info) {
  return CreateImageTexture(bytes, size, levels, D3DFMT_UNKNOWN, filter, mipFilter, texture, info);
}

HRESULT LoadResourceTexture(HMODULE module, uint32_t number, UINT levels, DWORD filter, DWORD mipFilter,
                            ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info) {
  ModuleResourceBytes bytes;
  // The resource is looked up under the type "DDS"; if it is not found, no creation is attempted.
  if (!FindModuleResource(module, number, L"DDS", bytes)) return NothingToLoad(texture);
  return CreateFromMemory(bytes.data, bytes.size, levels, filter, mipFilter, texture, info);
}

}  // namespace

HRESULT CreateImageTexture(const void* bytes, uint32_t size, UINT levels, D3DFORMAT format, DWORD filter,
                           DWORD mipFilter, ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info) {
  if (!IsReadableImage(bytes, size)) return D3DXERR_INVALIDDATA;
  ComRef<IDirect3DTexture9> made;
  // Width and height of D3DX_DEFAULT keep the image's own size; usage, colour key and palette are
  // all left out.
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(CurrentDevice(), bytes, size, D3DX_DEFAULT,
                                                         D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED,
                                                         filter, mipFilter, 0, info, nullptr, made.Receive());
  return TakeMade(hr, made, texture);
}

HRESULT LoadOwnResourceTexture(uint32_t number, ComRef<IDirect3DTexture9>& texture, bool fullMipChain) {
  // The full chain uses D3DX_DEFAULT for both the level count and the mip filter; otherwise one
  // level with no filtering at all.
  return LoadResourceTexture(nullptr, number, fullMipChain ? D3DX_DEFAULT : 1, D3DX_FILTER_NONE,
                             fullMipChain ? D3DX_DEFAULT : D3DX_FILTER_NONE, texture, nullptr);
}

HRESULT LoadModuleResourceTexture(HMODULE module, uint32_t number, ComRef<IDirect3DTexture9>& texture,
                                  D3DXIMAGE_INFO* info) {
  // A null module handle is treated as a missing source and not passed on.
  if (!module) return NothingToLoad(texture);
  return LoadResourceTexture(module, number, 1, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, texture, info);
}

HRESULT LoadMemoryTexture(const void* bytes, uint32_t size, ComRef<IDirect3DTexture9>& texture,
                          D3DXIMAGE_INFO* info) {
  // Null or zero-length bytes count as nothing to load, not as a failed creation.
  if (!bytes || size == 0) return NothingToLoad(texture);
  return CreateFromMemory(bytes, size, 1, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, texture, info);
}

HRESULT LoadFileTexture(const wchar_t* path, ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info) {
  // The path check runs before any read, so a refused path never touches the disk.
  if (!IsSafeProjectPath(path)) return E_ACCESSDENIED;
  // Read here, so that the file's header is checked as stored bytes are.
  std::vector<uint8_t> bytes;
  // The read is bounded by kMaxLinkedFileBytes; a read that fails or exceeds the bound is reported
  // as invalid data.
  if (!ReadLocalFile(path, kMaxLinkedFileBytes, bytes)) return D3DXERR_INVALIDDATA;
  return CreateFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, D3DX_FILTER_TRIANGLE,
                          D3DX_FILTER_NONE, texture, info);
}
