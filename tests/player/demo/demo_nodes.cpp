/*
 * Builds the demo's node-system and particle-tree slides as render objects. Each public function
 * first files the shared effects through StoreNodeEffects, then assembles a local constructor's
 * tree of nodes, and returns what that constructor's CreateRenderObject makes, wrapped in safe
 * pointers. AddSparks is the common emitter-plus-picture builder; NodeSparks and
 * NodeShadowAndGlows restyle the picture node it hands back before each object is made. In the
 * node systems every child's parent is set to the node whose children list it then joins, while
 * TreeSwarm only nests children.
 */
#include "demo/demo_nodes.h"

#include <tuple>
#include <utility>

#include "demo/demo_support.h"
#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"
#include "geometry/shapes/area_shapes.h"
#include "particles_classic/tree/tree_curve.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_classic/tree/tree_trace.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/geometry/emit_shapes.h"
#include "particles_nodes/geometry/follower_geometry.h"
#include "particles_nodes/nodes/line_node.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/shape_nests.h"
#include "particles_nodes/system/constructor.h"
#include "support/gfx/effect_library.h"

namespace {

// The node systems' effects, filed under the resource module's ids: the pictures (306),
// the radial glow (185) and the outer glow with its blur (202, filed once for the demo).
void StoreNodeEffects(DS_DocResManager& document) {
  // Each effect is filed at most once per document: when the list under its link's key already
  // holds anything, it is skipped. That lets every public function call this without piling up
  // duplicates.
  for (const auto& [name, id] :
       {std::pair{"NodePictureEffect", 306}, {"RadialGlowEffect", 185}, {"ParticleEffect", 202}}) {
    // The link, built from the module name and the numeric id, gives both the key for the lookup
    // and the name stored with the resource.
    const DS_HLSLEffectFile link(id, L"assetpak.dll");
    std::vector<StoredResource>& list = document.GetStoredResources(ResourceKey(link.Value()));
    if (!list.empty()) continue;
    const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
    // The stored resource carries the same numeric id as its link, next to the link's name.
    StoredResource effect(static_cast<uint32_t>(id), link.Value().name);
    effect.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    list.push_back(effect);
  }
}

// Sparks thrown upwards from `at` in `system`, each drawn as a picture of `image` by the
// node this returns.
QXI_PtclSysNode_Picture* AddSparks(QXI_PtclSys_Constructor& system, const DS_NamedFileLinkData& image,
                                   const D3DXVECTOR3& at, const GUID& id) {
  // The caller's id goes on the constructor, and `at` goes on the root's physics, so the emitter
  // below starts from that point.
  system.id = id;
  system.root->physics->position.Set(at);

  auto* sparks = new QXI_PtclSysPhys_SourceFig();
  sparks->emitCount.base.Set(15);  // a second
  sparks->lifetime.base.Set(8);    // 0.8 s: steady within the slide's first second
  auto* law = new QXI_PtclSysMLaw_Vector();
  law->angle.Set(90);
  law->spread.Set(60);
  law->speed.base.Set(20);
  sparks->motionLaw = DS_SafePtr<QXI_PtclSys_MotionLaw>(law);
  auto* emitter = new QXI_PtclSysNode_Emitter();
  emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(sparks);
  // The parent is set before the emitter joins the root's list, so the tree is linked both ways
  // from the start.
  emitter->parent = system.root.Get();
  system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));

  auto* picture = new QXI_PtclSysNode_Picture();
  picture->textureSource.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(image)));
  picture->size.Set(5);
  picture->colour.Set(0x0040A0FF);
  // The unused halo keeps a picture of the project, not a soft circle under a new id.
  picture->radialGlow.texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(image)));
  // The picture hangs under the emitter, not the root, so each emitted point is drawn as one
  // picture.
  picture->parent = emitter;
  emitter->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(picture));
  // The raw node stays in the emitter's children list. Callers may change it only until
  // CreateRenderObject is called on `system`.
  return picture;
}

}  // namespace

std::vector<DS_SafePtr<QXI_RenderObj>> NodeSparks(DS_DocResManager& document,
                                                  const DS_NamedFileLinkData& image, const GUID& id) {
  // The effects are filed before the system is built, so the picture node's effects are already in
  // the document when the object is made.
  StoreNodeEffects(document);
  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Picture* picture = AddSparks(system, image, D3DXVECTOR3(91, 18, 0), id);
  picture->glow.enabled.Set(1);  // linear dodge over the scene
  picture->glow.colour.Set(0x0060C0FF);
  picture->radialGlow.enabled.Set(1);
  picture->radialGlow.size.Set(300);
  picture->radialGlow.blendMode.Set(1);
  picture->radialGlow.colour.Set(0x0080D0FF);
  picture->radialGlow.colour.transparency.Set(60);
  // The object is made while `system` is still in scope, and the picture's glow settings above are
  // already in place.
  return {DS_SafePtr<QXI_RenderObj>(system.CreateRenderObject())};
}

std::vector<DS_SafePtr<QXI_RenderObj>> NodeShadowAndGlows(DS_DocResManager& document,
                                                          const DS_NamedFileLinkData& image, int slide) {
  StoreNodeEffects(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  QXI_PtclSys_Constructor shadowed;
  QXI_PtclSysNode_Picture* picture =
      AddSparks(shadowed, image, D3DXVECTOR3(35, 22, 0), DemoId(0x0010, slide));
  picture->colour.Set(0x00FFFFFF);
  picture->shadow.enabled.Set(1);
  picture->shadow.distance.base.Set(4);
  objects.emplace_back(shadowed.CreateRenderObject());
  // Glows laid over the scene (mode 0) and screened over it (mode 1).
  for (const auto& [mode, x, colour] : {std::tuple{0, 91.0f, 0x0040A0FFu}, {1, 147.0f, 0x00FFC040u}}) {
    // A fresh constructor on each pass, so the two glowing systems share only the document and the
    // image.
    QXI_PtclSys_Constructor glowing;
    picture =
        AddSparks(glowing, image, D3DXVECTOR3(x, 22, 0), DemoId(static_cast<uint16_t>(0x0011 + mode), slide));
    picture->glow.enabled.Set(1);
    picture->glow.blendMode.Set(mode);
    picture->glow.colour.Set(colour);
    objects.emplace_back(glowing.CreateRenderObject());
  }
  return objects;
}

std::vector<DS_SafePtr<QXI_RenderObj>> NodeRibbons(DS_DocResManager& document,
                                                   const DS_NamedFileLinkData& ribbon, const GUID& swarmId,
                                                   const GUID& lineId) {
  StoreNodeEffects(document);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  QXI_PtclSys_Constructor swarmSystem;
  // The swarm and the line each get their own caller-given id, as two separate systems.
  swarmSystem.id = swarmId;
  auto* swarm = new QXI_PtclSysPhys_Swarm();
  swarm->count.Set(6);
  auto* area = new QXI_VGeom2D_Rect();
  area->width.Set(80);
  area->height.Set(20);
  area->centre.Set(D3DXVECTOR3(55, 18, 0));
  // The rectangle is 80 by 20 around (55, 18): from x 15 to 95 and y 8 to 28, where the six points
  // wander.
  swarm->shape.SetNew(area);
  swarm->swarm.speed.Set(30);
  auto* emitter = new QXI_PtclSysNode_Emitter();
  emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(swarm);
  emitter->parent = swarmSystem.root.Get();
  swarmSystem.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
  auto* trace = new QXI_PtclSysNode_Trace();
  trace->textureSource.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(ribbon)));
  // The unused halo keeps a picture of the project, not a soft circle under a new id.
  trace->radialGlow.texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(ribbon)));
  trace->traceColour.Set(0x0040C0FF);
  trace->traceLine->pointSize.base.Set(3);
  // The trace's point alpha follows a straight-line graph over its length instead of staying
  // constant.
  trace->traceLine->pointAlpha.graph.SetGraph(DS_SafePtr<QXI_VGraph>(new QXI_VGraph_StraightLine()));
  trace->enabled.Set(1);
  trace->parent = emitter;
  emitter->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(trace));
  objects.emplace_back(swarmSystem.CreateRenderObject());

  // The second system has no emitter: its root is placed at (140, 18) and the line hangs on it
  // directly.
  QXI_PtclSys_Constructor lineSystem;
  lineSystem.id = lineId;
  lineSystem.root->physics->position.Set(D3DXVECTOR3(140, 18, 0));
  auto* line = new QXI_PtclSysNode_Line();
  line->textureSource.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(ribbon)));
  line->radialGlow.texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(ribbon)));
  line->anchor.Set(50);
  // The first ribbon entry is edited through a reference, so the settings land in `line` itself.
  LineRibbonParams& shape = line->ribbons[0];
  shape.length.Set(40);
  shape.width.base.Set(8);
  auto* taper = new QXI_VGraph_Line();
  // Keys at 0, 20 and 40 span the ribbon's length of 40 set above. The width scale is 0.2 at both
  // ends and 1 at the middle key, so the 8-wide ribbon narrows to about 1.6 at its ends.
  taper->SetKeys({{0, 0.2f}, {20, 1}, {40, 0.2f}});
  shape.width.graph.SetGraph(DS_SafePtr<QXI_VGraph>(taper));
  // The spin effect is appended to the line's effects. It is the only effect in this system.
  line->effects.Value().push_back(
      DS_SafePtr<QXI_ParticlSystem_Effect>(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
  line->parent = lineSystem.root.Get();
  lineSystem.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(line));
  objects.emplace_back(lineSystem.CreateRenderObject());
  return objects;
}

// Unlike the node systems, this tree sets no parent pointers; its nodes are only nested through
// the children lists.
std::vector<DS_SafePtr<QXI_RenderObj>> TreeSwarm(DS_DocResManager& document,
                                                 const DS_NamedFileLinkData& image,
                                                 const DS_NamedFileLinkData& ribbon, const GUID& id) {
  StoreNodeEffects(document);
  QXI_PSTree_Root root;
  root.id = id;
  root.position.Set(D3DXVECTOR3(91, 18, 0));

  // 14 points roam a 150 by 24 area about the root at (91, 18).
  auto* swarm = new QXI_PSGeometry_Swarm();
  swarm->Count.Set(14);
  swarm->Width.Set(150);
  swarm->Height.Set(24);
  swarm->WanderSpeed.Set(300);
  swarm->ChangeRate.Set(60);
  swarm->SizeJitter.base.Set(100);
  auto* stem = new QXI_PSTree_Stem();
  stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(swarm);
  // The trace and the leaf below join this stem's children, so both follow the swarm's points.
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(stem));

  auto* trace = new QXI_PSTree_Trace();
  trace->texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(image)));
  trace->size.Set(2);
  // The lifetime is written through Value() directly, not through Set as the other parameters are.
  trace->lifetime.Value() = 2.0f;
  trace->opacityOverLife.fadeOutStart.Set(0);
  trace->colours.colours.Value() = {0x00FFF0D0};
  trace->blend.Set(1);
  stem->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(trace));

  auto* leaf = new QXI_PSTree_Leaf();
  auto* point = new QXI_PSGeometry_Point();
  point->SizeJitter.base.Set(100);
  leaf->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(point);
  leaf->texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(image)));
  leaf->size.Set(9);
  leaf->colours.colours.Value() = {0x00FFE0A0};
  leaf->blend.Set(1);
  stem->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(leaf));

  // An emitting stem at the seed: sparks burst all round it and fade within a short flight.
  auto* sector = new QXI_PSGeomEmit_Sector();
  sector->Count.Set(24);
  sector->Lifetime.Set(1.2f);
  sector->Speed.Set(15);
  sector->Sector.spread.Set(180);
  sector->SizeJitter.base.Set(100);
  auto* emitter = new QXI_PSTree_Stem();
  emitter->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(sector);
  // This second stem sits beside the swarm stem under the root, so its burst is independent of the
  // swarm.
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(emitter));
  auto* spark = new QXI_PSTree_Leaf();
  auto* sparkPoint = new QXI_PSGeometry_Point();
  sparkPoint->SizeJitter.base.Set(100);
  spark->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(sparkPoint);
  spark->texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(image)));
  spark->size.Set(5);
  spark->colours.colours.Value() = {0x0080C0FF};
  spark->blend.Set(1);
  emitter->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(spark));

  // A fractal bolt flickering across the seed, drawn along `ribbon`.
  auto* fractal = new QXI_PtclSysPhys_FractalCurv();
  // Five iterations of the fractal subdivision shape the bolt, spanning the middle length of 150
  // set below.
  fractal->iterations.Set(5);
  // Fully lit all along: the seed never ages through a fade.
  fractal->lineAlpha.graph.SetGraph(DS_SafePtr<QXI_VGraph>(new QXI_VGraph_Const()));
  auto* bolt = new QXI_PSTree_Curve();
  bolt->physics = DS_SafePtr<QXI_PtclSys_Physics>(fractal);
  bolt->texture.Set(DS_SafePtr<QXI_TextureSRC>(new QXI_ResIDTex(ribbon)));
  bolt->colours.colours.Value() = {0x00FFD0A0};
  bolt->middleLength.Set(150);
  bolt->ribbonWidth.Set(4);
  bolt->blend.Set(1);
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(bolt));
  // The whole tree, with its two stems and the bolt, becomes one render object.
  return {DS_SafePtr<QXI_RenderObj>(root.CreateRenderObject())};
}
