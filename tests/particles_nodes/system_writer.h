#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/archive_writer.h"

// Stored blocks of the node systems as the authoring tool writes them.
namespace system_writer {

// The physics base: the origin name from version 2, the shape flag 0 from version 3.
inline ArchiveWriter PhysicsBlock(int version) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSys_Physics", version);
  if (version >= 2) w.WString(L"DS_PtclSys_Origin_UI_Rect");
  if (version >= 3) w.Long(0);
  return w;
}

inline ArchiveWriter PointsBlock(int physicsVersion = 3) {
  return ArchiveWriter().Block(L"QXI_PtclSysPhys_Points", 1).Bytes(PhysicsBlock(physicsVersion).bytes());
}

inline ArchiveWriter GroupBlock(unsigned count) {
  return ArchiveWriter().Block(L"QXI_PtclSysPhys_ConstPntGroup", 1).UInt(count).Bytes(PointsBlock(3).bytes());
}

// A root point at (x, y, 0), version 2: position, orientation, size 100, transparency 0.
inline ArchiveWriter RootPointBlock(float x, float y) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSysPhys_RootPnt", 2)
      .Float(x)
      .Float(y)
      .Float(0)
      .Int(2)
      .Int(0)
      .UInt(0)
      .UInt(0)
      .UInt(100)
      .UInt(0)
      .Bytes(PointsBlock().bytes());
}

// The node base of `version`: name, children; from 2 no attachment and no effects.
inline ArchiveWriter NodeBlock(int version, const std::wstring& name,
                               const std::vector<std::vector<uint8_t>>& children = {}) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSys_Node", version).WString(name).Int(static_cast<int32_t>(children.size()));
  for (const auto& child : children) w.Bytes(child);
  if (version >= 2) w.WString(L"").Int(0);
  return w;
}

inline ArchiveWriter EmitterBlock(const std::vector<uint8_t>& physics, const std::vector<uint8_t>& node) {
  return ArchiveWriter().Block(L"QXI_PtclSysNode_Emitter", 1).Bytes(physics).Bytes(node);
}

inline ArchiveWriter RootBlock(const std::vector<uint8_t>& physics, const std::vector<uint8_t>& node) {
  return ArchiveWriter().Block(L"QXI_PtclSysNode_Root", 1).Bytes(physics).Bytes(node);
}

// The scene-object part, its oldest layout: the name alone.
inline ArchiveWriter SceneObjectPart(const std::wstring& name) {
  return ArchiveWriter().Block(L"DS_ABObj_Constructor", 1).WString(name);
}

// A constructor block of `version`: the root, the speed from version 2, the object part.
inline ArchiveWriter ConstructorBlock(int version, const std::vector<uint8_t>& root, uint32_t speed) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSys_Constructor", version).Bytes(root);
  if (version >= 2) w.UInt(speed);
  return w.Bytes(SceneObjectPart(L"system").bytes());
}

// The options' stored fields, each value its own.
struct GlowValues {
  int32_t enabled = 1, blendMode = 2, rounds = 3;
  uint32_t colour = 0x112233, brightness = 40, downscale = 60;
};
inline ArchiveWriter GlowFields(const GlowValues& g = {}) {
  return ArchiveWriter()
      .Int(2)
      .Int(g.enabled)
      .WString(L"Outer Glow")
      .Int(1)
      .Int(g.blendMode)
      .Int(g.rounds)
      .UInt(g.colour)
      .UInt(g.brightness)
      .UInt(g.downscale);
}

struct RadialValues {
  int32_t enabled = 1, blendMode = 1;
  uint32_t size = 70, colour = 0x445566, transparency = 20;
};
// The texture source block follows the fields; `texture` is its whole tagged block.
inline ArchiveWriter RadialFields(const std::vector<uint8_t>& texture, const RadialValues& r = {}) {
  return ArchiveWriter()
      .Int(1)
      .Int(r.enabled)
      .WString(L"Radial Glow")
      .Int(1)
      .UInt(r.size)
      .Int(r.blendMode)
      .UInt(r.colour)
      .UInt(r.transparency)
      .Bytes(texture);
}

struct ShadowValues {
  int32_t enabled = 1, rounds = 5;
  uint32_t downscale = 30, colour = 0x778899, brightness = 25, distance = 12, angle = 45;
};
inline ArchiveWriter ShadowFields(const std::vector<uint8_t>& graph, const ShadowValues& s = {}) {
  return ArchiveWriter()
      .Int(1)
      .Int(1)
      .Int(s.enabled)
      .WString(L"Shadow")
      .UInt(s.downscale)
      .UInt(s.colour)
      .Int(s.rounds)
      .UInt(s.brightness)
      .Bytes(graph)
      .UInt(s.distance)
      .UInt(0)
      .UInt(s.angle);
}

}  // namespace system_writer
