// A whole compile of one block of the demo map through the real host and
// module, beside the floor that llvmpipe sets for the same GL work. Each
// reports seconds per block, areas per second and the process's peak memory
// (ru_maxrss, which only grows: the floor is registered first so that its
// figure is its own); the compile adds x_floor, its time over the floor's,
// when both ran.
//
//   BM_LlvmpipeFloor     the clears and full-screen passes the compile draws
//                        for one area, each a 512 × 512 screen pass set up
//                        as the renderers set theirs up (arScreenPass) with
//                        the pass-through program sampling what the pass
//                        before drew, and the read-back of the diffuse and local
//                        attachments as BGR; for the 64 areas of a block
//   BM_CompileDemoBlock  "tilewright -r 8192 -rx 0 1 -ry 0 1 maps/demo" on a
//                        fresh host over a fresh save folder: tree and model
//                        loading, culling, rendering and the block files;
//                        the host and its GL context are made untimed
//   BM_FusedPassProbe    the machine's limit for this work: per area the same
//                        accumulation clears and read-backs, and per drawing
//                        render one copy of the accumulation inside GL
//                        (glCopyTexSubImage2D) and one pass that does the
//                        distribution, the composite and an alpha blend at once
//                        (a program sampling distribution, pattern, mask, image
//                        and accumulation)
//   BM_BlockSideBySide   the floor, the fused probe and the compile of block
//                        (0, 0) one after another in each repetition, so that
//                        their ratios come from one moment of a machine that
//                        others share; min, median and max over the repetitions
//                        of seconds per block and of the compile's ratios to
//                        the floor and to the probe
//   BM_CompileValleyBlock/1, /0
//                        the same for block (1, 0), through which the valley
//                        road runs (and the lake lies): /1 with the demo's
//                        tree, /0 with the tree less its two road nodes,
//                        written into the save folder, where it is read
//                        first; the difference is what the roads cost
//
// The pass count follows examples/demo/maps/demo.sft (change it with the tree),
// less its roads: they draw only in the areas their strips reach (in block
// (0, 0) the ridge track's), and the road benchmarks above measure them.
// Per area the worker clears the heightmap, diffuse and local accumulations.
// The heightmap pass draws nothing: no node has a heightmap image. The local
// pass renders every node into the diffuse destination, then into the local
// one: all seven image renderers have a diffuse image, four (grass, sand,
// rock, snow) a local image, so eleven renders draw. Each render clears the final pass's
// target and draws four passes: the distribution, the final pass, the copy of
// the accumulation, and the blend. The wind inherits the snow's propagated
// distribution, which costs two more passes (the snow's distribution again
// and the merge). The blends of rock and snow draw the area's terrain
// triangles rather than one quad; they cover the area all the same. That is
// 14 clears, 46 passes and 2 read-backs per area: 896, 2944 and 128 per
// block, as many as the image renderers of a compile of the block make at the
// GL entry points. The floor leaves out the stamp node: per area it copies
// the two layers, draws one quad per pass for each stamp that touches the
// area and copies its two results back, in a framebuffer of its own
// (bench_stamps measures it). It leaves out the two decals, which draw only
// where their surfaces reach (in this block one area, which the landing pad
// touches), and the rock and snow masks, drawn once per compile from the
// terrain (bench_terrain_projections measures both).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "gl/ar_gl_table.h"
#include "host/host.h"
#include "surfacetree/renderers/ar_screen_pass.h"
#include "tool/host_services.h"

namespace {

namespace fs = std::filesystem;

constexpr int AreaSide = 512;
constexpr int AreasPerBlock = 64;
constexpr int BlockSide = 4096;

constexpr int AccumulationClears = 3;
constexpr int DrawingRenders = 11;
constexpr int PassesPerRender = 4;
constexpr int PropagationPasses = 2;
constexpr int ReadBacks = 2;
constexpr int ClearsPerArea = AccumulationClears + DrawingRenders;
constexpr int PassesPerArea = DrawingRenders * PassesPerRender + PropagationPasses;

// The worker's area framebuffer: RGBA8 with seven colour attachments, no depth.
constexpr int Attachments = 7;
const veFramebufferDesc AreaFramebuffer = {AreaSide, AreaSide, FB_FORMAT_RGBA8, 8, 0, Attachments, false, false, 0};

// One block of the demo to compile: its command and the block files it writes.
struct twDemoBlock {
    const char* command;
    const char* files[2];
};
const twDemoBlock firstBlock = {"tilewright -r 8192 -rx 0 1 -ry 0 1 -quitOnSuccess maps/demo",
                                {"maps/demo_d_0_0.tga", "maps/demo_local_0_0.tga"}};
const twDemoBlock valleyBlock = {"tilewright -r 8192 -rx 1 2 -ry 0 1 -quitOnSuccess maps/demo",
                                 {"maps/demo_d_1_0.tga", "maps/demo_local_1_0.tga"}};
constexpr uintmax_t BlockFileBytes = 18 + uintmax_t(BlockSide) * BlockSide * 3;

// Seconds per block of the floor in this run, 0 until it has run.
double floorSecondsPerBlock = 0;

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

std::string MakeSaveFolder() {
    std::string pattern = (fs::temp_directory_path() / "twbench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

twHostOptions HostOptions(const std::string& savePath) {
    twHostOptions options;
    options.gameFolders = {SourcePath("examples/demo")};
    options.savePath = savePath;
    options.baseFolder = SourcePath("base");
    options.modulePath = std::string(TW_BINARY_DIR) + "/libtilewright.so";
    options.variables.emplace_back("fs_savepath", savePath);
    return options;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void SetCounters(benchmark::State& state, double seconds, int blocks) {
    state.counters["s_per_block"] = seconds / blocks;
    state.counters["areas_per_s"] = double(blocks) * AreasPerBlock / seconds;
    state.counters["peak_MiB"] = PeakMiB();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fused probe's program: generateDistribution's fragment work, then
// distributionToAlpha's, then alpha blending over the accumulation, in one pass.
//   units: 0 distribution, 1 pattern, 2 global mask, 3 image, 4 accumulation
const char* const fusedProbeProgram = R"(renderProgram bench/fusedLayerProbe {
	vertex <%
!!ARBvp1.0
PARAM mvp[4] = { state.matrix.mvp };
DP4 result.position.x, mvp[0], vertex.position;
DP4 result.position.y, mvp[1], vertex.position;
DP4 result.position.z, mvp[2], vertex.position;
DP4 result.position.w, mvp[3], vertex.position;
MOV result.texcoord[0], vertex.texcoord[0];
MOV result.texcoord[1], vertex.texcoord[0];
MOV result.color, vertex.color;
END
	%>
	fragment <%
!!ARBfp1.0
PARAM switches = { 1, 1, -1, -1 };
PARAM ramp = { 0, 1, 1, 0 };
TEMP distribution, pattern, mask, inverted, image, accumulation;
TEX distribution, fragment.texcoord[0], texture[0], 2D;
TEX pattern, fragment.texcoord[0], texture[1], 2D;
TEX mask, fragment.texcoord[0], texture[2], 2D;
TEX image, fragment.texcoord[1], texture[3], 2D;
TEX accumulation, fragment.texcoord[0], texture[4], 2D;
ADD inverted.x, -distribution.x, 1;
CMP distribution.x, switches.y, inverted.x, distribution.x;
CMP pattern.x, switches.z, pattern.x, 1;
CMP mask.x, switches.w, mask.x, 1;
MUL distribution.x, distribution.x, pattern.x;
MUL distribution.x, distribution.x, mask.x;
SUB distribution.x, distribution.x, ramp.x;
MUL_SAT distribution.x, distribution.x, ramp.y;
MUL distribution.x, distribution.x, switches.x;
MUL image, image, fragment.color;
LRP result.color, distribution.x, image, accumulation;
END
	%>
}
)";

// What a rig draws for each render of an area.
enum class twRigWork { Floor, FusedProbe };

// A host with its GL context current, the module's GL table filled, the
// pass-through and fused probe programs and a framebuffer like the worker's.
class BlockRig {
public:
    BlockRig() : savePath(MakeSaveFolder()) {
        // The save folder is searched first: the probe's program is found there.
        fs::create_directories(savePath + "/renderprogs");
        std::ofstream(savePath + "/renderprogs/fusedprobe.rprog") << fusedProbeProgram;
        host = std::make_unique<twHost>(HostOptions(savePath));
        BindHostServices(host->imports);
        if (!host->EnsureGLContext()) return;
        arGL::BindCoreFunctions();
        arGL::LoadExtensions();
        int type = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM);
        passThrough = dynamic_cast<veRenderProgram*>(hostDeclManager->FindDecl(type, "passThrough", false));
        fused = dynamic_cast<veRenderProgram*>(hostDeclManager->FindDecl(type, "bench/fusedLayerProbe", false));
        framebuffer = hostFramebufferManager->Acquire("_bench_floor", AreaFramebuffer);
        pixels.resize(size_t(AreaSide) * AreaSide * 3);
    }
    ~BlockRig() {
        if (framebuffer != nullptr) hostFramebufferManager->Release(framebuffer);
        host.reset();
        std::error_code error;
        fs::remove_all(savePath, error);
    }

    bool Ready() const {
        return passThrough != nullptr && passThrough->HasProgramObject() && fused != nullptr &&
               fused->HasProgramObject() && framebuffer != nullptr;
    }

    // One area's clears, passes and read-backs, in the compile's order: the
    // accumulations cleared, then each render clears its target and draws;
    // for the probe each render copies its accumulation and draws one pass.
    void DrawArea(twRigWork work) {
        for (int i = 0; i < AccumulationClears; ++i) Clear();
        for (int render = 0; render < DrawingRenders; ++render) {
            if (work == twRigWork::FusedProbe) {
                FusedPass();
                continue;
            }
            Clear();
            int passes = PassesPerRender + (render == 0 ? PropagationPasses : 0);
            for (int pass = 0; pass < passes; ++pass) Pass();
        }
        for (int i = 0; i < ReadBacks; ++i) ReadBack(i);
    }

    // Seconds to draw the areas of a block.
    double DrawBlock(twRigWork work) {
        auto start = std::chrono::steady_clock::now();
        for (int area = 0; area < AreasPerBlock; ++area) DrawArea(work);
        gl.glFinish();
        return SecondsSince(start);
    }

    int clears = 0, passes = 0;

private:
    void Clear() {
        framebuffer->SelectColorAttachment(NextTarget());
        gl.glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        ++clears;
    }

    // A screen pass, as the renderers draw one: a quad into the next
    // attachment, sampling the one drawn before.
    void Pass() {
        arSurfaceTree::arRenderGuard guard;
        guard.BindTexture(0, *framebuffer->GetColorTexture(target));
        arSurfaceTree::arScreenPass pass(guard, *framebuffer, NextTarget(), AreaSide, AreaSide, passThrough);
        gl.glColor4f(1, 1, 1, 1);
        arSurfaceTree::arUnitCoordinates whole;
        arSurfaceTree::arScreenPass::DrawQuad(&whole, 1);
        ++passes;
    }

    // A render of the probe: the accumulation copied into the next attachment
    // inside GL, then the fused pass into it, sampling five attachments drawn before.
    void FusedPass() {
        int accumulation = target;
        arSurfaceTree::arRenderGuard guard;
        arSurfaceTree::arScreenPass pass(guard, *framebuffer, NextTarget(), AreaSide, AreaSide, fused);
        pass.CopyIntoTarget(guard, accumulation);
        for (int unit = 0; unit < FusedUnits; ++unit)
            guard.BindTexture(unit, *framebuffer->GetColorTexture((target + 1 + unit) % Attachments));
        gl.glColor4f(1, 1, 1, 1);
        arSurfaceTree::arUnitCoordinates whole[2];
        arSurfaceTree::arScreenPass::DrawQuad(whole, 2);
        ++passes;
    }

    void ReadBack(int attachment) {
        framebuffer->GetColorTexture(attachment)->Bind();
        gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
        hostImageService->UnbindTexture();
        benchmark::DoNotOptimize(pixels.data());
    }

    int NextTarget() { return target = (target + 1) % Attachments; }

    static constexpr int FusedUnits = 5;

    std::string savePath;
    std::unique_ptr<twHost> host;
    veRenderProgram* passThrough = nullptr;
    veRenderProgram* fused = nullptr;
    veFramebuffer* framebuffer = nullptr;
    std::vector<uint8_t> pixels;
    int target = 0;
};

void BM_LlvmpipeFloor(benchmark::State& state) {
    BlockRig rig;
    if (!rig.Ready()) {
        state.SkipWithError("no GL context, pass-through or probe program, or framebuffer");
        return;
    }
    double seconds = 0;
    for (auto _ : state) seconds += rig.DrawBlock(twRigWork::Floor);
    if (rig.clears != ClearsPerArea * AreasPerBlock * state.iterations() ||
        rig.passes != PassesPerArea * AreasPerBlock * state.iterations()) {
        state.SkipWithError("the floor drew another number of clears or passes than planned");
        return;
    }
    int blocks = int(state.iterations());
    SetCounters(state, seconds, blocks);
    floorSecondsPerBlock = seconds / blocks;
}

void BM_FusedPassProbe(benchmark::State& state) {
    BlockRig rig;
    if (!rig.Ready()) {
        state.SkipWithError("no GL context, pass-through or probe program, or framebuffer");
        return;
    }
    double seconds = 0;
    for (auto _ : state) seconds += rig.DrawBlock(twRigWork::FusedProbe);
    SetCounters(state, seconds, int(state.iterations()));
}

// Runs the body with standard output going to a file, so that the compile's
// progress does not mix into the benchmark's table.
template <typename Body>
void WithStdoutTo(const std::string& fileName, Body body) {
    fflush(stdout);
    FILE* log = fopen(fileName.c_str(), "w");
    int saved = dup(1);
    if (log != nullptr) dup2(fileno(log), 1);
    body();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    if (log != nullptr) fclose(log);
}

// Why the compile in savePath failed, or empty when both block files are there whole.
std::string CompileFault(const twHost& host, const std::string& savePath, const twDemoBlock& block) {
    if (host.Failed() || !host.QuitRequested()) return "the compile failed; its output is in " + savePath;
    for (const char* name : block.files) {
        std::error_code error;
        if (fs::file_size(savePath + "/" + name, error) != BlockFileBytes)
            return std::string("missing or short block file ") + name + " in " + savePath;
    }
    return "";
}

// Writes the demo's tree without its road nodes (the last two, each after its
// comment line) into the save folder; false when the tree has none.
bool WriteTreeWithoutRoads(const std::string& savePath) {
    std::ifstream file(SourcePath("examples/demo/maps/demo.sft"));
    std::string tree((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t road = tree.find("arNode \"valley road\"");
    size_t comment = road == std::string::npos ? road : tree.rfind("\n\t//", road);
    size_t end = tree.rfind('}');
    if (comment == std::string::npos || end == std::string::npos || end < road) return false;
    fs::create_directories(savePath + "/maps");
    std::ofstream(savePath + "/maps/demo.sft") << tree.substr(0, comment + 1) << tree.substr(end);
    return true;
}

bool DemoAssetsMissing(benchmark::State& state) {
    if (fs::exists(SourcePath("examples/demo/models/terrain/demo.obj"))) return false;
    state.SkipWithError("the demo assets are missing: run 'build/make_demo_assets examples/demo'");
    return true;
}

// Compiles the block on a fresh host over a fresh save folder and returns the
// seconds the compile command took; -1 with the state's error set when it failed.
double CompileOnce(benchmark::State& state, const twDemoBlock& block, bool withRoads) {
    std::string savePath = MakeSaveFolder();
    if (!withRoads && !WriteTreeWithoutRoads(savePath)) {
        state.SkipWithError("the demo's tree has no road nodes to leave out");
        return -1;
    }
    auto host = std::make_unique<twHost>(HostOptions(savePath));
    if (!host->LoadModule() || !host->EnsureGLContext()) {
        state.SkipWithError("no module or no GL context");
        return -1;
    }
    auto start = std::chrono::steady_clock::now();
    WithStdoutTo(savePath + "/compile.log", [&] { host->RunCommandText(block.command); });
    double seconds = SecondsSince(start);

    std::string fault = CompileFault(*host, savePath, block);
    host.reset();
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        return -1;
    }
    std::error_code error;
    fs::remove_all(savePath, error);
    return seconds;
}

// Compiles the block once per iteration; only the compile command is timed.
void CompileDemo(benchmark::State& state, const twDemoBlock& block, bool withRoads) {
    if (DemoAssetsMissing(state)) return;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double compile = CompileOnce(state, block, withRoads);
        if (compile < 0) break;
        seconds += compile;
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    int blocks = int(state.iterations());
    SetCounters(state, seconds, blocks);
    if (floorSecondsPerBlock > 0) state.counters["x_floor"] = seconds / blocks / floorSecondsPerBlock;
}

void BM_CompileDemoBlock(benchmark::State& state) { CompileDemo(state, firstBlock, true); }

void BM_CompileValleyBlock(benchmark::State& state) { CompileDemo(state, valleyBlock, state.range(0) != 0); }

// One repetition: the floor, the probe and the compile of block (0, 0), one
// after another; the rig is gone before the compile's host is made.
void BM_BlockSideBySide(benchmark::State& state) {
    if (DemoAssetsMissing(state)) return;
    double floor = 0, probe = 0, compile = 0;
    for (auto _ : state) {
        {
            BlockRig rig;
            if (!rig.Ready()) {
                state.SkipWithError("no GL context, pass-through or probe program, or framebuffer");
                break;
            }
            floor += rig.DrawBlock(twRigWork::Floor);
            probe += rig.DrawBlock(twRigWork::FusedProbe);
        }
        double seconds = CompileOnce(state, firstBlock, true);
        if (seconds < 0) break;
        compile += seconds;
    }
    if (state.error_occurred()) return;
    double blocks = double(state.iterations());
    state.counters["compile_s"] = compile / blocks;
    state.counters["floor_s"] = floor / blocks;
    state.counters["probe_s"] = probe / blocks;
    state.counters["x_floor"] = compile / floor;
    state.counters["x_probe"] = compile / probe;
    state.counters["floor_x_probe"] = floor / probe;
}

double Smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double Largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The floor first: ru_maxrss only grows, and the compile's peak is the larger.
BENCHMARK(BM_LlvmpipeFloor)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusedPassProbe)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileDemoBlock)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockSideBySide)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileValleyBlock)->Arg(1)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
