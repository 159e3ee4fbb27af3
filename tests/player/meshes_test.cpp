/*
 * Checks the player's mesh code at two levels. The first level is the free functions that write
 * alpha bytes, corner colours, quad and grid index patterns and grid vertices into plain arrays.
 * The second is the meshes on the DeviceFixture device: DS_IndexedMesh, MeshBufferTex2, ScreenQuad
 * and GridMesh. The device tests read buffers back through read-only locks, count COM references
 * and heap allocations, force a device loss and reset through the fixture's hooks, and draw to the
 * back buffer to compare pixels. Drawing through a mesh needs a SceneContext made current, and
 * MeshTest's TearDown clears it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "player/document/doc_res_manager.h"
#include "player/render/grid_mesh.h"
#include "player/render/quad_batches.h"
#include "player/render/scene_context.h"
#include "player/render/screen_quad.h"
#include "support/allocation_counter.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"

namespace {

// ---- builders on plain memory -----------------------------------------------------------

TEST(VertexWritersTest, AlphaBytesSaturate) {
  // Each alpha maps to a byte from a * 255 without rounding up, so 0.5 gives 127. Values above 1
  // saturate to 255, while values below 0 and NaN both give 0.
  const struct {
    float a;
    uint8_t byte;
  } cases[] = {{1, 255}, {0.5f, 127}, {0, 0},
               {2, 255}, {-1, 0},     {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(AlphaByte(c.a), c.byte) << c.a;
}

TEST(VertexWritersTest, QuadAndGridIndexPatterns) {
  uint16_t quads[12];
  // Each quad q uses vertices 4q to 4q+3 as triangles (0,1,2) and (2,1,3), offset by 4q, so the
  // second quad reads 4,5,6,6,5,7.
  WriteQuadIndices(quads, 0, 2);
  EXPECT_EQ(std::vector<uint16_t>(quads, quads + 12),
            (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));

  // Three columns, two rows of vertices: two cells.
  uint16_t grid[12];
  // Vertices are numbered row by row, three to a row. The cell at column c uses triangles (c, c+1,
  // c+3) and (c+3, c+1, c+4), giving 0,1,3,3,1,4 and then 1,2,4,4,2,5.
  WriteGridIndices(grid, 3, 2);
  EXPECT_EQ(std::vector<uint16_t>(grid, grid + 12),
            (std::vector<uint16_t>{0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5}));
}

TEST(QuadBatchesTest, LargeQuadMeshesDrawInBatchesFromTheirOwnBaseVertex) {
  struct Case {
    const char* what;
    UINT vertices, startIndex, triangles;
    std::vector<IndexedBatch> batches;
  };
  // A batch holds at most 65,536 vertices, that is 16,384 quads or 32,768 triangles, and each
  // batch restarts its start index at 0 from its own base vertex. For 80,000 vertices the second
  // batch gets 14,464 vertices and 7,232 triangles. A start of 3 * 32,760 is triangle 32,760, so 8
  // triangles end the first batch and 12 begin the second. From triangle 39,990 only 10 of the 100
  // requested exist, at 3 * (39,990 - 32,768).
  const Case cases[] = {
      {"within 16-bit indices: as given", 400, 6, 10, {{0, 400, 6, 10}}},
      {"nothing to draw", 80000, 0, 0, {}},
      {"20,000 quads", 80000, 0, 40000, {{0, 65536, 0, 32768}, {65536, 14464, 0, 7232}}},
      {"a range across a batch's end", 80000, 3 * 32760, 20, {{0, 65536, 98280, 8}, {65536, 14464, 0, 12}}},
      {"a range in the third batch", 4 * 65536, 3 * (2 * 32768 + 10), 6, {{131072, 65536, 30, 6}}},
      {"up to the last quad", 80000, 3 * 39990, 100, {{65536, 14464, 3 * 7222, 10}}},
      {"wholly past it", 80000, 3 * 65536, 4, {}},
  };
  for (const Case& c : cases) {
    std::vector<IndexedBatch> batches;
    ForEachIndexedBatch(c.vertices, c.startIndex, c.triangles,
                        [&](const IndexedBatch& b) { batches.push_back(b); });
    // The sizes are asserted first so the loop below never indexes past the expected list.
    ASSERT_EQ(batches.size(), c.batches.size()) << c.what;
    for (size_t i = 0; i < batches.size(); ++i) {
      EXPECT_EQ(batches[i].baseVertex, c.batches[i].baseVertex) << c.what;
      EXPECT_EQ(batches[i].vertexCount, c.batches[i].vertexCount) << c.what;
      EXPECT_EQ(batches[i].startIndex, c.batches[i].startIndex) << c.what;
      EXPECT_EQ(batches[i].triangles, c.batches[i].triangles) << c.what;
    }
  }
}

TEST(VertexWritersTest, GridFillIsBilinearFromTheFourCorners) {
  // Fields are taken as x, y, z, u, v. c0 and c1 lie on x 0 and c2 and c3 on x 20, while y and v
  // fall from 10 and 1 at c0 and c2 to 0 at c1 and c3.
  const GridCorner c0{0, 10, 0, 0, 1}, c1{0, 0, 0, 0, 0}, c2{20, 10, 2, 1, 1}, c3{20, 0, 2, 1, 0};
  DX_V::PT one[4];
  // With one cell each way, the four vertices are the corners themselves, in the order c0, c1, c2,
  // c3.
  FillGrid(one, 1, 1, c0, c1, c2, c3);
  const GridCorner* corners[4] = {&c0, &c1, &c2, &c3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(one[i].x, corners[i]->x);
    EXPECT_EQ(one[i].y, corners[i]->y);
    EXPECT_EQ(one[i].z, corners[i]->z);
    EXPECT_EQ(one[i].u, corners[i]->u);
    EXPECT_EQ(one[i].v, corners[i]->v);
  }
  // Two runs of three: each run goes from the c0-c2 edge to the c1-c3 edge.
  DX_V::PT grid[6];
  // Three vertices per run put grid[1] halfway from c0 to c1 (y 5, v 0.5), and grid[4] in the
  // middle of the c2-c3 run, with x 20 and z 2.
  FillGrid(grid, 2, 1, c0, c1, c2, c3);
  EXPECT_EQ(grid[1].y, 5);
  EXPECT_EQ(grid[1].v, 0.5f);
  EXPECT_EQ(grid[4].x, 20);
  EXPECT_EQ(grid[4].z, 2);
  // No cells in a direction: no 0 / 0.
  DX_V::PT line[2];
  // With no cells across there is a single run of two vertices, exactly c0 (y 10) and c1 (y 0).
  FillGrid(line, 1, 0, c0, c1, c2, c3);
  EXPECT_EQ(line[0].y, 10);
  EXPECT_EQ(line[1].y, 0);
}

TEST(VertexWritersTest, RectanglesAndScreenCornersInStripOrder) {
  DX_V::PC rect[4];
  // The rectangle reads as x, y, width, height, so x spans 1 to 11 and y spans 2 to 22. Each side
  // lists its larger y first, which gives triangle-strip order.
  WriteRectCorners(rect, {1, 2, 10, 20}, 0x80FF0000);
  const float xy[4][2] = {{1, 22}, {1, 2}, {11, 22}, {11, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rect[i].x, xy[i][0]);
    EXPECT_EQ(rect[i].y, xy[i][1]);
    EXPECT_EQ(rect[i].z, 0);
    EXPECT_EQ(rect[i].colour, 0x80FF0000u);
  }
  // Offset 12 is the colour after the three position floats. RGB and alpha are written separately,
  // so the earlier alpha 0x80 is replaced: 1, 0.5, 0 and 3 become FF, 7F, 00 and FF.
  WriteCornerRgb(rect, sizeof(DX_V::PC), 12, 0x123456);
  const float alphas[4] = {1, 0.5f, 0, 3};
  WriteCornerAlphas(rect, sizeof(DX_V::PC), 12, alphas);
  EXPECT_EQ(rect[0].colour, 0xFF123456u);
  EXPECT_EQ(rect[1].colour, 0x7F123456u);
  EXPECT_EQ(rect[2].colour, 0x00123456u);
  EXPECT_EQ(rect[3].colour, 0xFF123456u);

  QuadCorners corners;
  corners.SetFitted(1, 1, 8, 8);
  corners.corners[2].z = 0.5f;
  DX_V::TPCT textured[4];
  // A corner's z goes into the vertex's rhw, while the written z is 0.
  WriteTexturedVertices(textured, corners);
  EXPECT_EQ(textured[2].x, 8);
  EXPECT_EQ(textured[2].z, 0);
  EXPECT_EQ(textured[2].rhw, 0.5f);
  EXPECT_EQ(textured[2].u, 1);
  EXPECT_EQ(textured[2].v, 1);
  EXPECT_EQ(textured[2].colour, 0xFFFFFFFFu);
}

// ---- buffers on the device --------------------------------------------------------------

struct NoMotion : DS_AnimationBase {
  void Apply(DS_Frame&) override {}
};

// The reference count of a COM object, left unchanged.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Locks the whole buffer read-only (offset and size 0) and copies the first count vertices, so the
// buffer must hold at least that many. A null buffer or a failed lock leaves the vector zeroed, so
// checks fail instead of crashing.
template <class V>
std::vector<V> ReadVertices(IDirect3DVertexBuffer9* buffer, UINT count) {
  std::vector<V> vertices(count);
  void* data = nullptr;
  if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
    std::memcpy(vertices.data(), data, count * sizeof(V));
    buffer->Unlock();
  }
  return vertices;
}

std::vector<uint16_t> ReadIndices(IDirect3DIndexBuffer9* buffer, UINT count) {
  std::vector<uint16_t> indices(count);
  void* data = nullptr;
  if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
    std::memcpy(indices.data(), data, count * sizeof(uint16_t));
    buffer->Unlock();
  }
  return indices;
}

class MeshTest : public DeviceFixture {
 protected:
  // The contexts the tests make current are locals of the test body, so the current pointer is
  // cleared before the device goes and never points at a destroyed context.
  void TearDown() override {
    SceneContext::MakeCurrent(nullptr);
    DeviceFixture::TearDown();
  }

  // Scene pixels straight onto the back buffer.
  void LayOutScene(SceneContext& context) {
    context.SetupProjection({0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, 0);
    SceneContext::MakeCurrent(&context);
  }
};

TEST_F(MeshTest, QuadBuffersOnlyGrowAndKeepTheirPattern) {
  DS_IndexedMesh<DX_V::PCT> mesh;
  // Zero quads is valid and creates no buffers.
  EXPECT_EQ(mesh.AllocateQuads(0), 0u);
  EXPECT_EQ(mesh.VertexBuffer(), nullptr) << "no quads, no buffers";
  EXPECT_EQ(mesh.IndexBuffer(), nullptr);

  struct Step {
    UINT request, made, vertexCapacity, indexCapacity;
    bool kept;  // the buffers of the step before
  };
  // Capacities count vertices and triangles, so 10 quads need 40 and 20. Asking for 11 doubles the
  // capacity to 20 quads. Requests of 5, 20 and 0 then fit and keep the buffers, changing only the
  // vertex count. A request of 20,000 is cut to kMaxQuads, which the pattern read below puts at
  // 16,384, since its last quad ends at vertex 65,535.
  const Step steps[] = {
      {10, 10, 40, 20, false}, {11, 11, 80, 40, false},  // doubled
      {5, 5, 80, 40, true},    {20, 20, 80, 40, true},
      {0, 0, 80, 40, true},    {20000, kMaxQuads, 4 * kMaxQuads, 2 * kMaxQuads, false},
  };
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.request << " quads");
    EXPECT_EQ(mesh.AllocateQuads(s.request), s.made);
    EXPECT_EQ(mesh.VertexCount(), 4 * s.made);
    EXPECT_EQ(mesh.VertexCapacity(), s.vertexCapacity);
    EXPECT_EQ(mesh.IndexCapacity(), s.indexCapacity);
    EXPECT_EQ(mesh.PrimitiveType(), D3DPT_TRIANGLELIST);
    // A new buffer may reuse the old one's address, so only kept buffers are compared.
    if (s.kept) {
      EXPECT_TRUE(mesh.VertexBuffer() == vertices && mesh.IndexBuffer() == indices);
    }
    vertices = mesh.VertexBuffer();
    indices = mesh.IndexBuffer();
  }
  const std::vector<uint16_t> pattern = ReadIndices(mesh.IndexBuffer(), 6 * kMaxQuads);
  EXPECT_EQ(std::vector<uint16_t>(pattern.begin(), pattern.begin() + 6),
            (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(std::vector<uint16_t>(pattern.end() - 6, pattern.end()),
            (std::vector<uint16_t>{65532, 65533, 65534, 65534, 65533, 65535}));
}

TEST_F(MeshTest, QuadBatchesGoPastOneBufferOfIndices) {
  DS_IndexedMesh<DX_V::PCT> mesh;
  struct Step {
    UINT request, made, vertexCapacity, indexCapacity, triangleCapacity;
  };
  // Batched quads may pass kMaxQuads: 20,000 quads get 80,000 vertices, while the index buffer
  // stays at one batch's 2 * kMaxQuads triangles. For 300 quads the vertex capacity stays at
  // 80,000, but the triangle capacity reads back as one index buffer's worth. An unbounded request
  // stops at kMaxObjectSprites.
  const Step steps[] = {
      {100, 100, 400, 200, 200},
      {20000, 20000, 80000, 2 * kMaxQuads, 40000},
      {300, 300, 80000, 2 * kMaxQuads, 2 * kMaxQuads},  // capacity only grows
      {0xFFFFFFFF, kMaxObjectSprites, 4 * kMaxObjectSprites, 2 * kMaxQuads, 2 * kMaxObjectSprites},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.request << " quads");
    EXPECT_EQ(mesh.AllocateQuadBatches(s.request), s.made);
    EXPECT_EQ(mesh.VertexCount(), 4 * s.made);
    EXPECT_EQ(mesh.VertexCapacity(), s.vertexCapacity);
    EXPECT_EQ(mesh.IndexCapacity(), s.indexCapacity);
    EXPECT_EQ(mesh.TriangleCapacity(), s.triangleCapacity);
  }
  mesh.SetIndexedPrimitiveCount(0xFFFFFFFF);
  // The primitive count is clamped to two triangles per sprite at most.
  EXPECT_EQ(mesh.IndexedPrimitiveCount(), 2 * kMaxObjectSprites);
  const std::vector<uint16_t> pattern = ReadIndices(mesh.IndexBuffer(), 6 * kMaxQuads);
  EXPECT_EQ(std::vector<uint16_t>(pattern.end() - 6, pattern.end()),
            (std::vector<uint16_t>{65532, 65533, 65534, 65534, 65533, 65535}));
}

TEST_F(MeshTest, RefillingWithinCapacityAllocatesNothing) {
  DS_IndexedMesh<DX_V::PCT> mesh;
  ASSERT_EQ(mesh.AllocateQuads(500), 500u);
  IDirect3DVertexBuffer9* vertices = mesh.VertexBuffer();
  // Counting starts only after the buffers exist for 500 quads, so every later count up to 500,
  // including the writes, must be served from them.
  AllocationCounter counter;
  for (UINT quads : {120u, 499u, 3u, 500u, 0u, 250u}) {  // a particle count changing per frame
    mesh.AllocateQuads(quads);
    mesh.SetIndexedPrimitiveCount(2 * quads);
    mesh.WriteVertexData([&](DX_V::PCT* v) {
      for (UINT i = 0; i < 4 * quads; ++i) v[i] = {1, 2, 0, 0xFFFFFFFF, 0, 1};
    });
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(mesh.VertexBuffer(), vertices);
}

// A count that grows by one quad a frame (a generator filling up) makes its buffers again
// a logarithmic number of times: each time the capacity doubles, up to its bound.
TEST_F(MeshTest, CountsGrowingEveryFrameMakeTheirBuffersAgainOnlyNowAndThen) {
  using Mesh = DS_IndexedMesh<DX_V::PCT>;
  struct Case {
    const char* what;
    // Reserve is given the vertex and triangle counts of n quads, the same totals the other two
    // entry points make.
    void (*grow)(Mesh&, UINT quads);
  };
  const Case cases[] = {
      {"quads", [](Mesh& m, UINT n) { m.AllocateQuads(n); }},
      {"quad batches", [](Mesh& m, UINT n) { m.AllocateQuadBatches(n); }},
      {"the caller's own indices", [](Mesh& m, UINT n) { m.Reserve(4 * n, 2 * n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh;
    int made = 0;
    const void* buffers[2] = {nullptr, nullptr};
    UINT capacities[2] = {0, 0};
    for (UINT frame = 1; frame <= 180; ++frame) {
      c.grow(mesh, frame);
      ASSERT_EQ(mesh.VertexCount(), 4 * frame) << "draws what was asked";
      ASSERT_GE(mesh.IndexCapacity(), 2 * frame);
      const void* now[2] = {mesh.VertexBuffer(), mesh.IndexBuffer()};
      const UINT room[2] = {mesh.VertexCapacity(), mesh.IndexCapacity()};
      // Capacities are compared too, so a new buffer that lands at the old address still counts as
      // a remake.
      if (now[0] != buffers[0] || now[1] != buffers[1] || room[0] != capacities[0] ||
          room[1] != capacities[1])
        ++made;
      std::copy(now, now + 2, buffers);
      std::copy(room, room + 2, capacities);
    }
    // At 1, 2, 3, 5, 9, 17, 33, 65 and 129 quads.
    EXPECT_EQ(made, 9);
    // Each time the capacity is exceeded it doubles from the old capacity (1, 2, 4 and so on up to
    // 256 quads), so 180 quads leave room for 256.
    EXPECT_EQ(mesh.VertexCapacity(), 4 * 256u);
  }
  // Doubling stops at the bound of 16-bit indices.
  Mesh mesh;
  // Doubling 10,000 quads to 20,000 stops at kMaxQuads. Reserve likewise caps doubled vertex and
  // triangle counts at kMaxVertices and kMaxTriangles, and it still reports success.
  mesh.AllocateQuads(10000);
  mesh.AllocateQuads(10001);
  EXPECT_EQ(mesh.VertexCapacity(), 4 * kMaxQuads);
  EXPECT_EQ(mesh.IndexCapacity(), 2 * kMaxQuads);
  EXPECT_TRUE(mesh.Reserve(40000, 70000));
  EXPECT_TRUE(mesh.Reserve(40001, 70001));
  EXPECT_EQ(mesh.VertexCapacity(), kMaxVertices);
  EXPECT_EQ(mesh.IndexCapacity(), kMaxTriangles);
}

// Buffers that frames write live in the default pool, which a reset empties: the document
// releases them first (or the reset fails) and they come back holding what was last
// written, so a record written once, or only when it changes, still draws.
TEST_F(MeshTest, FrameWrittenBuffersComeBackAfterADeviceResetWithWhatTheyHeld) {
  DS_DocResManager document;
  // The document is made current before the meshes are created, and the loss and reset below are
  // routed through it.
  DS_DocResManager::MakeCurrent(&document);
  DS_IndexedMesh<DX_V::PCT> quads;
  ASSERT_EQ(quads.AllocateQuads(2), 2u);
  ASSERT_TRUE(quads.WriteVertexData([](DX_V::PCT* out) {
    // Every field gets a distinct value per vertex, so a restored buffer that came back zeroed or
    // reordered fails the checks.
    for (int i = 0; i < 8; ++i)
      out[i] = {static_cast<float>(i), 2.0f * i, 3.0f * i, 0xFF000000u + i, 0.25f * i, 0.5f * i};
  }));
  MeshBufferTex2 reserved;
  ASSERT_TRUE(reserved.Reserve(4, 2));
  ASSERT_TRUE(reserved.WriteIndexData([](uint16_t* out) {
    // The sequence 3 - i % 4 gives 3, 2, 1, 0, 3, 2, an order that a regenerated quad pattern
    // would not produce.
    for (uint16_t i = 0; i < 6; ++i) out[i] = static_cast<uint16_t>(3 - i % 4);
  }));
  QuadCorners corners;
  corners.SetFullScreen();
  ScreenQuad fade;
  fade.SetSolid(corners, 0x80402010);
  fade.SetCornerAlphas(0.0f, 1.0f, 1.0f, 0.0f);

  // The fixture calls these hooks around its forced reset: the document drops its default-pool
  // buffers before the reset and rebuilds them after it.
  onDeviceLost = [&] { document.OnLostDevice(); };
  onDeviceReset = [&] { document.OnResetDevice(); };
  ASSERT_TRUE(ForceLostAndReset());

  const auto vertices = ReadVertices<DX_V::PCT>(quads.VertexBuffer(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vertices[i].x, i);
    EXPECT_EQ(vertices[i].y, 2.0f * i);
    EXPECT_EQ(vertices[i].z, 3.0f * i);
    EXPECT_EQ(vertices[i].colour, 0xFF000000u + i);
    EXPECT_EQ(vertices[i].u, 0.25f * i);
    EXPECT_EQ(vertices[i].v, 0.5f * i);
  }
  EXPECT_EQ(ReadIndices(reserved.IndexBuffer(), 6), (std::vector<uint16_t>{3, 2, 1, 0, 3, 2}));
  const auto corner = ReadVertices<DX_V::TPC>(fade.VertexBuffer(), 4);
  // The corner alphas 0 and 1 replace the 0x80 alpha and keep the RGB 402010.
  EXPECT_EQ(corner[0].colour, 0x00402010u);
  EXPECT_EQ(corner[1].colour, 0xFF402010u);
  EXPECT_EQ(corner[3].x, kWidth);
  onDeviceLost = nullptr;
  onDeviceReset = nullptr;
}

TEST_F(MeshTest, ReserveKeepsALargerBufferAndClampsTheDrawCount) {
  MeshBufferTex2 mesh;
  ASSERT_TRUE(mesh.Reserve(100, 60));
  IDirect3DVertexBuffer9* vertices = mesh.VertexBuffer();
  IDirect3DIndexBuffer9* indices = mesh.IndexBuffer();
  EXPECT_EQ(mesh.Fvf(), 0x242u);
  EXPECT_EQ(mesh.Stride(), 32u);
  // A smaller request keeps both buffers and only lowers the draw counts to 50 vertices and 30
  // triangles.
  ASSERT_TRUE(mesh.Reserve(50, 30));
  EXPECT_EQ(mesh.VertexBuffer(), vertices);
  EXPECT_EQ(mesh.IndexBuffer(), indices);
  EXPECT_EQ(mesh.VertexCount(), 50u);
  EXPECT_EQ(mesh.IndexedPrimitiveCount(), 30u);
  ASSERT_TRUE(mesh.Reserve(80, 45)) << "between the two sizes: still fits";
  EXPECT_EQ(mesh.VertexBuffer(), vertices);
  EXPECT_EQ(mesh.IndexBuffer(), indices);
  // The count is clamped to the 60 triangles the index buffer was made for, not to the last
  // reserved 45.
  mesh.SetIndexedPrimitiveCount(1000);
  EXPECT_EQ(mesh.IndexedPrimitiveCount(), 60u) << "never more than the buffer holds";
}

TEST_F(MeshTest, CopiesShareTheirBuffersAndVectorsOfMeshesOwnThemSafely) {
  DS_IndexedMesh<DX_V::PCT> original;
  ASSERT_EQ(original.AllocateQuads(4), 4u);
  original.controller = std::make_unique<NoMotion>();
  IDirect3DVertexBuffer9* vertices = original.VertexBuffer();
  IDirect3DIndexBuffer9* indices = original.IndexBuffer();
  const ULONG vertexRefs = References(vertices);
  const ULONG indexRefs = References(indices);
  {
    std::vector<DS_IndexedMesh<DX_V::PCT>> meshes;
    // Each copy adds one reference per buffer. The exact +20 shows that the vector's reallocations
    // leave no extra references.
    for (int i = 0; i < 20; ++i) meshes.push_back(original);  // grows several times
    EXPECT_EQ(References(vertices), vertexRefs + 20);
    EXPECT_EQ(References(indices), indexRefs + 20);
    EXPECT_EQ(meshes[7].VertexBuffer(), vertices);
    EXPECT_EQ(meshes[7].controller, nullptr) << "a copy gets no controller";
  }
  // Destroying the copies releases exactly those 20 references.
  EXPECT_EQ(References(vertices), vertexRefs);
  EXPECT_EQ(References(indices), indexRefs);
}

TEST_F(MeshTest, FadeQuadCornerAlphasReadBackAsWrittenAndBlend) {
  QuadCorners corners;
  corners.SetFullScreen();
  ScreenQuad fade;
  fade.SetSolid(corners, 0x00000000);
  EXPECT_EQ(fade.Fvf(), static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  // The value 7 saturates like 1, so the alphas read back as FF, 7F, 00 and FF over zero RGB.
  fade.SetCornerAlphas(1, 0.5f, 0, 7);
  const auto written = ReadVertices<DX_V::TPC>(fade.VertexBuffer(), 4);
  EXPECT_EQ(written[0].colour, 0xFF000000u);
  EXPECT_EQ(written[1].colour, 0x7F000000u);
  EXPECT_EQ(written[2].colour, 0x00000000u);
  EXPECT_EQ(written[3].colour, 0xFF000000u);
  EXPECT_EQ(written[3].x, kWidth);
  EXPECT_EQ(written[0].y, kHeight);
  EXPECT_EQ(written[0].rhw, 1);

  // Alpha 0.5 is stored as 0x7F, so black over white gives 255 * 128/255 = 128 on each channel,
  // and every pixel matches the first.
  fade.SetCornerAlphas(0.5f, 0.5f, 0.5f, 0.5f);
  IDirect3DDevice9* d = device();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->BeginScene();
  fade.DrawPrimitives(d);
  d->EndScene();
  const Pixels pixels = BackBuffer();
  const uint32_t grey = pixels.RgbAt(kWidth / 2, kHeight / 2) & 0xFF;
  EXPECT_NEAR(grey, 128, 1);
  EXPECT_TRUE(pixels.AllRgb(pixels.RgbAt(0, 0)));

  // A solid quad reuses the layout; the textured one switches it and holds its texture.
  ComRef<IDirect3DTexture9> texture = SolidTexture(d, 0xFF00FF00);
  fade.SetTextured(texture.Get(), corners);
  // The 28 bytes are four floats of position and rhw, a colour, and one pair of texture
  // coordinates.
  EXPECT_EQ(fade.Stride(), 28u);
  EXPECT_EQ(fade.Texture(), texture.Get());
  fade.SetSolid(corners, 0xFF000000);
  EXPECT_EQ(fade.Texture(), nullptr);
  fade.SetDefaultTextured(corners);
  EXPECT_EQ(fade.Texture(), nullptr) << "the program holds no built-in picture 0";
  // The default textured quad is written with white corner colours.
  EXPECT_EQ(ReadVertices<DX_V::TPCT>(fade.VertexBuffer(), 4)[1].colour, 0xFFFFFFFFu);
}

TEST_F(MeshTest, GridFillsItsCornersAndLargeGridsDrawInBatches) {
  GridMesh small;
  small.SetGrid(1, 1);
  small.Fill({0, 10, 0, 0, 1}, {0, 0, 0, 0, 0}, {20, 10, 0, 1, 1}, {20, 0, 0, 1, 0});
  const auto corners = ReadVertices<DX_V::PT>(small.VertexBuffer(), 4);
  EXPECT_EQ(corners[0].y, 10);
  EXPECT_EQ(corners[2].x, 20);
  EXPECT_EQ(corners[3].v, 0);
  ASSERT_EQ(small.BatchCount(), 1u);
  EXPECT_EQ(small.BatchAt(0).triangles, 2u);

  // 301 x 301 vertices need two batches of whole rows: 216 rows fit under 65,536 vertices.
  GridMesh large;
  // 301 vertices to a row and 65,536 / 301 allow 217 vertex rows, or 216 cell rows, per batch. The
  // second batch starts on the first batch's last vertex row and covers the remaining 85 vertex
  // rows and 84 cell rows.
  large.SetGrid(300, 300);
  ASSERT_EQ(large.BatchCount(), 2u);
  const GridMesh::Batch first = large.BatchAt(0), second = large.BatchAt(1);
  EXPECT_EQ(first.baseVertex, 0);
  EXPECT_EQ(first.vertexCount, 217u * 301);
  EXPECT_EQ(first.triangles, 2u * 300 * 216);
  EXPECT_EQ(second.baseVertex, 216 * 301);
  EXPECT_EQ(second.vertexCount, 85u * 301);
  EXPECT_EQ(second.triangles, 2u * 300 * 84);

  // Drawn over the whole back buffer, the batches leave no gap and nothing stray.
  const D3DXVECTOR3 quad[4] = {{0, 0, 0}, {0, kHeight, 0}, {kWidth, 0, 0}, {kWidth, kHeight, 0}};
  large.FillFromQuad(quad, 1, 1);
  IDirect3DDevice9* d = device();
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  // Bottom kHeight and top 0 make y grow downward, like back-buffer pixels.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, -5000, 5000);
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTransform(D3DTS_VIEW, &identity);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  // With culling off and colour taken only from the texture factor, any pixel the batches miss
  // keeps the black clear colour and fails the all-red check.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d->BeginScene();
  large.DrawBatches(d);
  d->EndScene();
  EXPECT_TRUE(BackBuffer().AllRgb(0xFF0000));
}

class IndexedMeshDrawTest : public MeshTest {
 protected:
  // Two quads side by side over the back buffer, each in its own colour.
  void FillTwoQuads(DS_IndexedMesh<DX_V::PCT>& mesh) {
    ASSERT_EQ(mesh.AllocateQuads(2), 2u);
    // Two quads make 8 vertices, and 4 triangles draw both of them.
    mesh.SetIndexedPrimitiveCount(4);
    mesh.WriteVertexData([](DX_V::PCT* v) {
      const float w = kWidth / 2.0f, h = kHeight;
      const D3DCOLOR colours[2] = {0xFFFF0000, 0x800000FF};
      for (int q = 0; q < 2; ++q) {
        const float x = q * w;
        // Each quad is written top-left, bottom-left, top-right, bottom-right, which suits the
        // (0,1,2), (2,1,3) index pattern.
        v[4 * q + 0] = {x, 0, 0, colours[q], 0, 0};
        v[4 * q + 1] = {x, h, 0, colours[q], 0, 1};
        v[4 * q + 2] = {x + w, 0, 0, colours[q], 1, 0};
        v[4 * q + 3] = {x + w, h, 0, colours[q], 1, 1};
      }
    });
  }
};

TEST_F(IndexedMeshDrawTest, DrawRunsEveryPassOfTheTechnique) {
  SceneContext context;
  LayOutScene(context);
  DS_IndexedMesh<DX_V::PCT> mesh;
  FillTwoQuads(mesh);
  RecordingEffects recording(2);
  ComRef<ID3DXEffect> effect;
  ASSERT_EQ(CreateEffectFromBytes("x", 1, effect.Receive()), D3D_OK);
  device()->BeginScene();
  mesh.Draw(effect.Get(), "BlendNormal");
  device()->EndScene();
  const EffectRecord& record = *recording.made().at(0);
  // The technique is set once, each pass sits between BeginPass and EndPass, and all passes sit
  // inside one Begin/End pair.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"SetTechnique BlendNormal", "Begin", "BeginPass 0",
                                                    "EndPass", "BeginPass 1", "EndPass", "End"}));
  EXPECT_TRUE(record.Balanced());

  // Nothing without a scene context, and nothing without an effect.
  SceneContext::MakeCurrent(nullptr);
  mesh.Draw(effect.Get(), "BlendNormal");
  mesh.Draw(nullptr, "BlendNormal");
  // Neither guarded call adds to the seven recorded calls.
  EXPECT_EQ(record.calls.size(), 7u);
}

TEST_F(IndexedMeshDrawTest, DrawThroughAWrittenEffectBlendsEachQuad) {
  SceneContext context;
  LayOutScene(context);
  DS_IndexedMesh<DX_V::PCT> mesh;
  FillTwoQuads(mesh);
  ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes("ParticleEffect"));
  ASSERT_TRUE(effect);
  ComRef<IDirect3DTexture9> white = SolidTexture(device(), 0xFFFFFFFF);
  effect->SetTexture("Texture0", white.Get());
  IDirect3DDevice9* d = device();
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  d->BeginScene();
  mesh.Draw(effect.Get(), "BlendNormal");
  d->EndScene();
  const Pixels pixels = BackBuffer();
  // The opaque red quad fully replaces the green clear colour.
  EXPECT_EQ(pixels.RgbAt(5, 5), 0xFF0000u);
  // Blue at alpha 128 over green.
  const uint32_t blended = pixels.RgbAt(kWidth - 5, 5);
  // Blue gives 255 * 128/255 = 128 and green keeps 255 * 127/255 = 127, with no red from either.
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 127, 1);
  EXPECT_EQ(blended >> 16, 0u);
}

}  // namespace
