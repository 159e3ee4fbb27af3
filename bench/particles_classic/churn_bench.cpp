// The fountain again after other work has scattered the heap. The churn lives for one run,
// so the benchmarks that run after these find the heap as they would without them.
#include "frame_timing.h"
#include "paired_fountain.h"

namespace {

void BM_FountainAfterHeapChurn(benchmark::State& state) {
  const HeapChurn churn;
  FountainPairedWithPlainLoop(state, "fountain after churn");
}
BENCHMARK(BM_FountainAfterHeapChurn)->Arg(1000)->Arg(16000)->Arg(16384)->Arg(65536);

}  // namespace
