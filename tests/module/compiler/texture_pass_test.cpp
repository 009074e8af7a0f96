// The texture pass end to end: twhost compiles the small example map on real
// GL and writes real block files. Its tree has no painting node, so every
// texel keeps the clear colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <stb/stb_image.h>

#include "module/compiler/compile_support.h"
#include "support/limits.h"

namespace {

namespace fs = std::filesystem;

// Blue, green, red as read back: diffuse (1, 0.5, 0), local (0.5, 0.5, 1).
const std::array<uint8_t, 3> diffuseClear = {0, 128, 255};
// A clear value of 0.5 is 127.5 of 255 and reads back as 128. The preview test expects the diffuse
// colour the other way round, 255, 128, 0, because its pixels come as red, green, blue.
const std::array<uint8_t, 3> localClear = {255, 128, 128};

class TexturePass : public twCompileTest {
protected:
    // Compiles maps/small of the small example.
    twCommandResult CompileSmall(const std::string& words, const std::string& hostOptions = "") const {
        // The example folder is only the source; what the compile writes lands under SavePath(),
        // where MapFiles looks. The words hold the tilewright options and the map name together,
        // while hostOptions go to twhost itself.
        return Compile({SourcePath("examples/small")}, words, hostOptions);
    }
    // Everything the compiles left in the maps/ folder.
    std::vector<std::string> MapFiles() const { return FilesUnder(SavePath() + "/maps"); }
};

TEST_F(TexturePass, TreeWithoutPaintingNodesGivesTheClearColoursEverywhere) {
    twCommandResult result = CompileSmall("maps/small");
    ASSERT_EQ(0, result.status) << result.output;
    // Each text is searched for from the start of the output, so this checks that the messages
    // appear, not their order. "Block 1 / 1" also shows that the default resolution makes a single
    // block.
    for (const char* text : {"--- Loading SurfaceTree ---\n", "--- Processing ModelSurface ---\n",
                             "  Allocating surfaces...done.\n", "  Condensing surface....done.\n",
                             "--- Rendering block ( 0, 0 ) ---\n", "Block 1 / 1 ( 0, 0 ) written in ",
                             "--- Done in ", "--- Cleaning up ---\n", " seconds for tilewright\n"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;

    EXPECT_EQ((std::vector<std::string>{"small_d_0_0.tga", "small_local_0_0.tga"}), MapFiles());
    const std::pair<const char*, std::array<uint8_t, 3>> blocks[] = {{"small_d_0_0.tga", diffuseClear},
                                                                     {"small_local_0_0.tga", localClear}};
    for (const auto& [name, clear] : blocks) {
        std::vector<uint8_t> file = MapFile(name);
        // Asserted, not just expected, because the lines below copy the first 18 bytes, the length
        // of a Targa header, and then read texels.
        ASSERT_EQ(blockFileSize, file.size()) << name;
        EXPECT_EQ(blockHeader, std::vector<uint8_t>(file.begin(), file.begin() + 18)) << name;
        EXPECT_EQ(clear, BlockTexel(file, 0, 0)) << name;
        EXPECT_EQ(0u, TexelsOtherThan(file, clear)) << name;
    }
}

TEST_F(TexturePass, AnEmptyBlockRangeIsRefusedBeforeAnythingLoads) {
    // A range runs from its first block up to, but not including, its second number, so 1 1 holds
    // none, though block 1 exists at 8192. The missing loading message below shows that the range
    // is checked first.
    twCommandResult result = CompileSmall("-r 8192 -rx 1 1 maps/small");
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(result.output.find("ERROR: tilewright: -rx 1 1 is empty"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("--- Loading SurfaceTree ---"), std::string::npos) << result.output;
    EXPECT_TRUE(MapFiles().empty());
}

TEST_F(TexturePass, OneBlockAtTheLargestResolution) {
    // 4096 blocks a side; the range asks for one of them, and only it is culled.
    twCommandResult result = CompileSmall("-r 16777216 -rx 4095 4096 -ry 0 1 maps/small");
    ASSERT_EQ(0, result.status) << result.output;
    EXPECT_NE(result.output.find("Rendering from block ( 4095, 0 ) to ( 4096, 1 )"), std::string::npos)
        << result.output;
    // Counts the culled blocks by their progress message. Each search starts one character after
    // the last hit, so no message is counted twice.
    size_t culled = 0;
    for (size_t at = result.output.find("Condensing surface"); at != std::string::npos;
         at = result.output.find("Condensing surface", at + 1))
        ++culled;
    EXPECT_EQ(1u, culled) << result.output;
    EXPECT_EQ((std::vector<std::string>{"small_d_4095_0.tga", "small_local_4095_0.tga"}), MapFiles());
    EXPECT_EQ(0u, TexelsOtherThan(MapFile("small_d_4095_0.tga"), diffuseClear));
}

TEST_F(TexturePass, ABlockThatCannotBeWrittenIsSkippedAndFailsTheCompile) {
    // A folder holds the name of block (0, 1)'s diffuse file.
    fs::create_directories(SavePath() + "/maps/small_d_0_1.tga/taken");
    // Blocks are written under a temporary name and then renamed. A file cannot be renamed onto a
    // folder, so this block fails at its last step, after its data was written.
    twCommandResult result = CompileSmall("-r 8192 maps/small");
    EXPECT_EQ(1, result.status) << "no quit after a failed block\n" << result.output;
    // The message for block (1, 1) shows that the run goes on after the failure. The failed blocks
    // are counted and only turn into an error at the end.
    for (const char* text :
         {"could not write 'maps/small_d_0_1.tga': renaming", "Is a directory",
          "Failed to write 'maps/small_d_0_1.tga', skipping block.", "--- Rendering block ( 1, 1 ) ---",
          "arTilewrightWorker::Run : 1 block(s) could not be written"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    std::vector<std::string> files = MapFiles();
    for (const char* name : {"small_d_0_0.tga", "small_d_1_0.tga", "small_d_1_1.tga", "small_local_1_1.tga"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    // The temporary file of the failed rename has to be removed as well.
    for (const std::string& name : files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(0u, TexelsOtherThan(MapFile("small_d_1_1.tga"), diffuseClear));
}

TEST_F(TexturePass, AFullDiskFailsEveryBlockWithTheSystemsReasonAndLeavesNothing) {
    // Declared outside the braces so that it outlives the limit, which is meant to cover the
    // compile alone.
    twCommandResult result;
    {
        // A limit of 1 MiB on file size stands in for the full disk. A block of 4096 x 4096 texels
        // is far larger, so each of the four writes breaks off partway, and the reason given is
        // "File too large".
        twProcessLimit limit = twProcessLimit::FileSize(1 << 20);
        result = CompileSmall("-r 8192 maps/small");
    }
    EXPECT_EQ(1, result.status) << result.output;
    for (const char* text : {"could not write 'maps/small_d_0_0.tga': File too large",
                             "Failed to write 'maps/small_d_1_1.tga', skipping block.",
                             "arTilewrightWorker::Run : 4 block(s) could not be written"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    EXPECT_EQ(std::vector<std::string>{}, MapFiles()) << "no block and no temporary file";
}

TEST_F(TexturePass, PreviewsOfEveryBlockAndOfTheWholeBroadmap) {
    // At 8192 there are 2 x 2 blocks, and -ry 1 2 keeps those whose second number is 1. Previews
    // are an eighth of the size: 4096 becomes 512 for a block and 8192 becomes 1024 for the
    // Broadmap.
    twCommandResult result = CompileSmall("-r 8192 -ry 1 2 maps/small", "--preview");
    ASSERT_EQ(0, result.status) << result.output;
    struct Expected {
        const char* name;
        int width, height;
        std::array<uint8_t, 3> rgb;
    };
    // Only blocks (0, 1) and (1, 1) were compiled: the Broadmap preview shows
    // them in its right column, the left one black. The flat normals, lit from
    // high above the upper left, are one mid grey.
    const Expected previews[] = {
        {"small_d_0_1.png", 512, 512, {255, 128, 0}},       {"small_d_1_1.png", 512, 512, {255, 128, 0}},
        {"small_local_0_1.png", 512, 512, {195, 195, 195}}, {"small_local_1_1.png", 512, 512, {195, 195, 195}},
        {"small_d_preview.png", 1024, 1024, {255, 128, 0}},
    };
    for (const Expected& preview : previews) {
        int width = 0, height = 0, channels = 0;
        std::string path = SavePath() + "/maps/" + preview.name;
        // The final 3 asks for three channels whatever the file holds, so the pixel arithmetic
        // below fits each preview. The channels variable receives the file's own count and is not
        // used.
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(nullptr, pixels) << path;
        EXPECT_EQ(preview.width, width) << preview.name;
        EXPECT_EQ(preview.height, height) << preview.name;
        // The bottom right pixel, at byte (512 * 512 - 1) * 3 = 786429 of a block preview. In the
        // Broadmap preview it belongs to block (1, 1), which was compiled, while the first pixel
        // belongs to block (0, 0), which was not and stays black.
        const unsigned char* lastPixel = pixels + (size_t(width) * height - 1) * 3;
        EXPECT_EQ(preview.rgb, (std::array<uint8_t, 3>{lastPixel[0], lastPixel[1], lastPixel[2]})) << preview.name;
        if (std::string(preview.name) == "small_d_preview.png") {
            EXPECT_EQ((std::array<uint8_t, 3>{0, 0, 0}), (std::array<uint8_t, 3>{pixels[0], pixels[1], pixels[2]}));
        }
        stbi_image_free(pixels);
    }
}

}  // namespace
