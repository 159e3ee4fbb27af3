/*
 * Fills the item registry with the classes of the node particle system. Each class goes under tag
 * strings that, for the classes whose Save is shown, equal the block head that Save writes, so
 * stored items can be rebuilt by name, as the constructor's Load does for its root. Most entries
 * go through RegisterFamilyClass with QXI_IOF_Item as the second argument and a list of tags.
 * Effects use RegisterEffectClass with one tag, and the constructor and builder use RegisterClass.
 * The public entry enters the physics and geometry classes itself, then the emit shapes, laws,
 * effects and nodes through the helpers.
 */
#include "particles_nodes/registration.h"

#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/geometry/emit_geometry.h"
#include "particles_nodes/geometry/emit_shapes.h"
#include "particles_nodes/geometry/field_shapes.h"
#include "particles_nodes/geometry/follower_geometry.h"
#include "particles_nodes/geometry/line_shapes.h"
#include "particles_nodes/laws/centred_laws.h"
#include "particles_nodes/nodes/line_node.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/exploding_physics.h"
#include "particles_nodes/physics/point_groups.h"
#include "particles_nodes/physics/shape_nests.h"
#include "particles_nodes/system/constructor.h"

namespace {

void RegisterLaws() {
  // A stored item is looked up by its tag here. Renaming a tag without the matching Save string,
  // or the reverse, leaves items saved under the other name unreadable.
  RegisterFamilyClass<QXI_PtclSysMLaw_Kinematic, QXI_IOF_Item>({L"QXI_PtclSysMLaw_Kinematic"});
  RegisterFamilyClass<QXI_PtclSysMLaw_Vector, QXI_IOF_Item>({L"QXI_PtclSysMLaw_Vector"});
  RegisterFamilyClass<QXI_PtclSysMLaw_Normal, QXI_IOF_Item>({L"QXI_PtclSysMLaw_Normal"});
  RegisterFamilyClass<QXI_PtclSysMLaw_Radial, QXI_IOF_Item>({L"QXI_PtclSysMLaw_Radial"});
  RegisterFamilyClass<QXI_PtclSysMLaw_Spiral, QXI_IOF_Item>({L"QXI_PtclSysMLaw_Spiral"});
  RegisterFamilyClass<QXI_PtclSysMLCentred_Tunel, QXI_IOF_Item>({L"QXI_PtclSysMLCentred_Tunel"});
}

// The rotation effect and the spiner have no tag: their owners store them inside their
// own blocks.
void RegisterEffects() {
  // Effects are entered with a single tag each through their own helper rather than the family
  // one.
  RegisterEffectClass<QXI_PtclSysEffect_AngleBase>(L"QXI_PtclSysEffect_AngleBase");
  RegisterEffectClass<QXI_PtclSysEffect_Spin>(L"QXI_PtclSysEffect_Spin");
  RegisterEffectClass<QXI_PtclSysEffect_AngleDyn>(L"QXI_PtclSysEffect_AngleDyn");
  RegisterEffectClass<QXI_OrientationInMotion>(L"QXI_OrientationInMotion");
  RegisterEffectClass<QXI_PtclSysEffect_AlignToSource>(L"QXI_PtclSysEffect_AlignToSource");
  RegisterEffectClass<QXI_PtclSysEffect_Vibration>(L"QXI_PtclSysEffect_Vibration");
  RegisterEffectClass<QXI_PtclSysEffect_Deformation>(L"QXI_PtclSysEffect_Deformation");
  RegisterEffectClass<QXI_PtclSysEffect_Pulsation>(L"QXI_PtclSysEffect_Pulsation");
  RegisterEffectClass<QXI_PtclSysEffect_Swinging>(L"QXI_PtclSysEffect_Swinging");
  RegisterEffectClass<QXI_PtclSysEffect_ColorD>(L"QXI_PtclSysEffect_ColorD");
  RegisterEffectClass<QXI_PtclSysEffect_ColorV>(L"QXI_PtclSysEffect_ColorV");
  RegisterEffectClass<QXI_PtclSysEffect_BgTex>(L"QXI_PtclSysEffect_BgTex");
  RegisterEffectClass<QXI_PtclSysEffect_ScrollTex>(L"QXI_PtclSysEffect_ScrollTex");
  RegisterEffectClass<QXI_PtclSysEffect_ForceGravitation>(L"QXI_PtclSysEffect_ForceGravitation");
  RegisterEffectClass<QXI_PtclSysEffect_ForceDrag>(L"QXI_PtclSysEffect_ForceDrag");
  RegisterEffectClass<QXI_PtclSysEffect_MotionLaw>(L"QXI_PtclSysEffect_MotionLaw");
  RegisterEffectClass<QXI_PtclSysEff_VariatorMF>(L"QXI_PtclSysEff_VariatorMF");
  RegisterEffectClass<QXI_PtclSysEff_Graph>(L"QXI_PtclSysEff_Graph");
}

void RegisterEmitShapes() {
  RegisterFamilyClass<QXI_PSGeomEmit_Point, QXI_IOF_Item>({L"QXI_PSGeomEmit_Point"});
  RegisterFamilyClass<QXI_PSGeomEmit_Circular, QXI_IOF_Item>({L"QXI_PSGeomEmit_Circular"});
  RegisterFamilyClass<QXI_PSGeomEmit_Sector, QXI_IOF_Item>({L"QXI_PSGeomEmit_Sector"});
  RegisterFamilyClass<QXI_PSGeomEmit_Rect, QXI_IOF_Item>({L"QXI_PSGeomEmit_Rect"});
  RegisterFamilyClass<QXI_PSGeomEmit_Field, QXI_IOF_Item>({L"QXI_PSGeomEmit_Field"});
  RegisterFamilyClass<QXI_PSGeomEmit_Stream, QXI_IOF_Item>({L"QXI_PSGeomEmit_Stream"});
  RegisterFamilyClass<QXI_PSGeomEmit_Line, QXI_IOF_Item>({L"QXI_PSGeomEmit_Line"});
  RegisterFamilyClass<QXI_PSGeomEmit_Path, QXI_IOF_Item>({L"QXI_PSGeomEmit_Path"});
}

void RegisterNodes() {
  // The root is the type that the constructor's Load asks ReadByClassName for.
  RegisterFamilyClass<QXI_PtclSysNode_Root, QXI_IOF_Item>({L"QXI_PtclSysNode_Root"});
  RegisterFamilyClass<QXI_PtclSysNode_Emitter, QXI_IOF_Item>({L"QXI_PtclSysNode_Emitter"});
  RegisterFamilyClass<QXI_PtclSysNode_Track, QXI_IOF_Item>({L"QXI_PtclSysNode_Track"});
  RegisterFamilyClass<QXI_PtclSysNode_Picture, QXI_IOF_Item>({L"QXI_PtclSysNode_Picture"});
  RegisterFamilyClass<QXI_PtclSysNode_Blank, QXI_IOF_Item>({L"QXI_PtclSysNode_Blank"});
  RegisterFamilyClass<QXI_PtclSysNodePic_Explode, QXI_IOF_Item>({L"QXI_PtclSysNodePic_Explode"});
  RegisterFamilyClass<QXI_PtclSysNode_Line, QXI_IOF_Item>({L"QXI_PtclSysNode_Line"});
  RegisterFamilyClass<QXI_PtclSysNode_Trace, QXI_IOF_Item>({L"QXI_PtclSysNode_Trace"});
  // The constructor and builder are entered without the QXI_IOF_Item family argument. The
  // builder's Save writes its own tag before the constructor block, so each class needs its own
  // entry.
  RegisterClass<QXI_PtclSys_Constructor>({L"QXI_PtclSys_Constructor"});
  RegisterClass<QXI_PtclSys_Builder>({L"QXI_PtclSys_Builder"});
}

}  // namespace

void RegisterNodeParticleClasses() {
  RegisterFamilyClass<QXI_PtclSysPhys_RootPnt, QXI_IOF_Item>({L"QXI_PtclSysPhys_RootPnt"});
  // One class under two tags: items stored under the second name load as a const point group too.
  RegisterFamilyClass<QXI_PtclSysPhys_ConstPntGroup, QXI_IOF_Item>(
      {L"QXI_PtclSysPhys_ConstPntGroup", L"QXI_PtclSysPhys_PntCloud"});
  RegisterFamilyClass<QXI_PtclSysPhys_Track, QXI_IOF_Item>({L"QXI_PtclSysPhys_Track"});
  RegisterFamilyClass<QXI_PtclSysPhys_TrackPerspective, QXI_IOF_Item>({L"QXI_PtclSysPhys_TrackPerspective"});
  RegisterFamilyClass<QXI_PtclSysPhys_SourceFig, QXI_IOF_Item>({L"QXI_PtclSysPhys_SourceFig"});
  RegisterFamilyClass<QXI_PtclSysPhys_Lattice, QXI_IOF_Item>({L"QXI_PtclSysPhys_Lattice"});
  // The nest, swarm and flow tags match the block heads their Save methods write, and each Load
  // expects the layout of that block.
  RegisterFamilyClass<QXI_PtclSysPhys_PntNest, QXI_IOF_Item>({L"QXI_PtclSysPhys_PntNest"});
  RegisterFamilyClass<QXI_PtclSysPhys_Swarm, QXI_IOF_Item>({L"QXI_PtclSysPhys_Swarm"});
  RegisterFamilyClass<QXI_PtclSysPhys_Flow, QXI_IOF_Item>({L"QXI_PtclSysPhys_Flow"});
  RegisterFamilyClass<QXI_PtclSysPhys_ExplodingPic, QXI_IOF_Item>({L"QXI_PtclSysPhys_ExplodingPic"});
  RegisterFamilyClass<QXI_PSSource_Group, QXI_IOF_Item>({L"QXI_PSSource_Group"});
  RegisterFamilyClass<QXI_PSGeometry_Swarm, QXI_IOF_Item>({L"QXI_PSGeometry_Swarm"});
  RegisterFamilyClass<QXI_PSGeometry_Point, QXI_IOF_Item>({L"QXI_PSGeometry_Point"});
  RegisterFamilyClass<QXI_PSGeometry_Trace, QXI_IOF_Item>({L"QXI_PSGeometry_Trace"});
  // This is the same tag that the trace line's Save writes.
  RegisterFamilyClass<QXI_PtclSysPhys_TraceLine, QXI_IOF_Item>({L"QXI_PtclSysPhys_TraceLine"});
  RegisterFamilyClass<QXI_PtclSysPhys_LineCurv, QXI_IOF_Item>({L"QXI_PtclSysPhys_LineCurv"});
  RegisterFamilyClass<QXI_PtclSysPhys_FractalCurv, QXI_IOF_Item>({L"QXI_PtclSysPhys_FractalCurv"});
  RegisterFamilyClass<QXI_PtclSysPhys_PerlinCurv, QXI_IOF_Item>({L"QXI_PtclSysPhys_PerlinCurv"});
  // The helper groups run after the physics entries, in this order; RegisterNodes, last, also
  // enters the constructor and builder.
  RegisterEmitShapes();
  RegisterLaws();
  RegisterEffects();
  RegisterNodes();
}
