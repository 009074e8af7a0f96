// Stamps in whole compiles through twhost on real GL: a stamp that straddles
// the border between two blocks and between two rows of areas is drawn whole,
// the same as where it lies inside one area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "module/compiler/compile_support.h"

namespace {

// Broadmap texels of -r 8192: blocks of 4096, areas of 512.
constexpr float resolution = 8192;

// A turned, 64-texel stamp with a soft round cover, varied colours and normals.
std::string StampImages(const std::string& name) {
    if (name == "cover")
        return TargaFile(64, 64, [](int x, int y) {
            float distance = std::hypot(x - 31.5f, y - 31.5f);
            uint8_t grey = uint8_t(std::clamp((30 - distance) / 4, 0.0f, 1.0f) * 255);
            return std::array<uint8_t, 3>{grey, grey, grey};
        });
    if (name == "diffuse")
        return TargaFile(64, 64, [](int x, int y) {
            return std::array<uint8_t, 3>{128, uint8_t(4 * y), uint8_t(4 * x)};
        });
    return TargaFile(64, 64, [](int x, int y) {
        return std::array<uint8_t, 3>{220, uint8_t(128 + 2 * (y - 32)), uint8_t(128 + 2 * (x - 32))};
    });
}

class StampCompile : public twCompileTest {
protected:
    StampCompile() {
        for (const char* image : {"cover", "diffuse", "local"})
            WriteFile(std::string("textures/seam/") + image + ".tga", StampImages(image));
        WriteFile("tilewright/stamps/seam.stamp",
                  "seam_rock {\n"
                  "\tcover image arTextureTGA_Properties { name \"textures/seam/cover.tga\" }\n"
                  "\tdiffuse image arTextureTGA_Properties { name \"textures/seam/diffuse.tga\" }\n"
                  "\tlocal image arTextureTGA_Properties { name \"textures/seam/local.tga\" }\n"
                  "}\n");
        WriteFile("maps/seam.sft",
                  "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\narRootNode \"Root\" {\n"
                  "\tarNode \"stamps\" {\n\t\trenderer arStampNode {\n\t\t\t{\n\t\t\t}\n"
                  "\t\t\t{ stampFile \"maps/seam\" }\n\t\t}\n\t}\n}\n");
    }

    // Compiles the two blocks side by side along s with one stamp at the
    // Broadmap texel (s, t); their diffuse and local files.
    struct Blocks {
        std::vector<uint8_t> diffuse[2], local[2];
    };
    Blocks CompileWithStampAt(float s, float t) {
        WriteFile("maps/seam.imprint", "imprintFile version 1 {\n\tarImprint { origin ( " +
                                           std::to_string(s / resolution) + " " + std::to_string(t / resolution) +
                                           " ) angle 30 material seam_rock }\n}\n");
        twCommandResult result = Compile({SourcePath("examples/small")}, "-r 8192 -rx 0 1 -ry 0 2 maps/seam");
        EXPECT_EQ(0, result.status) << result.output;
        Blocks blocks;
        for (int block = 0; block < 2; ++block) {
            std::string suffix = "_0_" + std::to_string(block) + ".tga";
            blocks.diffuse[block] = MapFile("seam_d" + suffix);
            blocks.local[block] = MapFile("seam_local" + suffix);
        }
        return blocks;
    }

    // The texel at Broadmap texel (s, t) of the first row of blocks.
    static std::array<uint8_t, 3> At(const std::vector<uint8_t>* files, int s, int t) {
        return BlockTexel(files[s / 4096], s % 4096, t);
    }
};

TEST_F(StampCompile, AStampAcrossBlockAndAreaBordersIsDrawnWhole) {
    // Straddling: at the corner of four areas, two in each block. Inside: the
    // same stamp moved half an area back in s and t, the middle of one area.
    const int straddleS = 4096, straddleT = 512, shift = 256;
    Blocks straddling = CompileWithStampAt(straddleS, straddleT);
    Blocks inside = CompileWithStampAt(straddleS - shift, straddleT - shift);
    for (int block = 0; block < 2; ++block) ASSERT_EQ(blockFileSize, straddling.diffuse[block].size()) << block;

    int stampTexels = 0;
    for (int dt = -64; dt < 64; ++dt)
        for (int ds = -64; ds < 64; ++ds) {
            int s = straddleS + ds, t = straddleT + dt;
            std::array<uint8_t, 3> diffuse = At(straddling.diffuse, s, t);
            std::array<uint8_t, 3> expected = At(inside.diffuse, s - shift, t - shift);
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(diffuse[c], expected[c], 1) << "diffuse at " << s << ", " << t;
                ASSERT_NEAR(At(straddling.local, s, t)[c], At(inside.local, s - shift, t - shift)[c], 1)
                    << "local at " << s << ", " << t;
            }
            stampTexels += diffuse != std::array<uint8_t, 3>{0, 128, 255};  // not the cleared orange
        }
    // The turned stamp's round cover: about pi 30 squared texels.
    EXPECT_GT(stampTexels, 2500);
    EXPECT_LT(stampTexels, 3300);
}

}  // namespace
