// The stamp rasteriser's programs of base/ on real GL: one stamp drawn over a
// known result so far, with the units and parameters the rasteriser hands
// them, compared with the pixels computed here. Each case places the stamp so
// that pixel centres fall on texel centres, where nearest sampling is exact.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "program_fixture.h"

namespace twPrograms {
namespace {

constexpr float degreesToRadians = 0.0174532924f;

const Image belowImage = MakeImage([](int x, int y) {
    return Texel{uint8_t(20 + 25 * x), uint8_t(200 - 20 * y), 90, 77};
});
// A cover that is never 0 inside the stamp, so that the stamp's square shows.
const Image coverImage = MakeImage([](int x, int y) {
    uint8_t red = uint8_t(40 + 27 * ((x + 2 * y) % 8));
    return Texel{red, 0, 0, 255};
});
const Image diffuseImage = MakeImage([](int x, int y) {
    return Texel{uint8_t(255 - 30 * y), uint8_t(30 * x), 160, 255};
});
const Image layerImage = MakeImage([](int x, int y) {
    return Texel{uint8_t(10 * x + 5 * y), 240, uint8_t(17 * y), 255};
});

// A stamp as the rasteriser places it: origin (u, v) in the target, k, angle.
struct twStampCase {
    const char* label;
    float u, v, k, angle;
    Colour colour;
    bool readsLayer;
};

void PrintTo(const twStampCase& c, std::ostream* os) { *os << c.label; }

// The transform rows and the normal matrix rows, as arStampTransform makes them.
struct twPlacement {
    float rows[2][4];
    float turn[2][2];
};

twPlacement Place(const twStampCase& c) {
    float a = c.angle * degreesToRadians, cosine = std::cos(a), sine = std::sin(a);
    float co = cosine * c.k, si = sine * c.k;
    return {{{co, si, 0, 0.5f - (si * c.v + co * c.u)}, {-si, co, 0, 0.5f - (-si * c.u + co * c.v)}},
            {{cosine, -sine}, {sine, cosine}}};
}

// The stamp position of pixel (x, y), and whether it lies in the stamp's square.
std::array<float, 2> StampPosition(const twPlacement& place, int x, int y) {
    float px = Centre(x), py = Centre(y);
    return {place.rows[0][0] * px + place.rows[0][1] * py + place.rows[0][3],
            place.rows[1][0] * px + place.rows[1][1] * py + place.rows[1][3]};
}

bool Inside(const std::array<float, 2>& st) { return st[0] >= 0 && st[0] < 1 && st[1] >= 0 && st[1] < 1; }

// The cover at a pixel: 0 outside the square, times the colour's alpha.
float Cover(const twPlacement& place, const twStampCase& c, int x, int y) {
    std::array<float, 2> st = StampPosition(place, x, y);
    return Inside(st) ? Unit(Sample(coverImage, st[0], st[1])[0]) * c.colour[3] : 0.0f;
}

void SetLocal(unsigned target, int index, float x, float y, float z, float w) {
    gl.glProgramLocalParameter4fARB(target, GLuint(index), x, y, z, w);
}

class StampPrograms : public ProgramTest, public testing::WithParamInterface<twStampCase> {
protected:
    // Binds the result so far (unit 0), the cover (unit 1) and the further
    // images, and draws the unit quad through the program with the stamp's
    // colour, its parameters and the destination's fragment parameter 3.
    Image Run(const char* program, const twStampCase& c, const twPlacement& place, const float destination[4],
              const Image& below, const std::vector<std::pair<int, const Image*>>& images = {}) {
        BindImage(0, below);
        BindImage(1, coverImage);
        for (const auto& [unit, image] : images) BindImage(unit, *image);
        StandardSetUp(Program(program));
        glColor4f(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        for (int row = 0; row < 2; ++row) {
            const float* r = place.rows[row];
            SetLocal(GL_VERTEX_PROGRAM_ARB, row, r[0], r[1], r[2], r[3]);
        }
        const float(*turn)[2] = c.readsLayer ? identity : place.turn;
        SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, turn[0][0], turn[0][1], 0, 0);
        SetLocal(GL_FRAGMENT_PROGRAM_ARB, 1, turn[1][0], turn[1][1], 0, 0);
        SetLocal(GL_FRAGMENT_PROGRAM_ARB, 2, c.readsLayer ? -1 : 1, 0, 0, 0);
        SetLocal(GL_FRAGMENT_PROGRAM_ARB, 3, destination[0], destination[1], destination[2], destination[3]);
        DrawQuad({{0, 0, 0, 1, 1}});
        return ReadBack();
    }

    static constexpr float identity[2][2] = {{1, 0}, {0, 1}};
    static constexpr float noDestination[4] = {0, 0, 0, 0};
};

// --- the diffuse stamp ---

TEST_P(StampPrograms, TheStampsImageTintedOverTheResultWhereItsCoverApplies) {
    const twStampCase& c = GetParam();
    twPlacement place = Place(c);
    Image result = Run("tools/imprint/rasterizeStamp", c, place, noDestination, belowImage,
                       {{2, c.readsLayer ? &layerImage : &diffuseImage}});

    Image expected = MakeImage([&](int x, int y) {
        std::array<float, 2> st = StampPosition(place, x, y);
        const Texel& image =
            c.readsLayer ? Sample(layerImage, Centre(x), Centre(y)) : Sample(diffuseImage, st[0], st[1]);
        Colour below = ToColour(Sample(belowImage, Centre(x), Centre(y)));
        float cover = Cover(place, c, x, y);
        Colour out;
        for (int i = 0; i < 3; ++i) out[i] = below[i] + (Unit(image[i]) * c.colour[i] - below[i]) * cover;
        out[3] = below[3];
        return ToTexel(out);
    });
    EXPECT_TRUE(ImagesNear(result, expected, 2));
}

// --- normals ---

// The stamp's normals: leaning along s for x < 4, along t below, never flat.
const Image localImage = MakeImage(
    [](int x, int y) { return x < 4 ? EncodedNormal(0.6f, 0.1f * y, 0.8f) : EncodedNormal(-0.2f, -0.5f, 0.84f); });
// The normals below are shorter than 1, as a blend of two layers leaves them.
const Image belowNormals = MakeImage([](int x, int y) {
    float n[3] = {0.1f * (x - 4), 0.3f, 0.9f};
    float scale = 0.8f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return Texel{Byte((n[0] * scale + 1) / 2), Byte((n[1] * scale + 1) / 2), Byte((n[2] * scale + 1) / 2), 200};
});

Colour Decoded(const Texel& texel) {
    Colour colour = ToColour(texel);
    for (int i = 0; i < 3; ++i) colour[i] = colour[i] * 2 - 1;
    return colour;
}

TEST_P(StampPrograms, NormalsTurnIntoTheAreaAndMixByTheCover) {
    const twStampCase& c = GetParam();
    twPlacement place = Place(c);
    const Image* own = c.readsLayer ? &layerImage : &localImage;
    Image compile = Run("tools/tilewright/rasterizeStampAddNormals", c, place, noDestination, belowNormals, {{3, own}});
    Image editor = Run("tools/imprint/rasterizeStampAddNormals", c, place, noDestination, belowNormals, {{3, own}});

    Image expected = MakeImage([&](int x, int y) {
        std::array<float, 2> st = StampPosition(place, x, y);
        Colour n = Decoded(c.readsLayer ? Sample(layerImage, Centre(x), Centre(y)) : Sample(localImage, st[0], st[1]));
        // The (s, t) vector (nx, -ny) turned, and y flipped back.
        const float(*m)[2] = c.readsLayer ? identity : place.turn;
        float tx = m[0][0] * n[0] - m[0][1] * n[1], ty = -(m[1][0] * n[0] - m[1][1] * n[1]);
        const Texel& belowTexel = Sample(belowNormals, Centre(x), Centre(y));
        float cover = Cover(place, c, x, y);
        // Where the stamp does not reach, the normals below stay as they are.
        if (cover == 0) return belowTexel;
        Colour below = Decoded(belowTexel);
        float mixed[3] = {below[0] + (tx - below[0]) * cover, below[1] + (ty - below[1]) * cover,
                          below[2] + (n[2] - below[2]) * cover};
        float length = std::sqrt(mixed[0] * mixed[0] + mixed[1] * mixed[1] + mixed[2] * mixed[2]);
        return Texel{Byte((mixed[0] / length + 1) / 2), Byte((mixed[1] / length + 1) / 2),
                     Byte((mixed[2] / length + 1) / 2), 200};
    });
    EXPECT_TRUE(ImagesNear(compile, expected, 3));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (Cover(place, c, x, y) != 0) continue;
            EXPECT_EQ(compile[size_t(y * side + x)], expected[size_t(y * side + x)]) << "at " << x << ", " << y;
        }
    }
    // The editor's program and the compile's are the same.
    EXPECT_TRUE(ImagesNear(editor, compile, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, StampPrograms,
                         testing::Values(
                             // k = 1 over the 8-pixel quad: one texel per pixel, the square's right
                             // columns and top row outside the target's stamp.
                             twStampCase{"Plain", 0.25f, 0.625f, 1, 0, {1, 1, 1, 1}, false},
                             twStampCase{"TintedAndHalfOpaque", 0.25f, 0.625f, 1, 0, {0.5f, 1, 0.25f, 0.5f}, false},
                             // k = 2: two texels per pixel, a quarter of the target.
                             twStampCase{"TwoTexelsPerPixel", 0.28125f, 0.28125f, 2, 0, {1, 1, 1, 1}, false},
                             twStampCase{"TurnedByNinetyDegrees", 0.25f, 0.25f, 1, 90, {1, 1, 1, 1}, false},
                             twStampCase{
                                 "TurnedByMinusNinetyDegrees", 0.625f, 0.375f, 1, -90, {1, 0.8f, 0.6f, 1}, false},
                             twStampCase{"ReadingTheLayerBelow", 0.25f, 0.625f, 1, 90, {0.5f, 0.5f, 0.5f, 1}, true}));

// --- surface type and detail mask ---

TEST_F(StampPrograms, TheSurfaceTypeWhereTheCoverPassesTheThreshold) {
    twStampCase c{"", 0.25f, 0.625f, 1, 0, {1, 1, 1, 1}, false};
    twPlacement place = Place(c);
    const float threshold = 0.5f, index = 3;
    const float surfaceType[4] = {threshold, index / 255.0f, 0, 0};
    Image result = Run("tools/tilewright/rasterizeStampSurfaceType", c, place, surfaceType, belowImage);
    Image expected = MakeImage([&](int x, int y) {
        bool typed = Cover(place, c, x, y) > threshold;
        return typed ? Texel{uint8_t(index), 0, 0, 255} : Sample(belowImage, Centre(x), Centre(y));
    });
    EXPECT_TRUE(ImagesNear(result, expected, 1));
}

TEST_F(StampPrograms, TheDetailChannelMovesByTheCoverTowardsWhetherItMatches) {
    twStampCase c{"", 0.25f, 0.625f, 1, 0, {1, 1, 1, 0.75f}, false};
    twPlacement place = Place(c);
    for (float matches : {1.0f, 0.0f}) {
        const float channel[4] = {matches, 0, 0, 0};
        Image result = Run("tools/tilewright/rasterizeStampDetailTextureMask", c, place, channel, belowImage);
        Image expected = MakeImage([&](int x, int y) {
            Texel below = Sample(belowImage, Centre(x), Centre(y));
            float red = Unit(below[0]);
            below[0] = Byte(red + (matches - red) * Cover(place, c, x, y));
            return below;
        });
        EXPECT_TRUE(ImagesNear(result, expected, 1)) << "matches " << matches;
    }
}

}  // namespace
}  // namespace twPrograms
