#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "core/registry/registry.h"
#include "geometry/registration.h"
#include "particles_nodes/registration.h"
#include "support/test_archive.h"

// Reads node-system items from writer bytes in both source modes and checks that the
// stream stands right after each item.
class NodeItemReadTest : public BothModesTest {
 public:
  static constexpr int kSentinel = 0x7E57;

 protected:
  void SetUp() override {
    RegisterGeometryClasses();
    RegisterNodeParticleClasses();
  }
  // One item of class T from `w`, followed by the sentinel.
  template <class T>
  std::unique_ptr<T> Read(ArchiveWriter w) {
    w.Int(kSentinel);
    auto& a = Open(w);
    auto item = QXI_IOF_Item::ReadByClassName<T>(a.archive());
    ExpectSentinel(a);
    return item;
  }
  void ExpectSentinel(TestArchive& a) {
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
  }
};
