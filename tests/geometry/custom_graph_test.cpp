/*
 * Checks that every default QXI_CustomGraph creates its own constant graph, with no parameter to
 * follow, that evaluates to 1.
 */
#include "core/params/custom_graph.h"

#include <gtest/gtest.h>

#include "geometry/graphs/const_graph.h"
#include "geometry/registration.h"

namespace {

TEST(CustomGraphDefaultTest, IsTheConstantGraphWithNothingToFollow) {
  RegisterGeometryClasses();
  QXI_CustomGraph graph;
  auto* constant = dynamic_cast<QXI_VGraph_Const*>(graph.Value().Get());
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetParam(), nullptr);
  // Evaluate takes the cursor by reference; 0.3 is an arbitrary position along the curve.
  int cursor = 0;
  EXPECT_EQ(constant->Evaluate(0.3f, cursor), 1.0f);

  // Each parameter makes its own.
  QXI_CustomGraph other;
  EXPECT_NE(other.Value().Get(), graph.Value().Get());
}

}  // namespace
