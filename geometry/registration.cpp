#include "geometry/registration.h"

#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"

void RegisterGeometryClasses() {
  RegisterFamilyClass<QXI_VGraph_Const, QXI_VGraph>({L"QXI_VGraph_Const"});
  RegisterFamilyClass<QXI_VGraph_Line, QXI_VGraph>({L"QXI_VGraph_Line"});
  RegisterFamilyClass<QXI_VGraph_QBezier, QXI_VGraph>({L"QXI_VGraph_QBezier"});
  RegisterFamilyClass<QXI_VGraph_StraightLine, QXI_VGraph>({L"QXI_VGraph_StraightLine"});
}
