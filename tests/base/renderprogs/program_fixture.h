#pragma once
// Rendering small known images through the GPU programs of base/ on real GL: a
// host over base/ with its GL context, an 8 x 8 framebuffer, input textures made
// from texel lists, a unit quad drawn with chosen coordinates per texture unit
// through the renderers' own screen pass and render guard, and the pixels read
// back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draw/ar_screen_pass.h"
#include "support/host_test.h"
#include "support/pixels.h"

class veFramebuffer;
class veRenderProgram;
class veTexture;

namespace twPrograms {

constexpr int side = 8;

using Texel = std::array<uint8_t, 4>;
// side x side texels, row t first (row 0 is t = 0, the first row GL reads back).
using Image = std::vector<Texel>;
// A colour in 0 to 1.
using Colour = std::array<float, 4>;

// An image whose texel (x, y) is texel(x, y).
Image MakeImage(const std::function<Texel(int x, int y)>& texel);
// A byte from 0 to 1.
inline float Unit(uint8_t byte) { return byte / 255.0f; }
// A value from 0 to 1 (clamped) as the byte GL writes for it.
uint8_t Byte(float value);
Colour ToColour(const Texel& texel);
// The normal (x, y, z), normalised and encoded (n + 1) / 2, with an alpha.
Texel EncodedNormal(float x, float y, float z, uint8_t alpha = 255);
Texel ToTexel(const Colour& colour);

// The texel of an image that a texture coordinate selects with nearest filtering
// and repeat wrapping.
const Texel& Sample(const Image& image, float s, float t);
// The texture coordinate of the centre of pixel (x, y) of a unit quad.
inline float Centre(int i) { return (i + 0.5f) / side; }

// (s, t) turned by `degrees` about the texture's centre: (c s - s t, s s + c t).
std::array<float, 2> Turn(float s, float t, float degrees);

// Texture coordinates of one unit over the quad: the corner (0, 0) gets (s0, t0),
// the corner (1, 1) gets (s1, t1). A draw lists units 0 up, in order.
struct UnitCoords {
    int unit;
    float s0, t0, s1, t1;
};

// PixelsNear of the two images: names the first pixel that differs by more
// than `tolerance` in any of the first `channels` channels, and writes the
// actual image as a PNG file.
testing::AssertionResult ImagesNear(const Image& actual, const Image& expected, int tolerance, int channels = 4);

class ProgramTest : public twHostTest {
protected:
    explicit ProgramTest(unsigned starts = twGL) : twHostTest({}, starts) {}
    void SetUp() override;
    void TearDown() override;

    // The render program of that name from base/, which must have a program object.
    veRenderProgram* Program(const char* name);
    // A texture holding the image, filtered nearest and repeating, bound to
    // `unit` through the draw's render guard.
    void BindImage(int unit, const Image& image);
    // Fills the framebuffer with the image.
    void FillTarget(const Image& image);
    // The framebuffer set up by a screen pass with the program (none for a
    // blend's draw): blending off, no culling, the unit square filling it;
    // the colour white.
    void StandardSetUp(veRenderProgram* program = nullptr);
    // Puts the blend into effect through the draw's render guard.
    void ApplyBlend(arSurfaceTree::arDeclBlend& blend, const float parameters[4]);
    // The unit quad with the given coordinates.
    void DrawQuad(const std::vector<UnitCoords>& units);
    // The framebuffer's pixels, row 0 first; then the draw's guard gives back
    // what the draw changed.
    Image ReadBack();

    veFramebuffer* framebuffer = nullptr;

private:
    arSurfaceTree::arRenderGuard& Guard();

    std::optional<arSurfaceTree::arRenderGuard> guard;
    std::optional<arSurfaceTree::arScreenPass> pass;
};

}  // namespace twPrograms
