// Building the strips of a road of 100 control points over the demo terrain
// (131 072 triangles, 8192 units a side), with the demo's asphalt template:
// two stages, each 99 segments of 4 curves × 33 samples traced onto the
// terrain, flattened, given coordinates along the road and, as both stages
// follow the road, surface vectors. Reports strips and traced samples per
// second. Needs the demo assets (build/make_demo_assets examples/demo).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "host/host.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_control_point.h"
#include "surfacetree/renderers/ar_road.h"
#include "tool/ar_surface_tree_system.h"

namespace {

namespace fs = std::filesystem;
using namespace arSurfaceTree;

constexpr int ControlPoints = 100;
constexpr int Stages = 2;
constexpr int SamplesPerSegment = arRoadSegment::lateralCurves * arRoadSegment::samplesPerCurve;

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

// A road winding from the west edge to the east edge of the terrain, over
// hills, valley and ridges, 64 units wide.
void AddWindingPoints(arRoad& road) {
    const float size = 8192, margin = 200;
    auto at = [&](float f) {
        return veVec3(margin + f * (size - 2 * margin), size / 2 + 2600 * std::sin(f * 9.0f) * std::cos(f * 2.3f), 0);
    };
    float step = 1.0f / float(ControlPoints - 1);
    for (int i = 0; i < ControlPoints; ++i) {
        float f = float(i) * step;
        veVec3 forward = at(std::min(f + step, 1.0f)) - at(std::max(f - step, 0.0f));
        float length = forward.Normalize() * 0.25f;
        road.AppendControlPoint(
            new arControlPoint(at(f), forward, veVec3(-forward.y, forward.x, 0), veVec3(0, 0, 1), 64, length, length));
    }
}

// The demo terrain as the current tree's, and a road on it.
class StripRig {
public:
    StripRig() {
        twHostOptions options;
        options.gameFolders = {SourcePath("examples/demo")};
        options.baseFolder = SourcePath("base");
        options.savePath = (fs::temp_directory_path() / ("twbench-strips-" + std::to_string(getpid()))).string();
        savePath = options.savePath;
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        arSurfaceTreeSystem::Startup(false);
        root.ModelName().Set("models/terrain/demo.obj");
        road.reset(arRoad::Create());
        road->RoadTemplateName().Set("demo/asphalt");
        AddWindingPoints(*road);
    }
    ~StripRig() {
        road.reset();
        arSurfaceTreeSystem::Shutdown();
        host.reset();
        std::error_code error;
        fs::remove_all(savePath, error);
    }

    bool Ready() const { return root.GetTerrain().HasGeometry() && road->GetTemplate()->GetNumStages() == Stages; }
    arRoad& Road() { return *road; }
    const arTerrain& Terrain() const { return root.GetTerrain(); }

private:
    std::string savePath;
    std::unique_ptr<twHost> host;
    arRootNode root;
    std::unique_ptr<arRoad> road;
};

void BM_BuildRoadStrips(benchmark::State& state) {
    if (!fs::exists(SourcePath("examples/demo/models/terrain/demo.obj"))) {
        state.SkipWithError("the demo assets are missing: run 'build/make_demo_assets examples/demo'");
        return;
    }
    StripRig rig;
    if (!rig.Ready()) {
        state.SkipWithError("no demo terrain or no demo/asphalt template");
        return;
    }
    for (auto _ : state) rig.Road().UpdateGeometry(rig.Terrain(), true, true);
    int strips = 0;
    for (int stage = 0; stage < Stages; ++stage)
        for (int point = 0; point < ControlPoints; ++point) strips += rig.Road().GetStrip(stage, point) != nullptr;
    if (strips != Stages * (ControlPoints - 1)) {
        state.SkipWithError("the road was not draped whole");
        return;
    }
    double iterations = double(state.iterations());
    state.counters["strips_per_s"] = benchmark::Counter(iterations * strips, benchmark::Counter::kIsRate);
    state.counters["samples_per_s"] =
        benchmark::Counter(iterations * strips * SamplesPerSegment, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BuildRoadStrips)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
