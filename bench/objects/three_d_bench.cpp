#include <benchmark/benchmark.h>

#include <memory>

#include "objects/three_d/butterfly.h"
#include "objects/three_d/falling_leaves.h"
#include "player/document/doc_res_manager.h"

namespace {

// A 1024 x 768 scene without a device: the updates run, the meshes stay empty.
struct Scene {
  Scene() {
    DS_DocResManager::MakeCurrent(&document);
    document.Frame().width = 1024;
    document.Frame().height = 768;
  }
  DS_DocResManager document;
};

// One update of 10,000 leaves drifting with a gust and tumbling.
void BM_TenThousandLeaves(benchmark::State& state) {
  Scene scene;
  DS_3D_in_2D_array_Constructor leaves;
  leaves.leafCount.Value() = 10000;
  leaves.leafParams.leafSize = 20;
  leaves.leafParams.gust = 30;
  leaves.leafParams.gustRate = 40;
  leaves.leafParams.SetWindAngle(280);
  std::unique_ptr<DS_ABObj> run(leaves.CreateRenderObject());
  float t = 0;
  for (auto _ : state) run->Update(t += 1 / 60.0f);
}
BENCHMARK(BM_TenThousandLeaves);

// One update of 1,000 butterflies, each a body and two wings.
void BM_ThousandButterflies(benchmark::State& state) {
  Scene scene;
  DS_ButterflyConstructor butterflies;
  butterflies.count.Value() = 1000;
  std::unique_ptr<DS_ABObj> run(butterflies.CreateRenderObject());
  float t = 0;
  for (auto _ : state) run->Update(t += 1 / 60.0f);
}
BENCHMARK(BM_ThousandButterflies);

}  // namespace
