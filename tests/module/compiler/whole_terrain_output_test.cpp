// The whole-terrain passes' files end to end through twhost: their previews,
// and a file that cannot be written failing the compile and leaving nothing
// under its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <stb/stb_image.h>

#include "host/surface_type_picture.h"
#include "module/compiler/compile_support.h"
#include "support/limits.h"

namespace {

namespace fs = std::filesystem;

// What stands in the way of the files: a folder in the save folder, or a
// limit on the size of a file (as a full disk), which the 4 MB surface-type
// file and detail mask pass and the 2 x 2 detail texture does not.
enum class Obstacle { StmNameTaken, DiskFull, NoBroadmapsFolder, DetailMaskNameTaken };

struct OutputFailureCase {
    const char* label;
    Obstacle obstacle;
    std::vector<const char*> warnings;
    std::vector<std::string> written;  // the files under maps/ and broadmaps/ afterwards
};

const OutputFailureCase outputFailureCases[] = {
    {"a folder holds the stm's name",
     Obstacle::StmNameTaken,
     {"could not write 'maps/flat.stm': renaming", "arTilewrightWorker::GenerateSurfaceTypeMap : Failed to write"},
     {"broadmaps/flat_lit_detail.tga", "broadmaps/flat_lit_detailmask.tga", "maps/flat.sft"}},
    {"a full disk",
     Obstacle::DiskFull,
     {"could not write 'maps/flat.stm': File too large",
      "arTilewrightWorker::GenerateSurfaceTypeMap : Failed to write 'maps/flat.stm'",
      "could not write 'broadmaps/flat_lit_detailmask.tga': File too large",
      "Failed to write 'broadmaps/flat_lit_detailmask.tga'"},
     {"broadmaps/flat_lit_detail.tga", "maps/flat.sft", "maps/flat.stm"}},
    {"broadmaps/ cannot be made",
     Obstacle::NoBroadmapsFolder,
     {"Failed to write 'broadmaps/flat_lit_detailmask.tga'", "Failed to write 'broadmaps/flat_lit_detail.tga'"},
     {"broadmaps", "maps/flat.sft", "maps/flat.stm"}},
    {"a folder holds the detail mask's name",
     Obstacle::DetailMaskNameTaken,
     {"Failed to write 'broadmaps/flat_lit_detailmask.tga'"},
     {"broadmaps/flat_lit_detail.tga", "maps/flat.sft", "maps/flat.stm"}},
};

void PrintTo(const OutputFailureCase& c, std::ostream* os) { *os << c.label; }

class WholeTerrainOutputs : public twCompileTest {
protected:
    // maps/flat.sft: a green layer of type "grass" over the left half of a flat terrain.
    void WriteGrassTree() const {
        WriteFile("models/terrain/flat.obj", FlatTerrainObj(1024, 1024));
        WriteFile("textures/grass.tga", SolidTarga({0, 200, 0}));
        WriteFile("textures/left.tga", TargaFile(64, 64, [](int x, int) {
                      return x < 32 ? std::array<uint8_t, 3>{255, 255, 255} : std::array<uint8_t, 3>{};
                  }));
        WriteFile("maps/flat.sft", FlatTree(ImageLayerNode("grass", ImageSlot("diffuse", "textures/grass.tga") +
                                                                        ImageSlot("distribution", "textures/left.tga") +
                                                                        "\t\t\t\tsurfaceType grass\n")));
    }
};

struct Preview {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;  // as many bytes a texel as the file has channels

    std::vector<int> At(int x, int y) const {
        const uint8_t* texel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
        return std::vector<int>(texel, texel + channels);
    }
};

Preview ReadPNG(const std::string& path) {
    Preview preview;
    unsigned char* pixels = stbi_load(path.c_str(), &preview.width, &preview.height, &preview.channels, 0);
    if (pixels == nullptr) return preview;
    preview.pixels.assign(pixels, pixels + size_t(preview.width) * size_t(preview.height) * size_t(preview.channels));
    stbi_image_free(pixels);
    return preview;
}

TEST_F(WholeTerrainOutputs, PreviewsOfTheSurfaceTypesAndTheDetailFiles) {
    WriteGrassTree();
    twCommandResult result = Compile({}, "-notex -stm -dtm maps/flat", "--preview");
    ASSERT_EQ(0, result.status) << result.output;

    // The mask in the colours of the types beside a legend: grass on the left, no type on the right.
    Preview types = ReadPNG(SavePath() + "/maps/flat_stm_types.png");
    ASSERT_EQ(3, types.channels) << "maps/flat_stm_types.png";
    EXPECT_GT(types.width, 1024);
    EXPECT_EQ(1024, types.height);
    std::array<unsigned char, 3> grass = SurfaceTypeColour(0);
    EXPECT_EQ((std::vector<int>{grass[0], grass[1], grass[2]}), types.At(100, 500));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), types.At(900, 500));

    Preview diffuse = ReadPNG(SavePath() + "/maps/flat_stm_diffuse.png");
    ASSERT_EQ(3, diffuse.channels) << "maps/flat_stm_diffuse.png";
    EXPECT_EQ(1024, diffuse.width);
    EXPECT_EQ((std::vector<int>{0, 200, 0}), diffuse.At(100, 500));
    EXPECT_EQ((std::vector<int>{255, 128, 0}), diffuse.At(900, 500)) << "the clear colour";

    // The four channels of the mask as red, green, blue, alpha: the layer draws into channel 0.
    Preview mask = ReadPNG(SavePath() + "/broadmaps/flat_lit_detailmask.png");
    ASSERT_EQ(4, mask.channels) << "broadmaps/flat_lit_detailmask.png";
    EXPECT_EQ(1024, mask.width);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 0}), mask.At(100, 500));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), mask.At(900, 500));

    Preview detail = ReadPNG(SavePath() + "/broadmaps/flat_lit_detail.png");
    ASSERT_EQ(4, detail.channels) << "broadmaps/flat_lit_detail.png";
    EXPECT_EQ(2, detail.width);
    EXPECT_EQ((std::vector<int>{127, 127, 127, 127}), detail.At(1, 1));
}

class WholeTerrainOutputFailure : public WholeTerrainOutputs,
                                  public ::testing::WithParamInterface<OutputFailureCase> {};

TEST_P(WholeTerrainOutputFailure, FailsTheCompileAndLeavesNothingUnderTheName) {
    const OutputFailureCase& c = GetParam();
    WriteGrassTree();
    // A surface-type file of an earlier compile, which a failed one leaves as it was.
    const std::string earlier = "an earlier surface-type file";
    switch (c.obstacle) {
    case Obstacle::StmNameTaken: fs::create_directories(SavePath() + "/maps/flat.stm"); break;
    case Obstacle::DiskFull: WriteFile("maps/flat.stm", earlier); break;
    case Obstacle::NoBroadmapsFolder: WriteFile("broadmaps", "a file where the folder would be"); break;
    case Obstacle::DetailMaskNameTaken:
        fs::create_directories(SavePath() + "/broadmaps/flat_lit_detailmask.tga");
        break;
    }

    auto compile = [&] { return Compile({}, "-notex -stm -dtm maps/flat"); };
    twCommandResult result;
    if (c.obstacle == Obstacle::DiskFull) {
        twProcessLimit limit = twProcessLimit::FileSize(1 << 20);
        result = compile();
    } else {
        result = compile();
    }
    EXPECT_EQ(1, result.status) << "no quit after a failed file\n" << result.output;
    for (const char* warning : c.warnings)
        EXPECT_NE(result.output.find(std::string("WARNING: ") + warning), std::string::npos) << warning << "\n"
                                                                                             << result.output;
    EXPECT_EQ(result.output.find("seconds for tilewright"), std::string::npos) << result.output;

    std::vector<std::string> files = FilesUnder(SavePath());
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& name) {
                                   return name.rfind("maps/", 0) != 0 && name.rfind("broadmaps", 0) != 0;
                               }),
                files.end());
    EXPECT_EQ(c.written, files);
    if (c.obstacle == Obstacle::DiskFull) {
        std::vector<uint8_t> stm = MapFile("flat.stm");
        EXPECT_EQ(earlier, std::string(stm.begin(), stm.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeTerrainOutputFailure, ::testing::ValuesIn(outputFailureCases));

}  // namespace
