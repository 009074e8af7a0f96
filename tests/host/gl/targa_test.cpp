// WriteTGA: headers, the swap and flip flags, folders, bad requests; and the
// images the file system reads back.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>

#include "support/limits.h"
#include "support/pixels.h"
#include "support/test_host.h"

namespace {

// 2 x 2 pixels in red-green-blue order, top row first: red, green / blue, white.
const uint8_t rgbImage[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Pairs the two flags with the twelve pixel bytes they should produce from rgbImage; the label
// becomes the test's name.
struct twFlagCase {
    const char* label;
    bool swap, flip;
    std::vector<uint8_t> pixels;  // as stored in the file
};

// Each case gets a host of its own, so the file one case writes cannot be mistaken for another's.
class WriteTGATest : public testing::TestWithParam<twFlagCase> {
protected:
    twTestHost test;
};

TEST_P(WriteTGATest, HeaderAndPixelsFollowTheFlags) {
    const twFlagCase& c = GetParam();
    // The folders imagedump/sub are not made beforehand: WriteTGA has to create them.
    ASSERT_TRUE(test.Host().images->WriteTGA("imagedump/sub/flags.tga", rgbImage, 2, 2, 3, c.swap, c.flip));
    std::vector<uint8_t> file = ReadBytes(test.SavePath() + "/imagedump/sub/flags.tga");
    // An 18-byte header and 2 x 2 pixels of 3 bytes, with no footer after them.
    ASSERT_EQ(file.size(), 18u + 12u);
    std::vector<uint8_t> header(file.begin(), file.begin() + 18);
    // Type 2 is uncompressed true colour; width and height are 16-bit, low byte first; then come
    // 24 bits per pixel and 0x20, which marks the top row as first. All four cases expect this
    // header, so flipping reorders the rows without changing the declared origin.
    EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()), c.pixels);
}

// Swapping exchanges the first and third byte of a pixel, so red 255, 0, 0 is stored as 0, 0, 255
// while green and white look the same. Flipping writes the bottom row first: blue, white, red,
// green.
INSTANTIATE_TEST_SUITE_P(
    Flags, WriteTGATest,
    testing::Values(twFlagCase{"as_given", false, false, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
                    twFlagCase{"swap", true, false, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
                    twFlagCase{"flip", false, true, {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}},
                    twFlagCase{"swap_and_flip", true, true, {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}}),
    [](const testing::TestParamInfo<twFlagCase>& info) { return std::string(info.param.label); });

TEST(WriteTGA, GreyAndAlphaImagesAndWhatTheFileSystemReadsBack) {
    twTestHost test;
    const uint8_t grey[] = {0, 64, 128, 255};
    const uint8_t rgba[] = {10, 20, 30, 40, 50, 60, 70, 80};
    ASSERT_TRUE(test.Host().images->WriteTGA("grey.tga", grey, 2, 2, 1, false, false));
    // TGA stores blue first, so the swap is what makes the file correct for a reader. Without it
    // the image read back below would have red and blue exchanged.
    ASSERT_TRUE(test.Host().images->WriteTGA("alpha.tga", rgba, 2, 1, 4, true, false));
    std::vector<uint8_t> greyFile = ReadBytes(test.SavePath() + "/grey.tga");
    std::vector<uint8_t> alphaFile = ReadBytes(test.SavePath() + "/alpha.tga");
    ASSERT_EQ(greyFile.size(), 18u + 4u);
    // Type 3 is uncompressed greyscale, here with 8 bits per pixel.
    EXPECT_EQ(greyFile[2], 3);
    EXPECT_EQ(greyFile[16], 8);
    ASSERT_EQ(alphaFile.size(), 18u + 8u);
    EXPECT_EQ(alphaFile[16], 32);
    // 0x20 for the top row first plus 8, the number of alpha bits.
    EXPECT_EQ(alphaFile[17], 0x28);

    twPixels alpha = LoadImage(*test.Host().files, "alpha.tga");
    ASSERT_FALSE(alpha.Empty());
    EXPECT_EQ(alpha.width, 2);
    EXPECT_EQ(alpha.height, 1);
    EXPECT_EQ(alpha.bytes, std::vector<uint8_t>(rgba, rgba + 8));
}

TEST(WriteTGA, ImpossibleRequestsAreRefusedWithTheFileName) {
    twTestHost test;
    std::string warnings = CaptureStderr([&] {
        EXPECT_FALSE(test.Host().images->WriteTGA("two_bytes.tga", rgbImage, 2, 2, 2, false, false));
        EXPECT_FALSE(test.Host().images->WriteTGA("no_pixels.tga", nullptr, 2, 2, 3, false, false));
        // The width field has 16 bits and ends at 65535. The image holds only twelve bytes, so the
        // refusal has to come before the pixels are read.
        EXPECT_FALSE(test.Host().images->WriteTGA("too_wide.tga", rgbImage, 70000, 1, 3, false, false));
        // The path climbs out of the save folder.
        EXPECT_FALSE(test.Host().images->WriteTGA("../outside.tga", rgbImage, 2, 2, 3, false, false));
    });
    for (const char* name : {"two_bytes.tga", "no_pixels.tga", "too_wide.tga", "../outside.tga"})
        EXPECT_NE(warnings.find(name), std::string::npos) << name << "\n" << warnings;
}

TEST(WriteTGA, AFullDiskIsAFailedWrite) {
    // A small file goes into the stream's buffer, refused only when the buffer is written out.
    twTestHost test;
    // A file size limit applies to regular files and not to pipes, so the warning can still be
    // collected while no file may grow.
    std::string warnings = CaptureStderrThroughPipe([&] {
        twProcessLimit limit = twProcessLimit::FileSize(0);
        EXPECT_FALSE(test.Host().images->WriteTGA("full.tga", rgbImage, 2, 2, 3, false, false));
    });
    EXPECT_NE(warnings.find("could not write 'full.tga': File too large"), std::string::npos) << warnings;
    // The failed write must not leave an empty or partial file behind.
    EXPECT_TRUE(FilesUnder(test.SavePath()).empty());
}

TEST(LoadImage, TheWhiteTextureAndAnImageStbCannotDecode) {
    twTestHost test;
    twPixels white = LoadImage(*test.Host().files, "textures/tilewright/white.tga");
    ASSERT_FALSE(white.Empty());
    EXPECT_EQ(white.width, 8);
    EXPECT_EQ(white.height, 8);
    EXPECT_TRUE(AllTexels(white, {255, 255, 255, 255}));

    test.WriteFile("textures/garbage.png", "not an image at all");
    twPixels garbage;
    std::string warnings = CaptureStderr([&] { garbage = LoadImage(*test.Host().files, "textures/garbage.png"); });
    EXPECT_TRUE(garbage.Empty());
    EXPECT_NE(warnings.find("textures/garbage.png"), std::string::npos) << warnings;
}

TEST(LoadImage, PNGAndJPEGGiveFourByteTexels) {
    twTestHost test;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 100, 50});
    std::string folder = test.SavePath() + "/textures/";
    // Makes the folder: the stb writers open the path as it is and create no directories.
    test.WriteFile("textures/.keep", "");
    ASSERT_TRUE(stbi_write_png((folder + "flat.png").c_str(), 16, 8, 3, rgb.data(), 16 * 3));
    ASSERT_TRUE(stbi_write_jpg((folder + "flat.jpg").c_str(), 16, 8, 3, rgb.data(), 95));
    for (const char* name : {"textures/flat.png", "textures/flat.jpg"}) {
        twPixels flat = LoadImage(*test.Host().files, name);
        ASSERT_FALSE(flat.Empty()) << name;
        EXPECT_EQ(flat.width, 16) << name;
        EXPECT_EQ(flat.height, 8) << name;
        // JPEG is lossy, hence the tolerance of 2 per channel. The sources have three channels, so
        // the alpha of 255 is filled in on loading.
        EXPECT_TRUE(AllTexels(flat, {200, 100, 50, 255}, 2)) << name;
    }
}

}  // namespace
