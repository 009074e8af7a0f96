// The two whole-terrain computations of the geometry masks and the decals, on
// the demo's terrain (131 072 triangles; run "build/make_demo_assets
// examples/demo" first):
//
//   BM_BuildProjectedSurface/<decal>   a winding projector building its
//                                      surface: every terrain triangle culled
//                                      against the polygon's plane, cut to the
//                                      side planes, welded, given coordinates
//                                      and flattened. Decals: 0 the demo's
//                                      plaza (parallel, 256 × 128), 1 its
//                                      landing pad (from a point, 256 × 256),
//                                      2 a parallel square of 2048 units
//   BM_GeometryBasedRender/<resolution> a geometry-based distribution drawn
//                                      whole: the terrain through the program
//                                      into the 2048 × 2048 scratch framebuffer,
//                                      read back, and resampled when the
//                                      resolution is smaller
//
// Counters: triangles_per_s of the terrain, and the surface's triangles; the
// render's milliseconds are the benchmark's own time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gl/ar_gl_table.h"
#include "host/host.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_geometry_based.h"
#include "surfacetree/renderers/ar_winding_projector.h"
#include "tool/ar_surface_tree_system.h"

namespace {

namespace fs = std::filesystem;
using namespace arSurfaceTree;

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

// The demo's terrain loaded into the current tree, on a host with its GL
// context and the surface tree system started.
class TerrainRig {
public:
    TerrainRig() {
        std::string pattern = (fs::temp_directory_path() / "twbench-XXXXXX").string();
        savePath = mkdtemp(pattern.data()) ? pattern : "";
        twHostOptions options;
        options.gameFolders = {SourcePath("examples/demo")};
        options.savePath = savePath;
        options.baseFolder = SourcePath("base");
        options.modulePath = std::string(TW_BINARY_DIR) + "/libtilewright.so";
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        if (!fs::exists(SourcePath("examples/demo/models/terrain/demo.obj")) || !host->EnsureGLContext()) return;
        arGL::BindCoreFunctions();
        arGL::LoadExtensions();
        arConsoleVariable::RegisterStaticVariables();
        arSurfaceTreeSystem::Startup(true);
        started = true;
        root = std::make_unique<arRootNode>();
        root->ModelName().Set("models/terrain/demo.obj");
    }
    ~TerrainRig() {
        root.reset();
        if (started) arSurfaceTreeSystem::Shutdown();
        host.reset();
        BindHostServices(HostImportTable{});
        std::error_code error;
        fs::remove_all(savePath, error);
    }

    bool Ready() const { return root != nullptr && root->GetTerrain().HasGeometry(); }
    const arRootNode& Tree() const { return *root; }
    const veSurface& Terrain() const { return root->GetTerrain().GetMergedGeometry(); }

private:
    std::string savePath;
    std::unique_ptr<twHost> host;
    std::unique_ptr<arRootNode> root;
    bool started = false;
};

// The projector blocks of the decals, after an empty visual block.
const char* const decals[] = {
    "projectionOrigin ( 5120 4096 700 ) projectionWindingCount 4 projectionWindingVertex0 ( 4992 4032 430 0 0 )"
    " projectionWindingVertex1 ( 5248 4032 430 1 0 ) projectionWindingVertex2 ( 5248 4160 430 1 1 )"
    " projectionWindingVertex3 ( 4992 4160 430 0 1 ) projectionIsParallel",
    "projectionOrigin ( 4096 4096 1000 ) projectionWindingCount 4 projectionWindingVertex0 ( 3968 3968 400 0 0 )"
    " projectionWindingVertex1 ( 4224 3968 400 1 0 ) projectionWindingVertex2 ( 4224 4224 400 1 1 )"
    " projectionWindingVertex3 ( 3968 4224 400 0 1 )",
    "projectionOrigin ( 4096 4096 3000 ) projectionWindingCount 4 projectionWindingVertex0 ( 3072 3072 1700 0 0 )"
    " projectionWindingVertex1 ( 5120 3072 1700 1 0 ) projectionWindingVertex2 ( 5120 5120 1700 1 1 )"
    " projectionWindingVertex3 ( 3072 5120 1700 0 1 ) projectionIsParallel",
};

std::unique_ptr<arWindingProjector> Projector(const char* block) {
    std::unique_ptr<arWindingProjector> projector(arWindingProjector::Create());
    std::string text = std::string("{ }\n{ ") + block + " }";
    veLexer lexer(arRootNode::treeLexerFlags);
    bool loaded = lexer.LoadMemory(text.data(), int(text.size()), "bench.sft") && projector->Load(lexer);
    return loaded ? std::move(projector) : nullptr;
}

void BM_BuildProjectedSurface(benchmark::State& state) {
    TerrainRig rig;
    std::unique_ptr<arWindingProjector> projector = Projector(decals[state.range(0)]);
    if (!rig.Ready() || projector == nullptr) {
        state.SkipWithError("no demo terrain (run build/make_demo_assets examples/demo) or no GL context");
        return;
    }
    projector->UpdateGeometry(rig.Tree().GetTerrain(), true, false);  // the flag the compile builds with
    for (auto _ : state) projector->BuildSurface(rig.Terrain());
    state.counters["triangles_per_s"] =
        benchmark::Counter(double(rig.Terrain().NumTriangles()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["surface_triangles"] = projector->Surface().NumTriangles();
}

void BM_GeometryBasedRender(benchmark::State& state) {
    TerrainRig rig;
    if (!rig.Ready()) {
        state.SkipWithError("no demo terrain (run build/make_demo_assets examples/demo) or no GL context");
        return;
    }
    arGeometryParameters parameters;
    parameters.resolution = int(state.range(0));
    parameters.limits[LOWER_SLOPE] = {true, 28, 0.15f};
    parameters.limits[UPPER_SLOPE] = {true, 90, 0};
    auto* source = new arGeometryBased(parameters);
    const float whole[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        source->ReleaseTexture();
        if (!source->PageIn(whole, 0, 4)) {
            state.SkipWithError("the distribution could not be drawn");
            break;
        }
    }
    delete source;
}

BENCHMARK(BM_BuildProjectedSurface)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeometryBasedRender)->Arg(2048)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
