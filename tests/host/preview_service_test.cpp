// twPreviewService: block bands shrunk on its thread into one preview per block.
#include <gtest/gtest.h>

#include "host/preview_service.h"

namespace {

constexpr int blockSide = 64, previewSide = 8, bandRows = 16;

// Blue-green-red of texel (x, y) of a test block: blue by column, green by
// row, red a constant, so that every preview texel's average is known.
std::vector<uint8_t> Band(int firstRow) {
    std::vector<uint8_t> texels;
    for (int y = firstRow; y < firstRow + bandRows; ++y)
        for (int x = 0; x < blockSide; ++x) texels.insert(texels.end(), {uint8_t(x * 2), uint8_t(y * 3), 200});
    return texels;
}

TEST(PreviewService, ShrinksEveryBlockFromItsBandsWhileTheyComeIn) {
    twPreviewService service(previewSide);
    for (int firstRow = 0; firstRow < blockSide; firstRow += bandRows)
        for (const char* name : {"maps/a_d_0_0.tga", "maps/a_local_0_0.tga"})
            service.TakeBand(name, firstRow, Band(firstRow).data(), blockSide, bandRows);
    // Not a multiple of the preview's side: passed over.
    service.TakeBand("maps/a_d_1_0.tga", 0, Band(0).data(), blockSide - 1, 1);

    twBlockPreviews previews = service.TakePreviews();
    ASSERT_EQ(2u, previews.size());
    const std::vector<uint8_t>& preview = previews["maps/a_d_0_0.tga"].preview;
    ASSERT_EQ(size_t(previewSide) * previewSide * 4, preview.size());
    for (int row = 0; row < previewSide; ++row)
        for (int column = 0; column < previewSide; ++column) {
            const uint8_t* rgba = &preview[(size_t(row) * previewSide + column) * 4];
            // The average of x * 2 over x = 8c .. 8c + 7 is 16c + 7; of y * 3, 24r + 10.5.
            EXPECT_EQ(200, rgba[0]);
            EXPECT_EQ(24 * row + 11, rgba[1]) << row;
            EXPECT_EQ(16 * column + 7, rgba[2]) << column;
            EXPECT_EQ(255, rgba[3]);
        }
    EXPECT_EQ(preview, previews["maps/a_local_0_0.tga"].preview);
    // The crop: the middle quarter, texel for texel.
    const std::vector<uint8_t>& crop = previews["maps/a_d_0_0.tga"].crop;
    ASSERT_EQ(size_t(16) * 16 * 4, crop.size());
    for (int row : {0, 15})
        for (int column : {0, 15}) {
            const uint8_t* rgba = &crop[(size_t(row) * 16 + column) * 4];
            EXPECT_EQ((std::vector<uint8_t>{200, uint8_t((24 + row) * 3), uint8_t((24 + column) * 2), 255}),
                      std::vector<uint8_t>(rgba, rgba + 4));
        }
    EXPECT_TRUE(service.TakePreviews().empty()) << "handed over once";
}

}  // namespace
