// The whole-terrain passes' files end to end through twhost: a file that
// cannot be written fails the compile and leaves nothing under its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "module/compiler/compile_support.h"

namespace {

namespace fs = std::filesystem;

// What stands in the way of the files, in the save folder.
enum class Obstacle { StmCannotOpen, StmDiskFull, NoBroadmapsFolder, DetailMaskDiskFull };

struct OutputFailureCase {
    const char* label;
    Obstacle obstacle;
    std::vector<const char*> warnings;
    std::vector<std::string> written;  // the files under maps/ and broadmaps/ afterwards
};

const OutputFailureCase outputFailureCases[] = {
    {"stm cannot be opened",
     Obstacle::StmCannotOpen,
     {"arTilewrightWorker::GenerateSurfaceTypeMap : Failed open output file"},
     {"broadmaps/flat_lit_detail.tga", "broadmaps/flat_lit_detailmask.tga", "maps/flat.sft"}},
    {"stm meets a full disk",
     Obstacle::StmDiskFull,
     {"arTilewrightWorker::GenerateSurfaceTypeMap : Failed to write 'maps/flat.stm'"},
     {"broadmaps/flat_lit_detail.tga", "broadmaps/flat_lit_detailmask.tga", "maps/flat.sft", "maps/flat.stm"}},
    {"broadmaps/ cannot be made",
     Obstacle::NoBroadmapsFolder,
     {"Failed to write 'broadmaps/flat_lit_detailmask.tga'", "Failed to write 'broadmaps/flat_lit_detail.tga'"},
     {"broadmaps", "maps/flat.sft", "maps/flat.stm"}},
    {"detail mask meets a full disk",
     Obstacle::DetailMaskDiskFull,
     {"Failed to write 'broadmaps/flat_lit_detailmask.tga'"},
     {"broadmaps/flat_lit_detail.tga", "maps/flat.sft", "maps/flat.stm"}},
};

void PrintTo(const OutputFailureCase& c, std::ostream* os) { *os << c.label; }

class WholeTerrainOutputFailure : public twCompileTest, public ::testing::WithParamInterface<OutputFailureCase> {};

TEST_P(WholeTerrainOutputFailure, FailsTheCompileAndLeavesNothingUnderTheName) {
    const OutputFailureCase& c = GetParam();
    WriteFile("models/terrain/flat.obj", FlatTerrainObj(1024, 1024));
    WriteFile("textures/grass.tga", SolidTarga({0, 200, 0}));
    WriteFile("maps/flat.sft", FlatTree(ImageLayerNode(
                                   "grass", ImageSlot("diffuse", "textures/grass.tga") + "\t\t\t\tsurfaceType grass\n")));
    // A surface-type file of an earlier compile, which a failed one leaves as it was.
    const std::string earlier = "an earlier surface-type file";
    switch (c.obstacle) {
        case Obstacle::StmCannotOpen: fs::create_directories(savePath + "/maps/flat.stm.tmp"); break;
        case Obstacle::StmDiskFull:
            WriteFile("maps/flat.stm", earlier);
            fs::create_symlink("/dev/full", savePath + "/maps/flat.stm.tmp");
            break;
        case Obstacle::NoBroadmapsFolder: WriteFile("broadmaps", "a file where the folder would be"); break;
        case Obstacle::DetailMaskDiskFull:
            fs::create_directories(savePath + "/broadmaps");
            fs::create_symlink("/dev/full", savePath + "/broadmaps/flat_lit_detailmask.tga.tmp");
            break;
    }

    twCommandResult result = Compile({}, "-notex -stm -dtm maps/flat");
    EXPECT_EQ(1, result.status) << "no quit after a failed file\n" << result.output;
    for (const char* warning : c.warnings)
        EXPECT_NE(result.output.find(std::string("WARNING: ") + warning), std::string::npos)
            << warning << "\n" << result.output;
    EXPECT_EQ(result.output.find("seconds for tilewright"), std::string::npos) << result.output;

    std::vector<std::string> files = FilesUnder(savePath);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& name) {
                                   return name.rfind("maps/", 0) != 0 && name.rfind("broadmaps", 0) != 0;
                               }),
                files.end());
    EXPECT_EQ(c.written, files);
    if (c.obstacle == Obstacle::StmDiskFull) {
        std::vector<uint8_t> stm = MapFile("flat.stm");
        EXPECT_EQ(earlier, std::string(stm.begin(), stm.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeTerrainOutputFailure, ::testing::ValuesIn(outputFailureCases));

}  // namespace
