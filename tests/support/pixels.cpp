/*
 * Reads RGBA texels back from GL or takes them from the host's image loader, and compares them
 * with what a test expects. Every source fills the same tightly packed layout of four bytes per
 * texel, so the checks need not know where an image came from. A check that fails goes through
 * Failure, which saves the actual image under the running test's name and puts the path in the
 * message.
 */
#include "support/pixels.h"

#include <GL/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "api/host_filesystem.h"
#include "api/host_render.h"
#include "services/host_services.h"
#include "support/test_host.h"

namespace {

std::string Describe(const twRGBA& texel) {
    return std::to_string(texel[0]) + " " + std::to_string(texel[1]) + " " + std::to_string(texel[2]) + " " +
           std::to_string(texel[3]);
}

// The failure with the actual image written beside it.
testing::AssertionResult Failure(const twPixels& actual, const std::string& message) {
    std::string path = FailurePNGPath();
    // The PNG writer opens the file but makes no folders, so the folder must exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An empty image cannot be written; the check still fails with its own message, ending in
    // "could not write".
    bool written = WritePNG(actual, path);
    return testing::AssertionFailure() << message << (written ? "; the actual image is " : "; could not write ")
                                       << path;
}

}  // namespace

twPixels twPixels::FromRGBA(const uint8_t* rgba, int width, int height) {
    twPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.bytes.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    return pixels;
}

twPixels ReadTexture(veTexture& texture, int level) {
    twPixels pixels;
    // Each level halves the size, but never below one texel: a 4 x 1 texture at level 2 is 1 x 1,
    // not 1 x 0.
    pixels.width = std::max(1, texture.GetWidth() >> level);
    pixels.height = std::max(1, texture.GetHeight() >> level);
    pixels.bytes.resize(size_t(pixels.width) * size_t(pixels.height) * 4);
    // Bind and glGetTexImage act on the active texture unit, so the unit is chosen before both.
    hostRenderState->SelectTextureUnit(0);
    texture.Bind();
    // Rows must arrive without padding to fit the buffer: under an alignment of 8, a row of 3
    // texels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bytes.data());
    hostImageService->UnbindTexture();
    return pixels;
}

twPixels ReadFramebuffer(int width, int height) {
    twPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.bytes.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bytes.data());
    return pixels;
}

twPixels LoadImage(HostFileSystem& files, const std::string& name) {
    unsigned char* rgba = nullptr;
    int width = 0, height = 0;
    files.LoadImage(name.c_str(), &rgba, &width, &height);
    twPixels pixels = rgba ? twPixels::FromRGBA(rgba, width, height) : twPixels();
    // FromRGBA has copied the texels by now, so the host's buffer can go.
    files.FreeImage(rgba);
    return pixels;
}

// Compares byte by byte, i % 4 giving the channel: byte 6 is the blue of the second texel. An
// image without texels fails instead of passing with nothing compared.
bool AllTexels(const twPixels& pixels, const twRGBA& colour, int tolerance) {
    for (size_t i = 0; i < pixels.bytes.size(); ++i)
        if (std::abs(int(pixels.bytes[i]) - int(colour[i % 4])) > tolerance) return false;
    return !pixels.Empty();
}

testing::AssertionResult PixelsNear(const twPixels& actual, const twPixels& expected, int tolerance, int channels) {
    // Equal sizes come first, because At does no bounds check and the loops index both images by
    // the actual one's size.
    if (actual.width != expected.width || actual.height != expected.height)
        return Failure(actual, "sizes differ: " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
                                   ", expected " + std::to_string(expected.width) + " x " +
                                   std::to_string(expected.height));
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < channels; ++c)
                if (std::abs(actual.At(x, y, c) - expected.At(x, y, c)) > tolerance)
                    return Failure(actual, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                               "): " + Describe(actual.Texel(x, y)) + ", expected " +
                                               Describe(expected.Texel(x, y)));
    return testing::AssertionSuccess();
}

testing::AssertionResult TexelNear(const twPixels& actual, int x, int y, const std::vector<int>& expected,
                                   int tolerance) {
    // The length of expected decides the channels compared: {255, 0} checks red and green only. It
    // may hold at most four, and (x, y) must lie inside the image.
    for (size_t c = 0; c < expected.size(); ++c)
        if (std::abs(actual.At(x, y, int(c)) - expected[c]) > tolerance) {
            std::string wanted;
            for (int value : expected) wanted += (wanted.empty() ? "" : " ") + std::to_string(value);
            return Failure(actual, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                       "): " + Describe(actual.Texel(x, y)) + ", expected " + wanted + " within " +
                                       std::to_string(tolerance));
        }
    return testing::AssertionSuccess();
}

bool WritePNG(const twPixels& pixels, const std::string& path) {
    return !pixels.Empty() &&
           stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.bytes.data(), pixels.width * 4) != 0;
}

std::string FailurePNGPath() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside_a_test";
    // A '/' left in the name would be taken as a folder separator in the path.
    std::replace(name.begin(), name.end(), '/', '_');
    return BinaryPath("tests/failed/" + name + ".png");
}
