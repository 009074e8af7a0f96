// tilewright-diff: what changed between two compiles. Compares the Broadmap
// blocks ("<map>_d_<bx>_<by>.tga", "<map>_local_<bx>_<by>.tga") of two save
// folders: one line per block with its PSNR and largest difference, a heat
// map per map of where they differ, and a summary line.
//   tilewright-diff [--heatmap-dir DIR] A B
// Exit status: 0 when the blocks are identical, 1 when they differ, 2 for a
// bad command line or a folder that cannot be read.
#include <stb/stb_image_write.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "api/output_names.h"
#include "tools/diff/block_diff.h"

namespace fs = std::filesystem;

namespace {

// Side of a block in the heat map, in pixels.
constexpr int heatCellsPerBlock = 256;

struct twBlockKey {
    std::string map;
    int bx, by;
    bool operator<(const twBlockKey& other) const {
        return std::tie(map, bx, by) < std::tie(other.map, other.bx, other.by);
    }
};

// The block files under a folder, by their names relative to it.
std::set<std::string> BlockFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).generic_string();
        if (entry.is_regular_file() && veOutputName::ParseBlock(name)) names.insert(name);
    }
    return names;
}

twBlockKey KeyOf(const std::string& name) {
    veOutputName block = *veOutputName::ParseBlock(name);
    return {block.map, block.bx, block.by};
}

// One map's heat map: block (bx, by) at row bx and column by, as the previews
// lay them out. Grey where the blocks agree, red to yellow to white as the
// difference grows (on a log scale, so that a difference of 1 shows), black
// where no block was compared.
class twHeatMap {
public:
    void Add(const twBlockKey& block, const twBlockDiff& diff) {
        std::vector<uint8_t>& cells = blocks[{block.bx, block.by}];
        cells.resize(diff.cells.size());
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = std::max(cells[i], diff.cells[i]);
    }

    bool Write(const std::string& path) const {
        int rows = 0, columns = 0;
        for (const auto& [position, cells] : blocks) {
            rows = std::max(rows, position.first + 1);
            columns = std::max(columns, position.second + 1);
        }
        int width = columns * heatCellsPerBlock, height = rows * heatCellsPerBlock;
        std::vector<uint8_t> pixels(size_t(width) * height * 3, 0);
        for (const auto& [position, cells] : blocks)
            for (int y = 0; y < heatCellsPerBlock; ++y)
                for (int x = 0; x < heatCellsPerBlock; ++x) {
                    size_t at = (size_t(position.first * heatCellsPerBlock + y) * width +
                                 position.second * heatCellsPerBlock + x) *
                                3;
                    Colour(cells.empty() ? 0 : cells[size_t(y) * heatCellsPerBlock + x], &pixels[at]);
                }
        return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
    }

private:
    static void Colour(uint8_t difference, uint8_t* rgb) {
        if (difference == 0) {
            rgb[0] = rgb[1] = rgb[2] = 64;
            return;
        }
        double heat = std::log2(1.0 + difference) / 8.0;  // 1 → 0.125, 255 → 1
        rgb[0] = uint8_t(std::min(255.0, 160 + heat * 400));
        rgb[1] = uint8_t(std::clamp((heat - 0.25) * 340, 0.0, 255.0));
        rgb[2] = uint8_t(std::clamp((heat - 0.75) * 1020, 0.0, 255.0));
    }

    std::map<std::pair<int, int>, std::vector<uint8_t>> blocks;
};

struct twSummary {
    int compared = 0, differing = 0, largest = 0;
    double lowestPSNR = std::numeric_limits<double>::infinity();
};

// Compares one block file present in both folders; prints its line.
void CompareBlock(const std::string& name, const fs::path& a, const fs::path& b, twSummary& summary,
                  std::map<std::string, twHeatMap>& heatMaps) {
    twRGBPicture pictureA, pictureB;
    std::string error;
    ++summary.compared;
    if (!LoadRGBPicture((a / name).string(), pictureA, error) ||
        !LoadRGBPicture((b / name).string(), pictureB, error)) {
        printf("%s: cannot be read (%s)\n", name.c_str(), error.c_str());
        ++summary.differing;
        return;
    }
    twBlockDiff diff = DiffPictures(pictureA, pictureB, heatCellsPerBlock);
    if (!diff.sameSize) {
        printf("%s: %dx%d against %dx%d\n", name.c_str(), pictureA.width, pictureA.height, pictureB.width,
               pictureB.height);
        ++summary.differing;
        return;
    }
    twBlockKey key = KeyOf(name);
    heatMaps[key.map].Add(key, diff);
    if (diff.Identical()) {
        printf("%s: identical\n", name.c_str());
        return;
    }
    printf("%s: PSNR %.2f dB, largest difference %d\n", name.c_str(), diff.psnr, diff.largest);
    ++summary.differing;
    summary.largest = std::max(summary.largest, diff.largest);
    summary.lowestPSNR = std::min(summary.lowestPSNR, diff.psnr);
}

// Writes "<map>_diff.png" (the map's path with '/' as '_') into the folder.
void WriteHeatMaps(const std::map<std::string, twHeatMap>& heatMaps, const fs::path& folder) {
    for (const auto& [map, heatMap] : heatMaps) {
        std::string name = map;
        std::replace(name.begin(), name.end(), '/', '_');
        fs::path path = folder / (name + "_diff.png");
        if (heatMap.Write(path.string()))
            printf("heat map: %s\n", path.c_str());
        else
            fprintf(stderr, "tilewright-diff: cannot write the heat map '%s'\n", path.c_str());
    }
}

int Diff(const fs::path& a, const fs::path& b, const fs::path& heatMapFolder) {
    std::set<std::string> namesA = BlockFiles(a), namesB = BlockFiles(b);
    std::set<std::string> names = namesA;
    names.insert(namesB.begin(), namesB.end());
    twSummary summary;
    std::map<std::string, twHeatMap> heatMaps;
    int missing = 0;
    for (const std::string& name : names) {
        if (namesA.count(name) && namesB.count(name)) {
            CompareBlock(name, a, b, summary, heatMaps);
            continue;
        }
        printf("%s: only in %s\n", name.c_str(), namesA.count(name) ? "A" : "B");
        ++missing;
    }
    WriteHeatMaps(heatMaps, heatMapFolder);
    if (summary.differing == 0 && missing == 0) {
        printf("identical: %d block files compared\n", summary.compared);
        return 0;
    }
    printf("different: %d of %d block files compared differ", summary.differing, summary.compared);
    if (summary.largest > 0)
        printf(" (lowest PSNR %.2f dB, largest difference %d)", summary.lowestPSNR, summary.largest);
    printf(", %d in one folder only\n", missing);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tilewright-diff: compares the Broadmap blocks of two save folders"};
    std::string a, b, heatMapFolder = ".";
    app.add_option("A", a, "the first save folder")->required()->check(CLI::ExistingDirectory);
    app.add_option("B", b, "the second save folder")->required()->check(CLI::ExistingDirectory);
    app.add_option("--heatmap-dir", heatMapFolder, "where the heat maps <map>_diff.png go (default: here)")
        ->check(CLI::ExistingDirectory);
    app.footer("Exit status: 0 identical, 1 different, 2 for a bad command line or an unreadable folder.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    try {
        return Diff(a, b, heatMapFolder);
    } catch (const fs::filesystem_error& error) {
        fprintf(stderr, "tilewright-diff: %s\n", error.what());
        return 2;
    }
}
