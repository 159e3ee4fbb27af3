/*
 * Enters sixteen classes in their families' registries: four graphs, nine 2D shapes and three
 * figures. Each class is paired with its family base and named by its own class name.
 */
#include "geometry/registration.h"

#include "geometry/figures/vfigure.h"
#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"
#include "geometry/shapes/area_shapes.h"
#include "geometry/shapes/curve_shapes.h"
#include "geometry/shapes/spiral.h"
#include "geometry/shapes/stripe.h"

void RegisterGeometryClasses() {
  // A class left out of these calls gets no entry under that name in its family's registry.
  RegisterFamilyClass<QXI_VGraph_Const, QXI_VGraph>({L"QXI_VGraph_Const"});
  RegisterFamilyClass<QXI_VGraph_Line, QXI_VGraph>({L"QXI_VGraph_Line"});
  RegisterFamilyClass<QXI_VGraph_QBezier, QXI_VGraph>({L"QXI_VGraph_QBezier"});
  RegisterFamilyClass<QXI_VGraph_StraightLine, QXI_VGraph>({L"QXI_VGraph_StraightLine"});

  RegisterFamilyClass<QXI_VGeom2D_Polyline, QXI_VGeom2D>({L"QXI_VGeom2D_Polyline"});
  RegisterFamilyClass<QXI_VGeom2D_LineSegment, QXI_VGeom2D>({L"QXI_VGeom2D_LineSegment"});
  RegisterFamilyClass<QXI_VGeom2D_CubicSpline, QXI_VGeom2D>({L"QXI_VGeom2D_CubicSpline"});
  RegisterFamilyClass<QXI_VGeom2D_BSpline, QXI_VGeom2D>({L"QXI_VGeom2D_BSpline"});
  RegisterFamilyClass<QXI_VGeom2D_Stripe, QXI_VGeom2D>({L"QXI_VGeom2D_Stripe"});
  RegisterFamilyClass<QXI_VGeom2D_Rect, QXI_VGeom2D>({L"QXI_VGeom2D_Rect"});
  RegisterFamilyClass<QXI_VGeom2D_Sector, QXI_VGeom2D>({L"QXI_VGeom2D_Sector"});
  RegisterFamilyClass<QXI_VGeom2D_Spiral, QXI_VGeom2D>({L"QXI_VGeom2D_Spiral"});
  RegisterFamilyClass<QXI_VGeom2D_Sphere, QXI_VGeom2D>({L"QXI_VGeom2D_Sphere"});

  // The figure names are distinct strings from the shape names above, even where a figure and a
  // shape share a kind such as Rect or Sector.
  RegisterFamilyClass<QXI_VFigure_Rect, QXI_VFigure>({L"QXI_VFigure_Rect"});
  RegisterFamilyClass<QXI_VFigure_Sector, QXI_VFigure>({L"QXI_VFigure_Sector"});
  RegisterFamilyClass<QXI_VFigure_BSpline, QXI_VFigure>({L"QXI_VFigure_BSpline"});
}
