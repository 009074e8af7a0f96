// veTriangleHash on a generated terrain of about 100 000 triangles: building
// the index, point lookups and traces for 100 000 random points, and the same
// questions answered by scanning every triangle (on the first 1 000 points,
// as a full scan takes seconds per thousand).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "lib/ve_triangle_hash.h"
#include "tests/support/heightfield_mesh.h"

namespace {

constexpr int PointCount = 100000;
constexpr int ScannedPointCount = 1000;

const twHeightfieldMesh& Terrain() {
    // The mesh is made on the first call and kept, so every benchmark works on the same terrain.
    // 224 quads a side, two triangles each: 224 × 224 × 2 = 100 352.
    static const twHeightfieldMesh mesh = twMakeHeightfield(224);  // 100 352 triangles
    return mesh;
}

// Returns a new index at each call, which lets BuildIndex time the construction alone. The mesh
// behind the pointers is static, so they stay valid for the rest of the run.
veTriangleHash BuildHash() {
    const twHeightfieldMesh& mesh = Terrain();
    return veTriangleHash(mesh.Positions(), mesh.Stride(), mesh.NumVertices(), mesh.indexes.data(), mesh.NumIndexes(),
                          veTriangleHash::DefaultCellsPerSide);
}

// Callers fetch the index before their timing loop, so its one construction stays out of the
// figures.
const veTriangleHash& Hash() {
    static const veTriangleHash hash = BuildHash();
    return hash;
}

const std::vector<veVec3>& RandomPoints() {
    static const std::vector<veVec3> points = [] {
        const twHeightfieldMesh& mesh = Terrain();
        // The fixed seed gives every run the same points, so that two runs can be compared.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> coordinate(mesh.low, mesh.high);
        std::vector<veVec3> made;
        // Height 2000 is where the traces start; the lookups use only x and y.
        for (int i = 0; i < PointCount; i++) made.push_back({coordinate(random), coordinate(random), 2000});
        return made;
    }();
    return points;
}

// A slanted drop from above each point, as a road samples the terrain along a tilted up axis.
veVec3 SlantedEnd(const veVec3& start) { return start + veVec3(300, -200, -4000); }

void BuildIndex(benchmark::State& state) {
    // Makes the mesh ahead of the loop; otherwise the first timed iteration would include
    // generating it.
    Terrain();
    for (auto _ : state) benchmark::DoNotOptimize(BuildHash());
    state.counters["triangles"] = Terrain().NumTriangles();
}

void PointLookup(benchmark::State& state) {
    const veTriangleHash& hash = Hash();
    veList<veTriangleHit> hits;
    for (auto _ : state)
        for (const veVec3& p : RandomPoints()) benchmark::DoNotOptimize(hash.TrianglesUnder(p.x, p.y, hits));
    // One iteration covers all the points. Counting points makes items per second comparable with
    // PointScan, which goes through only 1 000 of them.
    state.SetItemsProcessed(state.iterations() * PointCount);
}

void PointScan(benchmark::State& state) {
    const veTriangleHash& hash = Hash();
    veTriangleHit hit;
    for (auto _ : state)
        for (int i = 0; i < ScannedPointCount; i++) {
            const veVec3& p = RandomPoints()[size_t(i)];
            int found = 0;
            // Summing the results gives the loop a value that DoNotOptimize can keep alive.
            for (int t = 0; t < hash.NumTriangles(); t++) found += hash.PointInTriangle(t, p.x, p.y, hit);
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * ScannedPointCount);
}

void VerticalTrace(benchmark::State& state) {
    const veTriangleHash& hash = Hash();
    veTriangleHit hit;
    for (auto _ : state)
        for (const veVec3& p : RandomPoints()) benchmark::DoNotOptimize(hash.Trace(p, {p.x, p.y, -2000}, hit));
    state.SetItemsProcessed(state.iterations() * PointCount);
}

// The end lies 300 further in x, 200 back in y and 4000 lower, so the trace ends at height -2000
// like the vertical one but crosses other columns of the terrain on its way.
void SlantedTrace(benchmark::State& state) {
    const veTriangleHash& hash = Hash();
    veTriangleHit hit;
    for (auto _ : state)
        for (const veVec3& p : RandomPoints()) benchmark::DoNotOptimize(hash.Trace(p, SlantedEnd(p), hit));
    state.SetItemsProcessed(state.iterations() * PointCount);
}

void SlantedTraceScan(benchmark::State& state) {
    const veTriangleHash& hash = Hash();
    veTriangleHit hit;
    for (auto _ : state)
        for (int i = 0; i < ScannedPointCount; i++) {
            const veVec3& p = RandomPoints()[size_t(i)];
            // Greater than the fraction of any point on the segment, so the first hit replaces it,
            // and a 2 left at the end means no hit.
            float nearest = 2;
            // Triangles come in index order, not along the segment, so the scan can't stop at the
            // first hit: it has to test them all and keep the smallest fraction.
            for (int t = 0; t < hash.NumTriangles(); t++)
                if (hash.SegmentHitsTriangle(t, p, SlantedEnd(p), hit)) nearest = std::min(nearest, hit.fraction);
            benchmark::DoNotOptimize(nearest);
        }
    state.SetItemsProcessed(state.iterations() * ScannedPointCount);
}

}  // namespace

// Times are per iteration, and an iteration is 100 000 points for lookups and traces but 1 000 for
// scans. Compare the two kinds by items per second.
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(PointLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(PointScan)->Unit(benchmark::kMillisecond);
BENCHMARK(VerticalTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(SlantedTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(SlantedTraceScan)->Unit(benchmark::kMillisecond);
