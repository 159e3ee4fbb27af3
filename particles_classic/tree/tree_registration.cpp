/*
 * Enters the tree's classes under the names stored in archives, so the class-name readers can make
 * them. The geometry, stem, leaves, trace and curve go into the QXI_IOF_Item family; the root and
 * the preset go in with RegisterClass.
 */
#include "particles_classic/tree/tree_registration.h"

#include "particles_classic/tree/tree_curve.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_presets.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_classic/tree/tree_trace.h"

void RegisterTreeClasses() {
  // What a node made without a geometry of its own stores in its place.
  RegisterFamilyClass<QXI_PtclSys_Geometry, QXI_IOF_Item>({L"QXI_PtclSys_Geometry"});
  RegisterClass<QXI_PSTree_Root>({L"QXI_PSTree_Root"});
  RegisterFamilyClass<QXI_PSTree_Stem, QXI_IOF_Item>({L"QXI_PSTree_Stem"});
  RegisterFamilyClass<QXI_PSTree_Leaf, QXI_IOF_Item>({L"QXI_PSTree_Leaf"});
  RegisterFamilyClass<QXI_PSTree_Trace, QXI_IOF_Item>({L"QXI_PSTree_Trace"});
  RegisterFamilyClass<QXI_PSTree_Curve, QXI_IOF_Item>({L"QXI_PSTree_Curve"});
  RegisterClass<QXI_PtclSysPreset>({L"QXI_PtclSysPreset"});
  RegisterFamilyClass<QXI_PartyBalloon, QXI_IOF_Item>({L"QXI_PartyBalloon"});
}
