// Paging 512 × 512 regions out of an 8192 × 8192 24-bit Targa file (192 MiB,
// bottom row first), in MB/s of file rows read, against reading the same
// rows with plain read calls. The regions cycle through 16 places, so every
// page-in reads its rows again; the file stays in the page cache after the
// first round, so the figures are of the reading path, not of the disk.
//
//   PageInRegion       the Targa source's page-in: rows read, converted to
//                      RGB, flipped, and bound (its texture is cached after
//                      the first round)
//   PageInRegionUpload the same with the texture dropped first, so every
//                      page-in also uploads 768 KiB to GL
//   ReadRegion         the reader alone: rows read, converted, flipped
//   PlainReadRows      pread of the same rows, one call per row
//   PlainReadBlock     pread of the same rows in one call
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "gl/ar_gl_table.h"
#include "host/host.h"
#include "lib/targa.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_targa_file.h"
#include "surfacetree/images/ar_texture_tga.h"
#include "tool/ar_surface_tree_system.h"

namespace {

using namespace arSurfaceTree;

constexpr int FileSide = 8192;
constexpr int RegionSide = 512;
constexpr int Places = 16;
constexpr int64_t RowBytes = int64_t(FileSide) * 3;
constexpr int64_t RegionRowBytes = RegionSide * RowBytes;
const char* const FileName = "textures/large.tga";

// The region of place i: a column and band of the image.
arImageRegion Place(int i) { return {int64_t(i % 4) * 2048 + 100, int64_t(i) * 500, RegionSide, RegionSide}; }

// A host over a temporary save folder holding the large file, with the
// surface tree system started; made once for all benchmarks.
class PagingHost {
public:
    PagingHost() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twbench-XXXXXX").string();
        savePath = mkdtemp(pattern.data());
        twHostOptions options;
        options.savePath = savePath;
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        if (!host->EnsureGLContext()) throw std::runtime_error("no GL context for the benchmark");
        arGL::BindCoreFunctions();
        arGL::LoadExtensions();
        arConsoleVariable::RegisterStaticVariables();
        WriteLargeFile();
        arSurfaceTreeSystem::Startup(true);
    }
    ~PagingHost() {
        arSurfaceTreeSystem::Shutdown();
        host.reset();
        std::filesystem::remove_all(savePath);
    }

    std::string Path() const { return savePath + "/" + FileName; }

private:
    void WriteLargeFile() const {
        std::filesystem::create_directories(savePath + "/textures");
        std::ofstream file(Path(), std::ios::binary);
        uint8_t header[veTargaHeader::size];
        veTargaHeader{0, 0, 2, FileSide, FileSide, 24, 0}.Encode(header);  // rows bottom-up
        file.write(reinterpret_cast<const char*>(header), sizeof(header));
        std::vector<char> row(static_cast<size_t>(RowBytes));
        for (int y = 0; y < FileSide; ++y) {
            for (size_t i = 0; i < row.size(); ++i) row[i] = char(i * 7 + y);
            file.write(row.data(), std::streamsize(row.size()));
        }
    }

    std::string savePath;
    std::unique_ptr<twHost> host;
};

PagingHost& Host() {
    static PagingHost host;
    return host;
}

void PageIn(benchmark::State& state, bool dropTexture) {
    Host();
    arTextureTGA source(0, FileName);
    int place = 0;
    for (auto _ : state) {
        if (dropTexture) arImageManager::Get().ReleaseSource(&source);
        arImageRegion region = Place(place++ % Places);
        if (!source.PageInRegion(int(region.x), int(region.y), RegionSide, RegionSide, 0, 4)) {
            state.SkipWithError("page-in failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * RegionRowBytes);
}

void PageInRegion(benchmark::State& state) { PageIn(state, false); }
void PageInRegionUpload(benchmark::State& state) { PageIn(state, true); }

void ReadRegion(benchmark::State& state) {
    arTargaFile file;
    if (file.OpenOSPath(Host().Path().c_str(), FileName) != arTargaFile::OPENED) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<uint8_t> texels(size_t(RegionSide) * RegionSide * 3), row(static_cast<size_t>(RowBytes));
    int place = 0;
    for (auto _ : state) {
        bool read = file.ReadRegion(Place(place++ % Places), texels.data(), 3, row.data());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * RegionRowBytes);
}

// The first byte offset of the rows of place i in the file.
off_t RowsOffset(int i) { return off_t(18 + (FileSide - Place(i).y - RegionSide) * RowBytes); }

void PlainRead(benchmark::State& state, bool rowByRow) {
    int descriptor = open(Host().Path().c_str(), O_RDONLY);
    std::vector<char> buffer(static_cast<size_t>(RegionRowBytes));
    int place = 0;
    for (auto _ : state) {
        off_t offset = RowsOffset(place++ % Places);
        if (rowByRow) {
            for (int row = 0; row < RegionSide; ++row)
                benchmark::DoNotOptimize(pread(descriptor, buffer.data(), size_t(RowBytes), offset + row * RowBytes));
        } else {
            benchmark::DoNotOptimize(pread(descriptor, buffer.data(), buffer.size(), offset));
        }
    }
    close(descriptor);
    state.SetBytesProcessed(state.iterations() * RegionRowBytes);
}

void PlainReadRows(benchmark::State& state) { PlainRead(state, true); }
void PlainReadBlock(benchmark::State& state) { PlainRead(state, false); }

BENCHMARK(PageInRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(PageInRegionUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadRows)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadBlock)->Unit(benchmark::kMillisecond);

}  // namespace
