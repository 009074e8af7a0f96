// tilewright-diff on real compiles of a small map: the same tree twice, and
// the tree with one more layer, which paints only a patch of the terrain.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <memory>

#include "support/files.h"
#include "support/targa.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// The patch layer's distribution mask: 64 x 64 texels laid once over the
// terrain, white only in this rectangle (columns x0 to x1, rows y0 to y1).
constexpr int maskSide = 64, patchX0 = 40, patchX1 = 56, patchY0 = 8, patchY1 = 24;

std::string ImageNode(const std::string& name, const std::string& slots) {
    return "\tarNode \"" + name + "\" {\n\t\tvisible 1\n\t\trenderer arImageRenderer {\n\t\t\t{\n" + slots +
           "\t\t\t}\n\t\t\t{ uvType \"mesh\" }\n\t\t}\n\t}\n";
}

std::string Slot(const std::string& slot, const std::string& file) {
    return "\t\t\t\t" + slot + " image arTextureTGA_Properties { name \"textures/" + file + "\" }\n";
}

std::string Tree(bool withPatch) {
    std::string nodes = ImageNode("ground", Slot("diffuse", "ground.tga"));
    if (withPatch) nodes += ImageNode("patch", Slot("diffuse", "red.tga") + Slot("distribution", "patch_mask.tga"));
    return "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\narRootNode \"Root\" {\n\tvisible 1\n" + nodes +
           "}\n";
}

class DiffOfTwoCompiles : public ::testing::Test {
protected:
    // Compiles: "same" and "again" the ground alone, "patched" with the patch.
    static void SetUpTestSuite() {
        root = std::make_unique<twTempFolder>("twdiff");
        for (const char* save : {"same", "again", "patched"}) {
            std::string folder = root->Path() + "/" + save;
            root->WriteFile(std::string(save) + "/maps/patch.sft", Tree(std::string(save) == "patched"));
            root->WriteFile(std::string(save) + "/textures/ground.tga", twTarga::TrueColour(4, 4, [](int, int) {
                                                                            return twRGB{90, 120, 60};
                                                                        }).Bytes());
            root->WriteFile(std::string(save) + "/textures/red.tga", twTarga::TrueColour(4, 4, [](int, int) {
                                                                         return twRGB{230, 20, 20};
                                                                     }).Bytes());
            root->WriteFile(std::string(save) + "/textures/patch_mask.tga",
                            twTarga::TrueColour(maskSide, maskSide, [](int x, int y) {
                                bool inside = x >= patchX0 && x < patchX1 && y >= patchY0 && y < patchY1;
                                return inside ? twRGB{255, 255, 255} : twRGB{0, 0, 0};
                            }).Bytes());
            compiles.push_back(RunCommand(BinaryPath("twhost") + " --save " + folder + " --game " +
                                          SourcePath("examples/small") +
                                          " tilewright -r 8192 -quitOnSuccess maps/patch"));
        }
    }
    static void TearDownTestSuite() { root.reset(); }
    void SetUp() override {
        for (const twCommandResult& compile : compiles) ASSERT_EQ(0, compile.status) << compile.output;
    }

    static std::string Folder(const char* save) { return root->Path() + "/" + save; }
    static twCommandResult Diff(const std::string& arguments) {
        return RunCommand(BinaryPath("tilewright-diff") + " --heatmap-dir " + root->Path() + " " + arguments);
    }

    static std::unique_ptr<twTempFolder> root;
    static std::vector<twCommandResult> compiles;
};

std::unique_ptr<twTempFolder> DiffOfTwoCompiles::root;
std::vector<twCommandResult> DiffOfTwoCompiles::compiles;

TEST_F(DiffOfTwoCompiles, TwoCompilesOfOneTreeAreIdentical) {
    twCommandResult diff = Diff(Folder("same") + " " + Folder("again"));
    EXPECT_EQ(0, diff.status) << diff.output;
    EXPECT_NE(diff.output.find("identical: 8 block files compared\n"), std::string::npos) << diff.output;
    EXPECT_EQ(diff.output.find("PSNR"), std::string::npos) << diff.output;
}

TEST_F(DiffOfTwoCompiles, OneMoreLayerDiffersInTheBlockAndPlaceItPaints) {
    twCommandResult diff = Diff(Folder("same") + " " + Folder("patched"));
    EXPECT_EQ(1, diff.status) << diff.output;
    // The mask's rectangle lies in the terrain's right half and upper half:
    // one diffuse block holds all of it, and it has no normals to change.
    EXPECT_NE(diff.output.find("maps/patch_d_0_1.tga: PSNR "), std::string::npos) << diff.output;
    EXPECT_NE(diff.output.find("different: 1 of 8 block files compared differ"), std::string::npos) << diff.output;

    // Hot pixels of the heat map (256 a block, 512 a side: 8 to a mask texel)
    // fill the rectangle and lie within a mask texel of it, as far as the
    // mask's filtering spreads it.
    int width = 0, height = 0, channels = 0;
    stbi_uc* heat = stbi_load((root->Path() + "/maps_patch_diff.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(nullptr, heat);
    ASSERT_EQ(512, width);
    ASSERT_EQ(512, height);
    int hot = 0, hotOutside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const stbi_uc* pixel = heat + (size_t(y) * width + x) * 3;
            bool isHot = pixel[0] > 128 && pixel[1] < pixel[0];
            bool inside =
                x >= (patchX0 - 1) * 8 && x < (patchX1 + 1) * 8 && y >= (patchY0 - 1) * 8 && y < (patchY1 + 1) * 8;
            hot += isHot;
            hotOutside += isHot && !inside;
        }
    stbi_image_free(heat);
    EXPECT_EQ(0, hotOutside);
    EXPECT_GT(hot, (patchX1 - patchX0) * 8 * (patchY1 - patchY0) * 8 * 9 / 10);
}

TEST_F(DiffOfTwoCompiles, ABlockInOneFolderOnlyIsADifference) {
    twTempFolder partial("twdiff-partial");
    fs::copy(Folder("same"), partial.Path(), fs::copy_options::recursive);
    fs::remove(partial.Path() + "/maps/patch_local_1_1.tga");
    twCommandResult diff = Diff(Folder("same") + " " + partial.Path());
    EXPECT_EQ(1, diff.status) << diff.output;
    EXPECT_NE(diff.output.find("maps/patch_local_1_1.tga: only in A\n"), std::string::npos) << diff.output;
}

struct UsageCase {
    const char* arguments;
    const char* message;
};

TEST(DiffUsage, BadCommandLinesExitWithTwo) {
    const UsageCase cases[] = {
        {"", "A is required"},
        {"/nonexistent/a /tmp", "Directory does not exist: /nonexistent/a"},
    };
    for (const UsageCase& c : cases) {
        twCommandResult diff = RunCommand(BinaryPath("tilewright-diff") + " " + c.arguments);
        EXPECT_EQ(2, diff.status) << c.arguments << ": " << diff.output;
        EXPECT_NE(diff.output.find(c.message), std::string::npos) << diff.output;
    }
}

}  // namespace
