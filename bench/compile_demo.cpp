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
//   BM_BlockSideBySide   per repetition, one after another, so that their
//                        ratios come from one moment of a machine that others
//                        share: the floor, the fused probe and the compile of
//                        block (0, 0) in this process, then the block's share
//                        of the machine with every core busy, P processes at
//                        once, each with one llvmpipe thread (LP_NUM_THREADS=1),
//                        P the machine's hardware threads or TW_BENCH_PROCESSES.
//                        Min, median and max over the repetitions of
//                          floor_s, probe_s, compile_s
//                                        seconds per block in this process
//                          x_floor, x_probe, floor_x_probe
//                                        compile over floor, compile over
//                                        probe, floor over probe
//                          jobs_s        P twhost processes compiling the block
//                                        at once, each over a save folder of its
//                                        own: seconds from the first start to
//                                        the last exit, over P
//                          floor_jobs_s  the floor's block drawn in P processes
//                                        at once (this program re-run with
//                                        --draw-floor-block), measured so
//                          x_floor_jobs       jobs_s over floor_s
//                          x_floor_jobs_same  jobs_s over floor_jobs_s
//                          processes     P
//                        The jobs figures include each process's start-up
//                        (module, GL context, programs) and exit, spread over
//                        P; the figures of this process leave them out.
//   BM_CompileValleyBlock/1, /0
//                        the same for block (1, 0), through which the valley
//                        road runs (and the lake lies): /1 with the demo's
//                        tree, /0 with the tree less its two road nodes,
//                        written into the save folder, where it is read
//                        first; the difference is what the roads cost
//
// The program is linked with twhost's heap, in huge pages as twhost's is
// (host/huge_page_heap.cpp; MALLOC_CONF=thp:default runs both without them).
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
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "host/host.h"
#include "services/host_services.h"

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

// Whether the rig drew as many clears and passes as that many blocks of the floor have.
bool DrewFloorAsPlanned(const BlockRig& rig, int64_t blocks) {
    return rig.clears == ClearsPerArea * AreasPerBlock * blocks && rig.passes == PassesPerArea * AreasPerBlock * blocks;
}

void BM_LlvmpipeFloor(benchmark::State& state) {
    BlockRig rig;
    if (!rig.Ready()) {
        state.SkipWithError("no GL context, pass-through or probe program, or framebuffer");
        return;
    }
    double seconds = 0;
    for (auto _ : state) seconds += rig.DrawBlock(twRigWork::Floor);
    if (!DrewFloorAsPlanned(rig, state.iterations())) {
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

// Which of the block's files is missing or short in savePath, or empty when both are there whole.
std::string BlockFilesFault(const std::string& savePath, const twDemoBlock& block) {
    for (const char* name : block.files) {
        std::error_code error;
        if (fs::file_size(savePath + "/" + name, error) != BlockFileBytes)
            return std::string("missing or short block file ") + name + " in " + savePath;
    }
    return "";
}

// Why the compile in savePath failed, or empty when both block files are there whole.
std::string CompileFault(const twHost& host, const std::string& savePath, const twDemoBlock& block) {
    if (host.Failed() || !host.QuitRequested()) return "the compile failed; its output is in " + savePath;
    return BlockFilesFault(savePath, block);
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
// seconds the compile command took; -1 with the state's error set when it
// failed. Only the compile command runs with the benchmark's timing on.
double CompileOnce(benchmark::State& state, const twDemoBlock& block, bool withRoads) {
    state.PauseTiming();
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
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    WithStdoutTo(savePath + "/compile.log", [&] { host->RunCommandText(block.command); });
    double seconds = SecondsSince(start);
    state.PauseTiming();

    std::string fault = CompileFault(*host, savePath, block);
    host.reset();
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        return -1;
    }
    std::error_code error;
    fs::remove_all(savePath, error);
    state.ResumeTiming();
    return seconds;
}

// Compiles the block once per iteration; only the compile command is timed.
void CompileDemo(benchmark::State& state, const twDemoBlock& block, bool withRoads) {
    if (DemoAssetsMissing(state)) return;
    double seconds = 0;
    for (auto _ : state) {
        double compile = CompileOnce(state, block, withRoads);
        if (compile < 0) break;
        seconds += compile;
    }
    if (state.error_occurred()) return;
    int blocks = int(state.iterations());
    SetCounters(state, seconds, blocks);
    if (floorSecondsPerBlock > 0) state.counters["x_floor"] = seconds / blocks / floorSecondsPerBlock;
}

void BM_CompileDemoBlock(benchmark::State& state) { CompileDemo(state, firstBlock, true); }

void BM_CompileValleyBlock(benchmark::State& state) { CompileDemo(state, valleyBlock, state.range(0) != 0); }

// The argument that makes this program draw one block of the floor and exit.
constexpr const char* DrawFloorBlockArgument = "--draw-floor-block";

// This program's child mode: one block of the floor, exit status 0 when it
// drew what was planned.
int DrawFloorBlock() {
    BlockRig rig;
    if (!rig.Ready()) {
        std::fprintf(stderr, "no GL context, pass-through or probe program, or framebuffer\n");
        return EXIT_FAILURE;
    }
    rig.DrawBlock(twRigWork::Floor);
    if (DrewFloorAsPlanned(rig, 1)) return EXIT_SUCCESS;
    std::fprintf(stderr, "the floor drew another number of clears or passes than planned\n");
    return EXIT_FAILURE;
}

// How many processes keep every core busy: TW_BENCH_PROCESSES when set, else
// the machine's hardware threads; 0 when the variable is not a positive number.
int EveryCoreProcesses() {
    const char* text = std::getenv("TW_BENCH_PROCESSES");
    if (text == nullptr) return int(std::max(1u, std::thread::hardware_concurrency()));
    char* end = nullptr;
    long count = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && count > 0 && count <= 4096 ? int(count) : 0;
}

// A process to start: its arguments, the program's path first, and the file
// its standard output and error go to.
struct twProcess {
    std::vector<std::string> arguments;
    std::string outputFile;
};

// Our environment with LP_NUM_THREADS=1: llvmpipe draws on the calling thread only.
std::vector<std::string> OneThreadEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view(*variable).rfind("LP_NUM_THREADS=", 0) != 0) variables.emplace_back(*variable);
    variables.emplace_back("LP_NUM_THREADS=1");
    return variables;
}

// The null-terminated array execve wants, pointing into the words.
std::vector<char*> WordPointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the process in the environment; -1 when it could not start.
pid_t StartProcess(twProcess process, std::vector<std::string> environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, process.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int error = posix_spawn(&pid, process.arguments[0].c_str(), &actions, nullptr,
                            WordPointers(process.arguments).data(), WordPointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits for the process; true when it exited with status 0.
bool ExitedCleanly(pid_t pid) {
    int status = 0;
    pid_t waited;
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What running processes at once took: the seconds from the first start to
// the last exit, and the first process that did not start or exit cleanly
// (-1 when every one did).
struct twRunAtOnce {
    double seconds = 0;
    int firstFailed = -1;
};

// Starts every process at once, each with one llvmpipe thread, and waits for all.
twRunAtOnce RunAtOnce(const std::vector<twProcess>& processes) {
    std::vector<std::string> environment = OneThreadEnvironment();
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> started;
    for (const twProcess& process : processes) started.push_back(StartProcess(process, environment));
    twRunAtOnce run;
    for (size_t i = 0; i < started.size(); ++i) {
        bool clean = started[i] > 0 && ExitedCleanly(started[i]);
        if (!clean && run.firstFailed < 0) run.firstFailed = int(i);
    }
    run.seconds = SecondsSince(start);
    return run;
}

// The twhost command line of the block's compile with the options HostOptions gives a host.
std::vector<std::string> TwhostArguments(const twHostOptions& options, const twDemoBlock& block) {
    std::vector<std::string> arguments = {std::string(TW_BINARY_DIR) + "/twhost", "--save", options.savePath};
    arguments.insert(arguments.end(), {"--base", options.baseFolder, "--module", options.modulePath});
    for (const std::string& folder : options.gameFolders) arguments.insert(arguments.end(), {"--game", folder});
    std::istringstream words(block.command);
    arguments.insert(arguments.end(), std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    return arguments;
}

// Compiles the block in as many twhost processes at once, each over a fresh
// save folder; seconds per block, or -1 with the state's error set and the
// faulty compile's save folder kept.
double CompileEveryCoreBusy(benchmark::State& state, const twDemoBlock& block, int processes) {
    std::vector<std::string> folders;
    std::vector<twProcess> compiles;
    for (int i = 0; i < processes; ++i) {
        folders.push_back(MakeSaveFolder());
        compiles.push_back({TwhostArguments(HostOptions(folders.back()), block), folders.back() + "/compile.log"});
    }
    twRunAtOnce run = RunAtOnce(compiles);
    std::string faultyFolder = run.firstFailed < 0 ? "" : folders[size_t(run.firstFailed)];
    std::string fault = faultyFolder.empty() ? "" : "twhost failed; its output is in " + faultyFolder;
    for (size_t i = 0; i < folders.size() && fault.empty(); ++i)
        if (!(fault = BlockFilesFault(folders[i], block)).empty()) faultyFolder = folders[i];
    std::error_code error;
    for (const std::string& folder : folders)
        if (folder != faultyFolder) fs::remove_all(folder, error);
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        return -1;
    }
    return run.seconds / processes;
}

// Draws the floor's block in as many processes at once, this program re-run
// in its child mode; seconds per block, or -1 with the state's error set.
double FloorEveryCoreBusy(benchmark::State& state, int processes) {
    std::error_code error;
    std::string self = fs::read_symlink("/proc/self/exe", error).string();
    twRunAtOnce run =
        RunAtOnce(std::vector<twProcess>(size_t(processes), {{self, DrawFloorBlockArgument}, "/dev/null"}));
    if (error || run.firstFailed >= 0) {
        state.SkipWithError("a process drawing the floor failed; run this program with --draw-floor-block to see why");
        return -1;
    }
    return run.seconds / processes;
}

// Seconds per block of each figure, summed over the iterations.
struct twSideBySide {
    double floor = 0, probe = 0, compile = 0, jobs = 0, floorJobs = 0;
};

// One iteration: the floor, the probe and the compile of block (0, 0) in this
// process, one after another (the rig is gone before the compile's host is
// made), then the compile and the floor with every core busy; false with the
// state's error set when one failed.
bool MeasureSideBySide(benchmark::State& state, int processes, twSideBySide& sums) {
    {
        BlockRig rig;
        if (!rig.Ready()) {
            state.SkipWithError("no GL context, pass-through or probe program, or framebuffer");
            return false;
        }
        sums.floor += rig.DrawBlock(twRigWork::Floor);
        sums.probe += rig.DrawBlock(twRigWork::FusedProbe);
    }
    double compile = CompileOnce(state, firstBlock, true);
    if (compile < 0) return false;
    sums.compile += compile;
    double jobs = CompileEveryCoreBusy(state, firstBlock, processes);
    if (jobs < 0) return false;
    sums.jobs += jobs;
    double floorJobs = FloorEveryCoreBusy(state, processes);
    if (floorJobs < 0) return false;
    sums.floorJobs += floorJobs;
    return true;
}

void BM_BlockSideBySide(benchmark::State& state) {
    if (DemoAssetsMissing(state)) return;
    int processes = EveryCoreProcesses();
    if (processes == 0) {
        state.SkipWithError("TW_BENCH_PROCESSES is not a positive number");
        return;
    }
    twSideBySide sums;
    for (auto _ : state)
        if (!MeasureSideBySide(state, processes, sums)) break;
    if (state.error_occurred()) return;
    double blocks = double(state.iterations());
    state.counters["floor_s"] = sums.floor / blocks;
    state.counters["probe_s"] = sums.probe / blocks;
    state.counters["compile_s"] = sums.compile / blocks;
    state.counters["x_floor"] = sums.compile / sums.floor;
    state.counters["x_probe"] = sums.compile / sums.probe;
    state.counters["floor_x_probe"] = sums.floor / sums.probe;
    state.counters["jobs_s"] = sums.jobs / blocks;
    state.counters["floor_jobs_s"] = sums.floorJobs / blocks;
    state.counters["x_floor_jobs"] = sums.jobs / sums.floor;
    state.counters["x_floor_jobs_same"] = sums.jobs / sums.floorJobs;
    state.counters["processes"] = processes;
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

// Run with --draw-floor-block, the program is a child of BM_BlockSideBySide
// drawing one block of the floor; otherwise it runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == DrawFloorBlockArgument) return DrawFloorBlock();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
