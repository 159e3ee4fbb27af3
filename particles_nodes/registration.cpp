#include "particles_nodes/registration.h"

#include "particles_nodes/physics/point_groups.h"

void RegisterNodeParticleClasses() {
  RegisterFamilyClass<QXI_PtclSysPhys_RootPnt, QXI_IOF_Item>({L"QXI_PtclSysPhys_RootPnt"});
  RegisterFamilyClass<QXI_PtclSysPhys_ConstPntGroup, QXI_IOF_Item>(
      {L"QXI_PtclSysPhys_ConstPntGroup", L"QXI_PtclSysPhys_PntCloud"});
  RegisterFamilyClass<QXI_PtclSysPhys_Track, QXI_IOF_Item>({L"QXI_PtclSysPhys_Track"});
  RegisterFamilyClass<QXI_PtclSysPhys_TrackPerspective, QXI_IOF_Item>({L"QXI_PtclSysPhys_TrackPerspective"});
}
