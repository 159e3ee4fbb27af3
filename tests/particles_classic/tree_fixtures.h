#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../particles_nodes/geometry_writer.h"
#include "core/links/named_file_link_data.h"
#include "geometry/graphs/const_graph.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "player/textures/texture_source.h"
#include "support/archive_writer.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

// Particle-system trees for the tests: stored blocks as the authoring tool writes them, a
// geometry that emits a fixed number of particles, and a node that notes what reaches it.
namespace tree_fixtures {

// Bursts `burst` particles per parent handed over and emits `perFrame` per live parent
// every frame. Its particles live `lifetime` seconds, or until killed when it is 0.
class CountingGeometry : public QXI_PtclSys_Geometry {
 public:
  CountingGeometry(int burstCount, int perFrameCount, float lifetimeSeconds = 0)
      : burst(burstCount), perFrame(perFrameCount), lifetime(lifetimeSeconds) {}
  void EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) override {
    for (int i = 0; i < burst; ++i) out.push_back(Make(parent));
  }
  void Emit(float, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override {
    for (int i = 0; i < perFrame; ++i) out.push_back(Make(parent));
  }
  int burst;
  int perFrame;
  float lifetime;

 private:
  DS_SafePtr<PtclSysParticle> Make(const DS_SafePtr<PtclSysParticle>& parent) {
    DS_SafePtr<PtclSysParticle> particle = CreateParticle(parent);
    if (lifetime > 0) AttachTransform<PtclTr_MaxAge>(*particle, lifetime);
    return particle;
  }
};

// A leaf-like node that notes, in one shared log, the particles handed to it (with their
// ages) and its updates (with their steps); it takes one record and `users` background
// users.
class ProbeNode : public QXI_PSTree_Node {
 public:
  ProbeNode(std::vector<std::string>* sharedLog, const char* probeName) : log(sharedLog), label(probeName) {}

  void TakeParticle(DS_SafePtr<PtclSysParticle> particle) override {
    log->push_back(label + " takes age " + std::to_string(particle->age));
    taken.push_back(particle);
    QXI_PSTree_Node::TakeParticle(std::move(particle));
  }
  int Update(float dt, const ParticleList& parents) override {
    log->push_back(label + " updates");
    steps.push_back(dt);
    parentCounts.push_back(parents.size());
    return 1;
  }
  void BuildVertices(QXI_PtclSys_Mesh&, int& cursor) override { built = cursor++; }
  void Draw(QXI_PtclSys_Mesh&, int& cursor, ID3DXEffect*, DS_ABRender&, int&) override { drawn = cursor++; }
  int CountBackgroundUsers() const override { return users; }

  std::vector<std::string>* log;
  std::string label;
  ParticleList taken;
  std::vector<float> steps;
  std::vector<size_t> parentCounts;
  int built = -1;
  int drawn = -1;
  int users = 0;
};

template <class T>
T* AddChild(TreeChildren& children, T* child) {
  children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(child));
  return child;
}

// ---- stored blocks

// A node block: name, a point geometry named after the node, the children.
inline ArchiveWriter NodeBlock(const std::wstring& name, const std::vector<ArchiveWriter>& children = {}) {
  ArchiveWriter w;
  w.Block(L"QXI_PSTree_Node", 1).WString(name);
  w.Block(L"QXI_PSGeometry_Point", 1).Bytes(geometry_writer::GeometryBlock(name + L" geo").bytes());
  w.Int(static_cast<int32_t>(children.size()));
  for (const ArchiveWriter& child : children) w.Bytes(child.bytes());
  return w;
}

inline ArchiveWriter StemBlock(const std::wstring& name, const std::vector<ArchiveWriter>& children = {}) {
  return ArchiveWriter().Block(L"QXI_PSTree_Stem", 1).Bytes(NodeBlock(name, children).bytes());
}

// The stored values of a root; each field its own.
struct RootValues {
  float x = 11, y = 12, z = 13;
  int32_t storedInteger = 14;
  int32_t restartClears = 1;
  uint32_t scale = 60, transparency = 25, speed = 150;
};

// A root block of `version` with `children`, then a scene-object block named "tree".
inline ArchiveWriter RootBlock(int version, const std::vector<ArchiveWriter>& children = {},
                               const RootValues& v = {}) {
  ArchiveWriter w;
  w.Block(L"QXI_PSTree_Root", version).WString(L"tree.fxo").Int64(77);
  w.Float(v.x).Float(v.y).Float(v.z).Int(v.storedInteger);
  if (version >= 2) w.Int(v.restartClears);
  if (version >= 3) w.UInt(v.scale).UInt(v.transparency);
  if (version >= 4) w.UInt(v.speed);
  w.Int(static_cast<int32_t>(children.size()));
  for (const ArchiveWriter& child : children) w.Bytes(child.bytes());
  return w.Block(L"DS_ABObj_Constructor", 1).WString(L"tree");
}

// The leaf's stored fields of `version`, each with a value of its own: link "leaf.fxo"
// (88), a texture of 4 x 2 cells at speed 150, reversed; flip v 1, flip u 0, size 24; red
// then green, mode 1, transparency 20; blend 1, glow mode 2, glow size 30, colour
// 0x112233, brightness 40, 3 rounds; stretch 80 spread 25 at 45 degrees; pivots 30 and 70.
inline ArchiveWriter LeafFields(int version) {
  ArchiveWriter w;
  w.WString(L"leaf.fxo").Int64(88);
  DS_NamedFileLinkData cells;
  cells.gridColumns = 4;
  cells.gridRows = 2;
  if (version >= 2) {
    QXI_ImgFileTex source;
    static_cast<DS_NamedFileLinkData&>(source) = cells;
    w.Bytes(SavedBytes(source));
  } else {
    DS_IOF_Archive archive(std::make_unique<WritingStream>(w));
    WriteNamedFileLinkData(archive, cells);
  }
  w.UInt(150).Int(1);
  w.Int(1).Int(0).UInt(24);
  w.Long(1).Int(2).Int(0x0000FF).Int(0x00FF00).Long(1).Long(0).UInt(20);
  w.Int(1).Int(2).UInt(30).Int(0x112233).UInt(40).Int(3);
  if (version >= 4) {
    QXI_VGraph_Const graph;
    w.Bytes(SavedBytes(graph));
  }
  if (version >= 3) w.UInt(80).UInt(25).UInt(45);
  if (version >= 5) w.UInt(30).UInt(70);
  return w;
}

// A leaf block of `version` over a node block named "leaf".
inline ArchiveWriter LeafBlock(int version) {
  return ArchiveWriter()
      .Block(L"QXI_PSTree_Leaf", version)
      .Bytes(LeafFields(version).bytes())
      .Bytes(NodeBlock(L"leaf").bytes());
}

constexpr int32_t kSentinel = 0x7E5E;

// The generic-family object stored in `w`, read in both source modes' `mode`, checking
// that the reader stopped right before a sentinel written after it.
inline std::unique_ptr<DS_IOF_Item> ReadObject(ArchiveWriter w, SourceMode mode = SourceMode::Memory) {
  w.Int(kSentinel);
  TestArchive a(w.bytes(), mode);
  std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(a.archive());
  int read = 0;
  a.archive()->ReadInt(read);
  EXPECT_EQ(read, kSentinel);
  return item;
}

// The same for a tree node or another item.
template <class T>
std::unique_ptr<T> ReadItem(ArchiveWriter w, SourceMode mode = SourceMode::Memory) {
  w.Int(kSentinel);
  TestArchive a(w.bytes(), mode);
  std::unique_ptr<T> item = QXI_IOF_Item::ReadByClassName<T>(a.archive());
  int read = 0;
  a.archive()->ReadInt(read);
  EXPECT_EQ(read, kSentinel);
  return item;
}

}  // namespace tree_fixtures
