// The nineteen blend declarations of base/ on real GL: each is looked up through
// the declaration manager and drawn as an image renderer draws it (and those a
// winding projector uses, as it draws them: the layer at coordinates of its
// own), over a target holding what lies below, and the pixels are compared with
// the blend's meaning computed here.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "program_fixture.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "tool/ar_surface_tree_system.h"

namespace twPrograms {
namespace {

using arSurfaceTree::arDeclBlend;

// The inputs of an image renderer's blend draw. Every colour image holds encoded
// normals, which serve the colour blends as colours as well. The layer's alpha
// (its distribution) runs from 0 to 1 across the image.
const Image layerImage = MakeImage([](int x, int y) {
    return EncodedNormal((x - 3.5f) * 0.3f, (y - 3.5f) * 0.2f, 1, uint8_t(x == side - 1 ? 255 : 36 * x + 4 * y));
});
const Image belowImage =
    MakeImage([](int x, int y) { return EncodedNormal((3.5f - y) * 0.25f, (x - 3.5f) * 0.1f, 1); });
const Image heightImage = MakeImage([](int x, int y) { return Texel{uint8_t(30 * y + 5 * x), 0, 0, 255}; });
const Image projectedImage =
    MakeImage([](int x, int y) { return EncodedNormal((x + y - 7) * 0.15f, (x - y) * 0.2f, 1); });
const Image patternImage = MakeImage([](int x, int y) { return Texel{uint8_t(255 - 30 * x - 3 * y), 9, 9, 255}; });

Colour Decoded(const Colour& encoded) { return {encoded[0] * 2 - 1, encoded[1] * 2 - 1, encoded[2] * 2 - 1, 0}; }

Colour EncodedUnit(Colour normal) {
    float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int i = 0; i < 3; ++i) normal[size_t(i)] = (normal[size_t(i)] / length + 1) / 2;
    return normal;
}

// What a blend does with the layer's colour s, its alpha a and what lies below, d.
enum class Operation {
    Over,              // d + (s - d) a
    Add,               // d + s a
    Multiply,          // d mix(1, s, a)
    MultiplyBrighter,  // d mix(1, 1.6 s, a)
    Perturb,           // the normal d bent by the normal s, weighted by a
    MixNormals,        // the normals d and s mixed by a, renormalised
};

// Where the layer's colour and alpha come from, besides the layer itself.
enum Inputs : unsigned {
    Layer = 0,
    Projected = 0x1,       // the colour is the node's image on unit 3, at the projected coordinates
    Pattern = 0x2,         // the alpha is also multiplied by the projection pattern
    Heights = 0x4,         // the alpha follows the heightmap
    OwnCoordinates = 0x8,  // the layer is drawn flipped in t, the rest at the area's coordinates
};

struct twBlendCase {
    const char* name;
    uint32_t flags;
    bool program;  // drawn by a fragment program, else by a GL blend function
    Operation operation;
    unsigned inputs;
    std::array<float, 4> parameters{};
    const char* label = nullptr;  // the test's name when a blend is drawn twice
};

void PrintTo(const twBlendCase& c, std::ostream* os) { *os << (c.label ? c.label : c.name); }

Colour Combine(Operation operation, const Colour& d, const Colour& s, float a) {
    Colour normal = Decoded(d), bend = Decoded(s), result = d;
    for (size_t i = 0; i < 3; ++i) {
        switch (operation) {
        case Operation::Over: result[i] = d[i] + (s[i] - d[i]) * a; break;
        case Operation::Add: result[i] = d[i] + s[i] * a; break;
        case Operation::Multiply: result[i] = d[i] * (1 + a * (s[i] - 1)); break;
        case Operation::MultiplyBrighter: result[i] = d[i] * (1 + a * (s[i] * 1.6f - 1)); break;
        case Operation::Perturb: normal[i] += i < 2 ? bend[i] * a : normal[i] * a * (bend[i] - 1); break;
        case Operation::MixNormals: normal[i] += (bend[i] - normal[i]) * a; break;
        }
    }
    bool normals = operation == Operation::Perturb || operation == Operation::MixNormals;
    return normals ? EncodedUnit(normal) : result;
}

// What the blend makes of one pixel, from the inputs as GL reads them.
Texel Expected(const twBlendCase& c, int x, int y) {
    size_t here = size_t(y * side + x);
    // The projected coordinates of the draw below are mirrored in s.
    float projectedS = 1 - Centre(x), projectedT = Centre(y);
    int layerRow = c.inputs & OwnCoordinates ? side - 1 - y : y;
    Colour layer = ToColour(layerImage[size_t(layerRow * side + x)]);
    float alpha = layer[3];
    if (c.inputs & Pattern) alpha *= Unit(Sample(patternImage, projectedS, projectedT)[0]);
    if (c.inputs & Heights) {
        float height = Unit(heightImage[here][0]);
        height += (1 - 2 * height) * c.parameters[1];
        float width = std::max(0.25f + c.parameters[0], 1 / 64.0f);
        alpha = std::clamp((alpha * (1 + width) + height - 1) / width, 0.0f, 1.0f);
    }
    Colour source = c.inputs & Projected ? ToColour(Sample(projectedImage, projectedS, projectedT)) : layer;
    return ToTexel(Combine(c.operation, ToColour(belowImage[here]), source, alpha));
}

class BlendPrograms : public ProgramTest, public testing::WithParamInterface<twBlendCase> {
protected:
    BlendPrograms() : ProgramTest(twGL | twDeclarations) {}

    static arDeclBlend* Blend(const char* name) {
        int type = hostDeclManager->GetDeclTypeFromName("blend");
        return dynamic_cast<arDeclBlend*>(hostDeclManager->FindDecl(type, name, false));
    }

    // As an image renderer draws: the layer (its image masked by its distribution)
    // on unit 0 and, under a fragment program, what lies below on unit 1, the
    // heightmap on unit 2, the node's image on unit 3 and the projection pattern
    // on unit 4; the target already holds what lies below. Units 0 and 1 are drawn
    // at the area's coordinates, the projected coordinates of set 2 mirrored in s.
    Image Draw(const twBlendCase& c, arDeclBlend& blend, const float parameters[4]) {
        FillTarget(belowImage);
        BindImage(0, layerImage);
        if (blend.GetBlendOp()->UsesFragmentProgram()) {
            BindImage(1, belowImage);
            BindImage(2, heightImage);
            BindImage(3, projectedImage);
            BindImage(4, patternImage);
        }
        StandardSetUp();
        ApplyBlend(blend, parameters);
        bool own = (c.inputs & OwnCoordinates) != 0;
        DrawQuad({{0, 0, own ? 1.0f : 0.0f, 1, own ? 0.0f : 1.0f}, {1, 0, 0, 1, 1}, {2, 1, 0, 0, 1}});
        return ReadBack();
    }
};

TEST_P(BlendPrograms, DrawTheirMeaning) {
    const twBlendCase& c = GetParam();
    arDeclBlend* blend = Blend(c.name);
    ASSERT_NE(blend, nullptr) << c.name;
    ASSERT_NE(blend->GetBlendOp(), nullptr) << c.name << " did not parse";
    EXPECT_EQ(blend->GetFlags(), c.flags);
    EXPECT_EQ(blend->GetBlendOp()->UsesFragmentProgram(), c.program);
    Image expected = MakeImage([&](int x, int y) { return Expected(c, x, y); });
    // Only colour is compared: no pass reads a blended alpha back.
    EXPECT_TRUE(ImagesNear(Draw(c, *blend, c.parameters.data()), expected, 2, 3));
    EXPECT_EQ(Host().console.WarningCount(), 0);
    EXPECT_TRUE(console.warnings.empty());
}

constexpr uint32_t colorMod = arDeclBlend::ColorMod, heightMap = arDeclBlend::HeightMap,
                   normalMod = arDeclBlend::NormalMod;
constexpr bool GL = false, FP = true;
using Op = Operation;
constexpr unsigned Parallel = Projected, ParallelPattern = Projected | Pattern;

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendPrograms,
    testing::Values(
        // The six of the blend choice list.
        twBlendCase{"blend", 0, GL, Op::Over, Layer}, twBlendCase{"add", colorMod, GL, Op::Add, Layer},
        twBlendCase{"multiply", colorMod, FP, Op::Multiply, Layer},
        twBlendCase{"multiply_s16", colorMod, FP, Op::MultiplyBrighter, Layer},
        twBlendCase{"heightmap", heightMap, FP, Op::Over, Heights},
        twBlendCase{"heightmap", heightMap, FP, Op::Over, Heights, {0.25f, 1, 0, 0}, "heightmapWiderLowGroundFirst"},
        twBlendCase{"perturbateNormals", normalMod, FP, Op::Perturb, Layer},
        // The thirteen built-ins of the fixed draw paths.
        twBlendCase{"blendWithParallelProjection", 0, FP, Op::Over, Parallel},
        twBlendCase{"blendWithParallelProjectionAndProjectionPattern", 0, FP, Op::Over, ParallelPattern},
        twBlendCase{"heightMapWithParallelProjection", heightMap, FP, Op::Over, Parallel | Heights},
        twBlendCase{"heightMapWithParallelProjectionAndProjectionPattern",
                    heightMap,
                    FP,
                    Op::Over,
                    ParallelPattern | Heights,
                    {-0.1f, 0, 0, 0}},
        twBlendCase{"addNormals", 0, FP, Op::MixNormals, Layer},
        twBlendCase{"addNormalsWithHeightMaps", heightMap, FP, Op::MixNormals, Heights},
        twBlendCase{"addNormalsWithParallelProjection", 0, FP, Op::MixNormals, Parallel},
        twBlendCase{"addNormalsWithParallelProjectionAndProjectionPattern", 0, FP, Op::MixNormals, ParallelPattern},
        twBlendCase{"addNormalsWithHeightMapsAndParallelProjection", heightMap, FP, Op::MixNormals, Parallel | Heights},
        twBlendCase{"addNormalsWithHeightMapsAndParallelProjectionAndProjectionPattern",
                    heightMap,
                    FP,
                    Op::MixNormals,
                    ParallelPattern | Heights,
                    {0, 0.5f, 0, 0}},
        twBlendCase{"addHeightMaps", 0, GL, Op::Add, Layer},
        twBlendCase{"addHeightMapsWithParallelProjection", 0, FP, Op::Add, Parallel},
        // The heightmap destination hands a pattern blend 1.0 as its fourth parameter.
        twBlendCase{
            "addHeightMapsWithParallelProjectionAndProjectionPattern", 0, FP, Op::Add, ParallelPattern, {0, 0, 0, 1}},
        // A winding projector's layer lies at its own coordinates, what lies
        // below and the heightmap at the area's.
        twBlendCase{"multiply", colorMod, FP, Op::Multiply, OwnCoordinates, {}, "multiplyAtItsOwnCoordinates"},
        twBlendCase{"heightmap", heightMap, FP, Op::Over, Heights | OwnCoordinates, {}, "heightmapAtItsOwnCoordinates"},
        twBlendCase{"perturbateNormals",
                    normalMod,
                    FP,
                    Op::Perturb,
                    OwnCoordinates,
                    {},
                    "perturbateNormalsAtItsOwnCoordinates"},
        twBlendCase{"addNormals", 0, FP, Op::MixNormals, OwnCoordinates, {}, "addNormalsAtItsOwnCoordinates"},
        twBlendCase{"addNormalsWithHeightMaps",
                    heightMap,
                    FP,
                    Op::MixNormals,
                    Heights | OwnCoordinates,
                    {},
                    "addNormalsWithHeightMapsAtItsOwnCoordinates"}),
    [](const testing::TestParamInfo<twBlendCase>& info) {
        return std::string(info.param.label ? info.param.label : info.param.name);
    });

}  // namespace
}  // namespace twPrograms
