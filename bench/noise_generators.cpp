// Generating a 1024 × 1024 Rocky image with default parameters, the costliest
// of the noise generators: texels per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "surfacetree/images/noise_generators.h"

namespace {

void BM_RockyImage1024(benchmark::State& state) {
    arSurfaceTree::arLayeredNoiseParameters parameters;
    parameters.resolution = 1024;
    parameters.seed = 1234;
    const arSurfaceTree::arNoisePattern_Rocky rocky(parameters);
    std::vector<uint8_t> texels(size_t(parameters.resolution) * parameters.resolution);
    for (auto _ : state) {
        rocky.GenerateRegion(0, 0, parameters.resolution, parameters.resolution, texels.data());
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texels.size()));
}
BENCHMARK(BM_RockyImage1024)->Unit(benchmark::kMillisecond);

}  // namespace
