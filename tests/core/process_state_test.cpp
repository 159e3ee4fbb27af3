/*
 * Checks two pieces of process-wide state: per-thread slots that hold the current scene context
 * and document resources, and the render object registry that maps a GUID to a render object and
 * its timing. The slot test sets both slots on the test thread, reads them from a fresh thread,
 * then clears them. The registry test stores twice under one id and then removes it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/registry/render_object_registry.h"
#include "core/registry/thread_slots.h"

namespace {

TEST(ThreadSlotsTest, EachThreadSeesItsOwnCurrentObjects) {
  // Made-up addresses serve only as markers that are compared by value, so the test checks what
  // the slots hold rather than the objects themselves.
  auto* context = reinterpret_cast<SceneContext*>(0x1000);
  auto* resources = reinterpret_cast<DS_DocResManager*>(0x2000);
  CurrentSceneContextSlot().Set(context);
  CurrentDocResourcesSlot().Set(resources);

  // Seeded with the values set here, so a thread that saw them instead of its own null fails the
  // checks below.
  SceneContext* seenContext = context;
  DS_DocResManager* seenResources = resources;
  std::thread([&] {
    seenContext = CurrentSceneContextSlot().Get();
    seenResources = CurrentDocResourcesSlot().Get();
  }).join();

  EXPECT_EQ(seenContext, nullptr);
  EXPECT_EQ(seenResources, nullptr);
  EXPECT_EQ(CurrentSceneContextSlot().Get(), context);
  EXPECT_EQ(CurrentDocResourcesSlot().Get(), resources);
  // Cleared so that the values don't stay on this thread into later tests run on it.
  CurrentSceneContextSlot().Set(nullptr);
  CurrentDocResourcesSlot().Set(nullptr);
}

TEST(RenderObjectRegistryTest, ExistsFromStartAndMapsIdsToObjects) {
  RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  ASSERT_NE(registry, nullptr);
  const GUID id = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  auto* first = reinterpret_cast<QXI_RenderObj*>(0x10);
  auto* second = reinterpret_cast<QXI_RenderObj*>(0x20);
  auto* secondTiming = reinterpret_cast<QXI_SmartTiming*>(0x30);
  EXPECT_EQ(registry->Find(id), nullptr);
  EXPECT_EQ(registry->FindTiming(id), nullptr);
  registry->Store(id, first, nullptr);
  registry->Store(id, second, secondTiming);  // the later object under one id wins
  EXPECT_EQ(registry->Find(id), second);
  EXPECT_EQ(registry->FindTiming(id), secondTiming);
  registry->Remove(id);
  EXPECT_EQ(registry->Find(id), nullptr);
  EXPECT_EQ(registry->FindTiming(id), nullptr);
}

}  // namespace
