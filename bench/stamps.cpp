// Stamps in a whole compile of one block of the demo terrain (block 0, 0 at
// -r 8192: 64 areas of 512 x 512), through the real host and module. The tree
// is the demo's grass layer, with or without a stamp node over an Imprint file
// of 10 000 boulders written by the benchmark:
//
//   BM_BlockWithoutStamps     the grass layer alone
//   BM_BlockWithStamps        10 000 stamps, a tenth of them inside the block
//   BM_BlockWithDistantStamps 10 000 stamps, none touching the block
//
// Each reports seconds per block, and the runs with stamps the number of
// stamp-and-area pairs whose bounds touch (each costs one draw per pass).
// Every area still looks at every stamp, but
// only to place it: a stamp whose pixel bounds miss the area is skipped before
// anything is bound or drawn, so the distant stamps cost the stamp node's own
// per-area work (its framebuffer; an area no stamp draws in is left alone) and
// little more, and the stamps that touch the block cost one draw per pass and
// area they touch, drawn in batches of stamps that do not overlap, one batch
// of draws for llvmpipe each. The demo assets must be there (build/make_demo_assets
// examples/demo); the stamps use the demo's material "demo_boulder".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/host.h"

namespace {

namespace fs = std::filesystem;

constexpr int NumStamps = 10000;
constexpr int StampsInBlock = NumStamps / 10;
// Broadmap texture space of block 0, 0, and a margin that keeps a distant
// stamp (64 texels of 8192 across) clear of it.
constexpr float BlockEnd = 0.5f;
constexpr float Margin = 0.02f;
// Texels of the Broadmap, of an area, and of the boulder's side.
constexpr float Resolution = 8192;
constexpr int AreaSide = 512;
constexpr int AreasPerSide = 8;
constexpr float BoulderSide = 64;

const char* const CompileCommand = "tilewright -r 8192 -rx 0 1 -ry 0 1 -quitOnSuccess maps/bench";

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

std::string TreeText(bool withStamps) {
    std::string text =
        "version 5\n{\n\tmodel \"models/terrain/demo.obj\"\n}\narRootNode \"Root\" {\n\tvisible 1\n"
        "\tarNode \"grass\" {\n\t\tvisible 1\n\t\trenderer arImageRenderer {\n\t\t\t{\n"
        "\t\t\t\tdiffuse image arTextureTGA_Properties { name \"textures/demo/grass_d.tga\" }\n"
        "\t\t\t\tlocal image arTextureTGA_Properties { name \"textures/demo/grass_local.tga\" }\n"
        "\t\t\t\ttexScale ( 12 12 )\n\t\t\t}\n\t\t\t{ uvType \"mesh\" }\n\t\t}\n\t}\n";
    if (withStamps)
        text +=
            "\tarNode \"stamps\" {\n\t\tvisible 1\n\t\trenderer arStampNode {\n\t\t\t{\n\t\t\t}\n"
            "\t\t\t{ stampFile \"maps/bench.imprint\" }\n\t\t}\n\t}\n";
    return text + "}\n";
}

// A fixed sequence of numbers in [0, 1).
class Sequence {
public:
    float Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float(state >> 40) / float(1ull << 24);
    }

private:
    uint64_t state = 1;
};

// The areas of block 0, 0 along one axis that a stamp centred at texel
// `centre` reaches, `reach` texels either way.
int AreasReached(float centre, float reach) {
    int first = std::max(0, int(std::floor((centre - reach) / AreaSide)));
    int last = std::min(AreasPerSide - 1, int(std::floor((centre + reach) / AreaSide)));
    return std::max(0, last - first + 1);
}

// 10 000 boulders: `inside` of them in block 0, 0, the rest in the other
// three blocks, clear of it. Counts the pairs of a stamp and an area of the
// block whose bounds touch into areaPairs.
std::string ImprintText(int inside, int& areaPairs) {
    Sequence random;
    std::string text = "imprintFile\nversion 1\n{\n";
    char stamp[256];
    areaPairs = 0;
    for (int i = 0; i < NumStamps; ++i) {
        float s, t;
        if (i < inside) {
            s = random.Next() * BlockEnd;
            t = random.Next() * BlockEnd;
        } else {
            // Right of the block, or below it and anywhere across.
            bool right = random.Next() < 0.5f;
            s = right ? BlockEnd + Margin + random.Next() * (1 - BlockEnd - Margin) : random.Next();
            t = right ? random.Next() : BlockEnd + Margin + random.Next() * (1 - BlockEnd - Margin);
        }
        float angle = random.Next() * 360;
        if (i < inside) {
            float radians = angle * float(M_PI) / 180;
            float reach = BoulderSide / 2 * (std::fabs(std::cos(radians)) + std::fabs(std::sin(radians)));
            areaPairs += AreasReached(s * Resolution, reach) * AreasReached(t * Resolution, reach);
        }
        std::snprintf(stamp, sizeof(stamp),
                      "\tarImprint {\n\t\torigin\t\t( %.6f %.6f )\n\t\tcolor\t\t( 1 1 1 1 )\n\t\tangle\t\t%.1f\n"
                      "\t\tscale\t\t1\n\t\tmaterial\t\"demo_boulder\"\n\t\tflags\t\t0\n\t}\n",
                      double(s), double(t), double(angle));
        text += stamp;
    }
    return text + "}\n";
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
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

// Compiles block 0, 0 of the tree; stampsInside < 0 for the tree without stamps.
void CompileBlock(benchmark::State& state, int stampsInside) {
    if (!fs::exists(SourcePath("examples/demo/models/terrain/demo.obj"))) {
        state.SkipWithError("the demo assets are missing: run 'build/make_demo_assets examples/demo'");
        return;
    }
    double seconds = 0;
    int areaPairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string savePath = MakeSaveFolder();
        WriteFile(savePath + "/maps/bench.sft", TreeText(stampsInside >= 0));
        if (stampsInside >= 0) WriteFile(savePath + "/maps/bench.imprint", ImprintText(stampsInside, areaPairs));
        auto host = std::make_unique<twHost>(HostOptions(savePath));
        if (!host->LoadModule() || !host->EnsureGLContext()) {
            state.SkipWithError("no module or no GL context");
            break;
        }
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        WithStdoutTo(savePath + "/compile.log", [&] { host->RunCommandText(CompileCommand); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        bool failed = host->Failed() || !host->QuitRequested();
        host.reset();
        if (failed) {
            state.SkipWithError(("the compile failed; its output is in " + savePath).c_str());
            break;
        }
        std::error_code error;
        fs::remove_all(savePath, error);
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    state.counters["s_per_block"] = seconds / double(state.iterations());
    if (stampsInside >= 0) state.counters["touching_pairs"] = areaPairs;
}

void BM_BlockWithoutStamps(benchmark::State& state) { CompileBlock(state, -1); }
void BM_BlockWithStamps(benchmark::State& state) { CompileBlock(state, StampsInBlock); }
void BM_BlockWithDistantStamps(benchmark::State& state) { CompileBlock(state, 0); }

BENCHMARK(BM_BlockWithoutStamps)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockWithStamps)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockWithDistantStamps)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
