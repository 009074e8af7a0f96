/*
 * Builds small images on the CPU, draws into a framebuffer of the same size on real GL and reads
 * the pixels back for comparison. One draw runs from binding textures through StandardSetUp to
 * ReadBack, and its steps share one render guard, created on first use. The pass is built on that
 * guard, so it must end first. ReadBack ends both, so a further draw must bind its images anew.
 */
#include "program_fixture.h"

#include <algorithm>
#include <cmath>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "gl/ar_gl_table.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"

namespace twPrograms {

Image MakeImage(const std::function<Texel(int x, int y)>& texel) {
    Image image;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.push_back(texel(x, y));
    return image;
}

// Clamping comes first because the cast would wrap: 1.1 would round to 281 and become 25. Halves
// round away from zero, so 0.5 gives 128.
uint8_t Byte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

Colour ToColour(const Texel& texel) { return {Unit(texel[0]), Unit(texel[1]), Unit(texel[2]), Unit(texel[3])}; }

Texel ToTexel(const Colour& colour) { return {Byte(colour[0]), Byte(colour[1]), Byte(colour[2]), Byte(colour[3])}; }

// The vector must not have length zero, as it is divided by it; (0, 0, 1) becomes 128, 128, 255.
Texel EncodedNormal(float x, float y, float z, uint8_t alpha) {
    float length = std::sqrt(x * x + y * y + z * z);
    return {Byte((x / length + 1) / 2), Byte((y / length + 1) / 2), Byte((z / length + 1) / 2), alpha};
}

const Texel& Sample(const Image& image, float s, float t) {
    auto wrap = [](float coordinate) {
        int index = int(std::floor(coordinate * side)) % side;
        // The remainder keeps its dividend's sign: -0.1 floors to -1 and becomes 7, while 1.0
        // gives 8 and wraps to 0.
        return index < 0 ? index + side : index;
    };
    return image[size_t(wrap(t) * side + wrap(s))];
}

std::array<float, 2> Turn(float s, float t, float degrees) {
    float angle = degrees * 0.0174532924f, sine = std::sin(angle), cosine = std::cos(angle);
    float x = s - 0.5f, y = t - 0.5f;
    return {cosine * x - sine * y + 0.5f, sine * x + cosine * y + 0.5f};
}

namespace {

twPixels ToPixels(const Image& image) {
    return twPixels::FromRGBA(image.empty() ? nullptr : image[0].data(), side, int(image.size()) / side);
}

}  // namespace

testing::AssertionResult ImagesNear(const Image& actual, const Image& expected, int tolerance, int channels) {
    return PixelsNear(ToPixels(actual), ToPixels(expected), tolerance, channels);
}

void ProgramTest::SetUp() {
    twHostTest::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so it has to be checked for
    // here.
    if (HasFatalFailure()) return;
    veFramebufferDesc desc{side, side, FB_FORMAT_RGBA8, 0, 0, 1, false, false, 0};
    framebuffer = hostFramebufferManager->Acquire("programtest", desc);
    ASSERT_NE(framebuffer, nullptr);
}

void ProgramTest::TearDown() {
    // A draw that failed before its read-back.
    pass.reset();
    guard.reset();
    hostFramebufferManager->Release(framebuffer);
    hostFramebufferManager->BindDefault();
    EXPECT_EQ(hostRenderState->GetGLError(true), 0);
    twHostTest::TearDown();
}

veRenderProgram* ProgramTest::Program(const char* name) {
    int type = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM);
    auto* program = dynamic_cast<veRenderProgram*>(hostDeclManager->FindDecl(type, name, false));
    // ASSERT needs a function returning void, so a failure is only recorded here and the caller
    // may get null.
    EXPECT_NE(program, nullptr) << name;
    EXPECT_TRUE(program && program->HasProgramObject()) << name;
    return program;
}

arSurfaceTree::arRenderGuard& ProgramTest::Guard() {
    if (!guard) guard.emplace();
    return *guard;
}

void ProgramTest::BindImage(int unit, const Image& image) {
    std::string name = "programtest/unit" + std::to_string(unit);
    veTexture* texture = hostImageService->CreateTexture(name.c_str(), side, side, GL_RGBA8, 1, TEX_NEAREST, false);
    ASSERT_NE(texture, nullptr);
    Guard().BindTexture(unit, *texture);
    // The upload goes to the texture bound on the active unit, hence after the bind, and reads
    // side * side texels.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
}

void ProgramTest::FillTarget(const Image& image) {
    hostRenderState->SelectTextureUnit(0);
    framebuffer->GetColorTexture(0)->Bind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    hostImageService->UnbindTexture();
}

void ProgramTest::StandardSetUp(veRenderProgram* program) {
    pass.emplace(Guard(), *framebuffer, 0, side, side, program);
    glColor4f(1, 1, 1, 1);
}

void ProgramTest::ApplyBlend(arSurfaceTree::arDeclBlend& blend, const float parameters[4]) {
    Guard().ApplyBlend(blend, parameters);
}

void ProgramTest::DrawQuad(const std::vector<UnitCoords>& units) {
    std::vector<arSurfaceTree::arUnitCoordinates> coordinates;
    for (const UnitCoords& coords : units) {
        // The position in the list stands for the unit, so units 0, 2 stop at the second entry and
        // nothing is drawn.
        ASSERT_EQ(coords.unit, int(coordinates.size())) << "units are listed 0 up";
        coordinates.push_back({{coords.s0, coords.t0, coords.s1, coords.t1}});
    }
    arSurfaceTree::arScreenPass::DrawQuad(coordinates.data(), int(coordinates.size()));
}

Image ProgramTest::ReadBack() {
    Image image(side * side);
    // Read before the pass ends, while the framebuffer is still set up. A row is 32 bytes, so GL's
    // default 4-byte pack alignment adds no padding.
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    pass.reset();
    guard.reset();
    return image;
}

}  // namespace twPrograms
