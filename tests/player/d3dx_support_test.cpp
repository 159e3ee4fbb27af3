// What this Wine's D3DX does of the functions the player relies on. A function that does
// not work here is a skipped test that says so.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/links/module_cache.h"
#include "core/links/module_resource.h"
#include "support/gfx/assetpak/assetpak_ids.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/test_quad.h"

namespace {

class D3dxSupportTest : public DeviceFixture {
 protected:
  // The stand-in module's box, loaded and cloned as the player does.
  ComRef<ID3DXMesh> LoadBox(ComRef<ID3DXBuffer>& adjacency) {
    // The mesh bytes are a resource of type "DDS" in assetpak.dll. EXPECT is used rather than
    // ASSERT because gtest's ASSERT macros need a function that returns void.
    ModuleResourceBytes bytes;
    EXPECT_TRUE(FindModuleResource(LoadResourceModule(L"assetpak.dll"), ASSETPAK_BOX_MESH, L"DDS", bytes));
    ComRef<ID3DXMesh> loaded, clone;
    // The mesh is loaded into system memory together with its adjacency, which later tests pass to
    // D3DXComputeNormals and OptimizeInplace.
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(bytes.data, bytes.size, D3DXMESH_SYSTEMMEM, device(),
                                        adjacency.Receive(), nullptr, nullptr, nullptr, loaded.Receive()),
              D3D_OK);
    // If loading failed, an empty clone is returned, and callers stop at ASSERT_TRUE(mesh).
    if (!loaded) return clone;
    // The clone uses vertex format 0x112, which the Vertex structs below read as a position, a
    // normal and one u, v pair.
    EXPECT_EQ(loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x112, device(), clone.Receive()), D3D_OK);
    return clone;
  }
};

TEST_F(D3dxSupportTest, LoadsClonesAndComputesNormalsOfATextMesh) {
  ComRef<ID3DXBuffer> adjacency;
  ComRef<ID3DXMesh> mesh = LoadBox(adjacency);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetFVF(), 0x112u);
  // A box has 8 corners and 12 triangles, two on each of its 6 sides.
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  // The adjacency from the load is passed so that normals are computed across the faces that share
  // each vertex.
  ASSERT_EQ(D3DXComputeNormals(mesh.Get(), static_cast<DWORD*>(adjacency->GetBufferPointer())), D3D_OK);

  // Vertex 0 is the box's corner (0, 1, 2): its normal points away from the centre.
  struct Vertex {
    // This matches the 32-byte vertex of format 0x112: three floats of position, three of normal
    // and two texture floats.
    D3DXVECTOR3 position, normal;
    float u, v;
  };
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  // The corner is copied out before the buffer is unlocked, so a failed expectation below never
  // leaves the buffer locked.
  const Vertex corner = static_cast<const Vertex*>(data)[0];
  mesh->UnlockVertexBuffer();
  // The normal must have unit length within 1e-5, with all three components negative.
  EXPECT_NEAR(D3DXVec3Length(&corner.normal), 1.0f, 1e-5f);
  EXPECT_LT(corner.normal.x, 0.0f);
  EXPECT_LT(corner.normal.y, 0.0f);
  EXPECT_LT(corner.normal.z, 0.0f);
}

TEST_F(D3dxSupportTest, OptimizeInplaceCompactsAndSortsAttributes) {
  ComRef<ID3DXBuffer> adjacency;
  ComRef<ID3DXMesh> mesh = LoadBox(adjacency);
  ASSERT_TRUE(mesh);
  auto* faces = static_cast<DWORD*>(adjacency->GetBufferPointer());
  EXPECT_EQ(
      mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, faces, nullptr, nullptr, nullptr),
      D3D_OK);
  // Compacting and sorting by attribute keep all 12 faces, since the box has none to remove.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
}

TEST_F(D3dxSupportTest, OptimizeInplaceForTheVertexCache) {
  ComRef<ID3DXBuffer> adjacency;
  ComRef<ID3DXMesh> mesh = LoadBox(adjacency);
  ASSERT_TRUE(mesh);
  const HRESULT hr =
      mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                            static_cast<DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr, nullptr);
  // The D3DX in use may return E_NOTIMPL for the vertex-cache flag, and then the test is skipped
  // rather than failed.
  if (hr == E_NOTIMPL)
    GTEST_SKIP() << "this Wine's OptimizeInplace refuses D3DXMESHOPT_VERTEXCACHE (E_NOTIMPL) and "
                    "leaves the mesh as it was; the player then draws its meshes unoptimised";
  EXPECT_EQ(hr, D3D_OK);
}

TEST_F(D3dxSupportTest, LoadSurfaceFromSurfaceFillsADefaultPoolRenderTarget) {
  ComRef<IDirect3DTexture9> source, target;
  ASSERT_EQ(D3DXCreateTexture(device(), 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, source.Receive()),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Rows are addressed through Pitch, since a locked row may be wider than its texels.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0x80336699;
  source->UnlockRect(0);
  // The target is an 8 × 4 render target in the default pool, so the copy must stretch the 2 × 2
  // source over 32 texels.
  ASSERT_EQ(device()->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    target.Receive(), nullptr),
            D3D_OK);
  ComRef<IDirect3DSurface9> from, to;
  source->GetSurfaceLevel(0, from.Receive());
  target->GetSurfaceLevel(0, to.Receive());
  // With one colour everywhere in the source, the triangle filter must give that same colour in
  // every texel, whatever weights it uses.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE, 0),
            D3D_OK);
  const Pixels pixels = ReadTexture(device(), target.Get());
  ASSERT_EQ(pixels.values.size(), 32u);
  for (uint32_t value : pixels.values) EXPECT_EQ(value, 0x80336699u);
}

TEST_F(D3dxSupportTest, BumpAndAlphaTextureFormats) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    UINT bytesPerTexel;
  };
  // Texel sizes are two bytes for V8U8, four for V16U16 and one for A8.
  const Case cases[] = {{"V8U8", D3DFMT_V8U8, 2}, {"V16U16", D3DFMT_V16U16, 4}, {"A8", D3DFMT_A8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(D3DXCreateTexture(device(), 4, 4, 1, 0, c.format, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);  // not swapped for a format the device prefers

    // What is written is read back unchanged.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* bytes = static_cast<uint8_t*>(locked.pBits);
    // The first texel gets 0x11, 0x22 and so on, one per byte, so a swapped or converted format
    // shows up on reading back.
    for (UINT i = 0; i < c.bytesPerTexel; ++i) bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    bytes = static_cast<uint8_t*>(locked.pBits);
    for (UINT i = 0; i < c.bytesPerTexel; ++i) EXPECT_EQ(bytes[i], 0x11 * (i + 1));
    texture->UnlockRect(0);
  }
}

TEST_F(D3dxSupportTest, A8TexturesGiveTheirAlphaWhenDrawn) {
  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTexture(device(), 4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) static_cast<uint8_t*>(locked.pBits)[y * locked.Pitch + x] = 0x80;
  texture->UnlockRect(0);

  // White at the texture's alpha over black.
  IDirect3DDevice9* d = device();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTexture(0, texture.Get());
  // Colour comes from the white diffuse and alpha from the texture.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Blending white at alpha 0x80 over black gives about 255 × 128 / 255 = 128 in each channel.
  DrawTestQuad(d, 0xFFFFFFFF);
  d->EndScene();
  d->SetTexture(0, nullptr);

  const Pixels pixels = BackBuffer();
  ASSERT_FALSE(pixels.values.empty());
  // Blue, green and red of pixel (20, 10) are checked separately, each within 1 of 0x80.
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>(pixels.At(20, 10) >> shift & 0xFF), 0x80, 1);
}

TEST_F(D3dxSupportTest, CreatedMeshesLockTheirBuffersAndDrawOneSubset) {
  // Two triangles over the left and the right half of the back buffer, in subsets 0 and 1.
  ComRef<ID3DXMesh> mesh;
  // The mesh has two faces and six vertices in the managed pool. Without the 32-bit flag its
  // indices are 16-bit, as the index loop below writes them.
  ASSERT_EQ(D3DXCreateMeshFVF(2, 6, D3DXMESH_MANAGED, 0x112, device(), mesh.Receive()), D3D_OK);
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  const float w = kWidth, h = kHeight, mid = kWidth / 2.0f;
  // Positions are in pixels: the projection maps x from 0 to w and y from 0 at the top to h at the
  // bottom, and z = 0.5 lies within 0 to 1.
  const Vertex vertices[6] = {{0, 0, 0.5f, 0, 0, -1, 0, 0}, {mid, 0, 0.5f, 0, 0, -1, 0, 0},
                              {0, h, 0.5f, 0, 0, -1, 0, 0}, {mid, 0, 0.5f, 0, 0, -1, 0, 0},
                              {w, 0, 0.5f, 0, 0, -1, 0, 0}, {mid, h, 0.5f, 0, 0, -1, 0, 0}};
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
  std::copy(vertices, vertices + 6, static_cast<Vertex*>(data));
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
  // Indices run 0 to 5 in order, so face 0 uses vertices 0–2 and face 1 uses vertices 3–5.
  for (uint16_t i = 0; i < 6; ++i) static_cast<uint16_t*>(data)[i] = i;
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
  // Face 0 goes to subset 0 and face 1 to subset 1.
  attributes[0] = 0;
  attributes[1] = 1;
  mesh->UnlockAttributeBuffer();

  IDirect3DDevice9* d = device();
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixOrthoOffCenterLH(&projection, 0, w, h, 0, 0, 1);
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTransform(D3DTS_VIEW, &identity);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Culling is off so that triangles of either winding are drawn.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Colour comes from the texture factor, set to white, so no texture or lighting is needed.
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
  d->EndScene();

  const Pixels pixels = BackBuffer();
  ASSERT_FALSE(pixels.values.empty());
  // Pixel (kWidth / 2 + 4, 4) lies inside the right triangle near its top, and (4, 4) lies inside
  // the left one.
  EXPECT_EQ(pixels.RgbAt(kWidth / 2 + 4, 4), 0xFFFFFFu) << "subset 1 drawn";
  EXPECT_EQ(pixels.RgbAt(4, 4), 0x000000u) << "subset 0 not drawn";
}

}  // namespace
