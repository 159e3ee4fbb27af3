// The fountain again after other work has scattered the heap. Registered last: the heap
// stays scattered for every benchmark that runs after these.
#include "frame_timing.h"
#include "paired_fountain.h"

namespace {

void BM_FountainAfterHeapChurn(benchmark::State& state) {
  static const bool scattered = (ScatterHeap(), true);
  (void)scattered;
  FountainPairedWithPlainLoop(state, "fountain after churn");
}
BENCHMARK(BM_FountainAfterHeapChurn)->Arg(1000)->Arg(16000)->Arg(16384);

}  // namespace
