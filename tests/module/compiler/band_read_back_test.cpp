// The texture pass's read-back on real GL: every area lands in its own column
// of its image's band in the set asked for, rows and texels in order, and GL's
// pack state is left as it starts.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "api/host_render.h"
#include "compiler/ar_band_read_back.h"
#include "gl/ar_gl_table.h"
#include "services/host_services.h"
#include "support/test_host.h"

namespace {

using arSurfaceTree::arBandReadBack;
using arSurfaceTree::arBlockWriter;
// With columns below 8 and images below 2, the terms do not overlap, so a tag names one area: set
// 1, image 1, column 3 gives 3 + 16 + 64 = 83.
constexpr int areaSize = arBlockWriter::areaSize;

// Red the texel's s, green its row (both low bytes), blue names the area.
uint8_t AreaTag(int set, int image, int column) { return uint8_t(column + 16 * image + 64 * set); }

void UploadArea(veTexture* texture, uint8_t tag) {
    std::vector<uint8_t> rgba(size_t(areaSize) * areaSize * 4);
    for (int row = 0; row < areaSize; ++row)
        for (int s = 0; s < areaSize; ++s) {
            uint8_t* texel = &rgba[(size_t(row) * areaSize + s) * 4];
            texel[0] = uint8_t(s);
            texel[1] = uint8_t(row);
            texel[2] = tag;
            texel[3] = 255;
        }
    // The upload writes to whichever texture is bound, so the bind must come first.
    texture->Bind();
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, areaSize, areaSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

TEST(BandReadBack, AreasLandInTheirColumnsOfTheBand) {
    twTestHost testHost;
    ASSERT_TRUE(testHost.StartGL());
    veTexture* texture = hostImageService->CreateTexture("_test_area", areaSize, areaSize, GL_RGBA8, 1, TEX_NEAREST, true);
    ASSERT_NE(nullptr, texture);
    arBandReadBack readBack;
    for (int set = 0; set < arBandReadBack::numSets; ++set)
        for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image)
            for (int column = 0; column < arBlockWriter::areasPerSide; ++column) {
                // One texture serves all areas, so each read must capture its texels before the
                // next upload overwrites them.
                UploadArea(texture, AreaTag(set, image, column));
                readBack.ReadArea(set, arBlockWriter::arBlockImage(image), column, texture);
            }
    // Starting from -1 makes a query that writes nothing fail the checks for 0, GL's initial value
    // for both.
    GLint rowLength = -1, packBuffer = -1;
    gl.glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    gl.glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &packBuffer);
    EXPECT_EQ(0, rowLength);
    EXPECT_EQ(0, packBuffer);

    // Mapping starts only once all sets are filled, so an area that landed in another set shows up
    // here.
    for (int set = 0; set < arBandReadBack::numSets; ++set) {
        arBlockWriter::arBands bands = readBack.Map(set);
        // 511 and 512 straddle the border of columns 0 and 1; 3584 starts column 7 and 4095 ends
        // it.
        for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image)
            for (int s : {0, 1, 511, 512, 1777, 3584, 4095})
                for (int row : {0, 1, 300, 511}) {
                    const uint8_t* texel = bands[image] + (size_t(row) * arBlockWriter::blockSize + s) * 3;
                    // The band holds blue, green, red, the reverse of the upload. For set 0, image
                    // 1, s 1777 and row 300, that is 19 (column 3 plus 16), 44 (300 - 256) and 241
                    // (1777 - 3 * 512).
                    std::array<uint8_t, 3> expected = {AreaTag(set, image, s / areaSize), uint8_t(row),
                                                       uint8_t(s % areaSize)};
                    EXPECT_EQ(expected, (std::array<uint8_t, 3>{texel[0], texel[1], texel[2]}))
                        << "set " << set << " image " << image << " at " << s << ", " << row;
                }
    }
    // Releasing before the error check lets that check cover the release too.
    readBack.ReleaseAll();
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
}

}  // namespace
