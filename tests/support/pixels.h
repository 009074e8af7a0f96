#pragma once
// Pixels for tests that draw on real GL: RGBA texels read back from a texture
// or the bound framebuffer, or loaded by the host; and the checks that compare
// them, which write the actual image as a PNG file when they fail.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class HostFileSystem;
class veTexture;

using twRGBA = std::array<uint8_t, 4>;

// RGBA texels, row y = 0 first: the first row GL reads back (t = 0), or the
// top row of a loaded image.
struct twPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;

    // width × height texels copied from RGBA bytes, rows in the same order.
    static twPixels FromRGBA(const uint8_t* rgba, int width, int height);

    bool Empty() const { return bytes.empty(); }
    uint8_t At(int x, int y, int channel) const {
        return bytes[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
    }
    twRGBA Texel(int x, int y) const { return {At(x, y, 0), At(x, y, 1), At(x, y, 2), At(x, y, 3)}; }
};

// Level `level` of a texture, bound on texture unit 0 for the read and unbound after.
twPixels ReadTexture(veTexture& texture, int level = 0);
// The lower left width × height pixels of the bound framebuffer.
twPixels ReadFramebuffer(int width, int height);
// An image as the host's file system loads it; empty when it cannot.
twPixels LoadImage(HostFileSystem& files, const std::string& name);

// Whether there are texels and every one is the colour, each channel within tolerance.
bool AllTexels(const twPixels& pixels, const twRGBA& colour, int tolerance = 0);

// Success when both have the same size and no texel differs by more than
// `tolerance` in any of the first `channels` channels. A failure names the
// first texel that does and writes `actual` as a PNG file (see FailurePNGPath).
testing::AssertionResult PixelsNear(const twPixels& actual, const twPixels& expected, int tolerance, int channels = 4);
// Success when the texel at (x, y) is within tolerance of the expected
// channels (as many as given); a failure writes `actual` as PixelsNear does.
testing::AssertionResult TexelNear(const twPixels& actual, int x, int y, const std::vector<int>& expected,
                                   int tolerance);

// Writes the pixels as an RGBA PNG file, row y = 0 at the top; false when it cannot.
bool WritePNG(const twPixels& pixels, const std::string& path);
// Where a failed check of the running test writes its image: the build folder's
// tests/failed/<suite>.<test>.png (parameterised names with '/' as '_').
std::string FailurePNGPath();
