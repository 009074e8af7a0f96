// The geometry-based distribution's program on real GL: a sloped quad whose
// altitude grows with x and whose normals turn with y is drawn through it with
// the band parameters the source hands it, and every pixel is compared with
// the cover computed here from its altitude and slope.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "gl/ar_gl_table.h"
#include "lib/ve_vector.h"
#include "program_fixture.h"

namespace twPrograms {
namespace {

constexpr float highest = 80;  // altitude of the quad's right edge; the left one is at 0
constexpr double degrees = 180 / M_PI;

// A normal turned from the vertical by tilt degrees about the x axis.
veVec3 Tilted(float tilt) {
    float angle = tilt / float(degrees);
    return {0, -std::sin(angle), std::cos(angle)};
}

struct twBandCase {
    const char* label;
    veVec4 lowerAltitude, upperAltitude, lowerSlope, upperSlope;
    float bottomTilt, topTilt;  // the normals' tilt along the lower and upper edge
};

void PrintTo(const twBandCase& c, std::ostream* os) { *os << c.label; }

// The cover one edge gives at a margin inside it (negative outside).
float EdgeCover(float margin, const veVec4& edge) {
    if (edge.w < 0) return margin >= 0 ? 1.0f : 0.0f;
    return std::clamp(margin * edge.y, 0.0f, 1.0f);
}

class GeometryBasedProgram : public ProgramTest, public testing::WithParamInterface<twBandCase> {
protected:
    // The slope in degrees at row y: the interpolated normal's angle from the vertical.
    static float SlopeAt(const twBandCase& c, int y) {
        veVec3 low = Tilted(c.bottomTilt), high = Tilted(c.topTilt);
        float t = Centre(y);
        veVec3 normal = low * (1 - t) + high * t;
        return float(std::acos(double(normal.z) / double(normal.Length())) * degrees);
    }

    static Image Expected(const twBandCase& c) {
        return MakeImage([&](int x, int y) {
            float altitude = highest * Centre(x), slope = SlopeAt(c, y);
            float cover = EdgeCover(altitude - c.lowerAltitude.x, c.lowerAltitude) *
                          EdgeCover(c.upperAltitude.x - altitude, c.upperAltitude) *
                          EdgeCover(slope - c.lowerSlope.x, c.lowerSlope) *
                          EdgeCover(c.upperSlope.x - slope, c.upperSlope);
            uint8_t byte = Byte(cover);
            return Texel{byte, byte, byte, byte};
        });
    }

    void DrawSlopedQuad(const twBandCase& c) {
        // Altitudes reach beyond the standard set-up's depth range.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const float texcoord[4] = {0.25f, 0.75f, 0, 1};
        glBegin(GL_QUADS);
        for (const auto& corner : corners) {
            veVec3 normal = Tilted(corner[1] == 0 ? c.bottomTilt : c.topTilt);
            gl.glVertexAttrib4fvARB(8, texcoord);
            gl.glVertexAttrib3fvARB(11, &normal.x);
            glVertex3f(corner[0], corner[1], highest * corner[0]);
        }
        glEnd();
    }
};

TEST_P(GeometryBasedProgram, CoversWhatLiesWithinTheBands) {
    const twBandCase& c = GetParam();
    StandardSetUp(Program("tilewright/geometryBasedDistribution"));
    const veVec4* edges[4] = {&c.lowerAltitude, &c.upperAltitude, &c.lowerSlope, &c.upperSlope};
    const int locals[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        gl.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(locals[i]), &edges[i]->x);
    DrawSlopedQuad(c);
    EXPECT_TRUE(ImagesNear(ReadBack(), Expected(c), 1));
}

const veVec4 open[4] = {{0, 1, 0, -1}, {highest, 1, 0, -1}, {0, 1, 0, -1}, {180, 1, 0, -1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryBasedProgram,
    testing::Values(
        // Limits at the quad's own lowest and highest altitude and at slopes 0
        // and 180 restrict nothing, flat and overhanging ground included.
        twBandCase{"NothingRestricts", open[0], open[1], open[2], open[3], 0, 80},
        twBandCase{"NothingRestrictsUpsideDown", open[0], open[1], open[2], open[3], 100, 180},
        // Pixel centres lie at altitudes 5, 15 ... 75.
        twBandCase{"HardLowerAltitude", {40, 1, 0, -1}, open[1], open[2], open[3], 0, 80},
        twBandCase{"HardUpperAltitude", open[0], {50, 1, 0, -1}, open[2], open[3], 0, 80},
        twBandCase{"SoftAltitudeBand", {20, 1.0f / 20, 0, 0}, {70, 1.0f / 10, 0, 0}, open[2], open[3], 0, 80},
        twBandCase{"HardSlopeBand", open[0], open[1], {20, 1, 0, -1}, {50, 1, 0, -1}, 0, 80},
        twBandCase{"SoftUpperSlope", open[0], open[1], open[2], {60, 1.0f / 30, 0, 0}, 0, 80},
        twBandCase{"SoftLowerSlopeOnSteepGround", open[0], open[1], {50, 1.0f / 25, 0, 0}, open[3], 30, 90},
        twBandCase{"AltitudeTimesSlope", {30, 1.0f / 20, 0, 0}, open[1], open[2], {45, 1.0f / 15, 0, 0}, 0, 80},
        twBandCase{"OverhangsOnly", open[0], open[1], {120, 1, 0, -1}, open[3], 60, 180}),
    [](const testing::TestParamInfo<twBandCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twPrograms
