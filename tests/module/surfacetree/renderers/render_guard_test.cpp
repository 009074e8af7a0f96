// The renderers' GL contract on real GL: whatever a renderer's draw turned on
// — program targets, texture units, an off-screen framebuffer, a blend — is
// given back when the draw ends, also when it ends by an exception, and a
// failure is reported with the node's name and the exception's own text.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/host_render.h"
#include "draw/ar_render_programs.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "gl/gl_error.h"
#include "lib/ve_exception.h"
#include "lib/ve_str.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "tool/ar_tilewright.h"

using namespace arSurfaceTree;

namespace {

// A console that keeps the developer channel apart from the warnings.
class twChannelConsole : public twRecordingConsole {
public:
    void DWarning(const char* fmt, ...) override TW_PRINTF(2, 3) {
        char text[1024];
        va_list args;
        va_start(args, fmt);
        vsnprintf(text, sizeof(text), fmt, args);
        va_end(args);
        developer.push_back(text);
    }

    std::vector<std::string> developer;
};

enum class twFailure { Library, Standard, OutOfMemory };

// Fails in the middle of its draw: with a screen pass under a program into
// the merge destination, units 0, 2 and 4 holding the targets' attachments
// and a fragment-program blend applied, all through one guard.
class failingRenderer : public arNode_Visual {
public:
    AR_CLASS_TYPE(failingRenderer)
    AR_CLASS_CREATABLE(failingRenderer)

    twFailure failure = twFailure::Library;
    std::string text;
    // The state just before the throw.
    twGLState midDraw;

protected:
    bool Render(arRenderTargets& targets) override {
        arRenderGuard guard;
        guard.BindTexture(0, *targets.framebuffer->GetColorTexture(targets.outputAttachment));
        guard.BindTexture(2, *targets.framebuffer->GetColorTexture(targets.heightmapAttachment));
        guard.BindTexture(4, *targets.framebuffer->GetColorTexture(targets.localAttachment));
        arScreenPass pass(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size,
                          arRenderPrograms::Get(arRenderPrograms::MERGE_DISTRIBUTION));
        const float parameters[4] = {0.5f, 0, 0, 0};
        guard.ApplyBlend(*targets.context->BuiltInBlend("addNormals"), parameters);
        arUnitCoordinates coordinates[twRendererUnits];
        arScreenPass::DrawQuad(coordinates, twRendererUnits);
        midDraw = ReadGLState();
        switch (failure) {
        case twFailure::Library: throw veException(text.c_str());
        case twFailure::Standard: throw std::runtime_error(text);
        case twFailure::OutOfMemory: throw arGL::OutOfMemory();
        }
        return true;
    }
};

AR_REGISTER_CLASS(failingRenderer, arNode_Visual)

class RenderGuardTest : public twRendererTest {
protected:
    void SetUp() override {
        twRendererTest::SetUp();
        white = WhiteTexture();
        ASSERT_NE(white, 0);
    }

    int white = 0;
};

struct twFailureCase {
    const char* label;
    twFailure failure;
    const char* text;
};

class FailingRenderer : public RenderGuardTest, public testing::WithParamInterface<twFailureCase> {};

TEST_P(FailingRenderer, LeavesGLAsTheContractSaysAndReportsTheExceptionsText) {
    const twFailureCase& c = GetParam();
    arNode node;
    node.SetName("cliffs");
    std::unique_ptr<failingRenderer> renderer(failingRenderer::Create());
    renderer->SetTreeNode(&node);
    renderer->failure = c.failure;
    renderer->text = c.text;
    twChannelConsole channels;
    hostConsole = &channels;

    EXPECT_FALSE(renderer->Draw(targets));
    hostConsole = &console;
    // The draw had changed all of it.
    const twGLState& midDraw = renderer->midDraw;
    EXPECT_TRUE(midDraw.vertexProgram && midDraw.fragmentProgram);
    EXPECT_NE(midDraw.framebuffer, 0);
    for (int unit : {0, 2, 4}) EXPECT_NE(midDraw.units[size_t(unit)], white) << unit;

    EXPECT_TRUE(KeepsTheContract(ReadGLState(), white));
    EXPECT_EQ(channels.warnings, std::vector<std::string>{"Error rendering cliffs"});
    ASSERT_EQ(channels.developer.size(), 1u);
    EXPECT_NE(channels.developer[0].find(c.text), std::string::npos) << channels.developer[0];
    renderer->SetTreeNode(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Draw, FailingRenderer,
    testing::Values(twFailureCase{"LibraryException", twFailure::Library, "cliffs.tga: truncated pixel data"},
                    twFailureCase{"StandardException", twFailure::Standard, "vector::_M_range_check"}),
    [](const testing::TestParamInfo<twFailureCase>& info) { return std::string(info.param.label); });

TEST_F(RenderGuardTest, OutOfMemoryPassesThroughDrawWithGLGivenBack) {
    // The compile stops on it; it is no node's failure to report.
    std::unique_ptr<failingRenderer> renderer(failingRenderer::Create());
    renderer->failure = twFailure::OutOfMemory;
    EXPECT_THROW(renderer->Draw(targets), arGL::OutOfMemory);
    EXPECT_TRUE(KeepsTheContract(ReadGLState(), white));
    EXPECT_TRUE(console.warnings.empty());
}

// Image renderers that draw on every path: each uses other units, blends and
// passes, and each must give them all back.
struct twDrawPathCase {
    const char* label;
    std::string block;  // the renderer's blocks after its images
    int destination;
    uint32_t flags;
};

class ImageRendererDraw : public RenderGuardTest, public testing::WithParamInterface<twDrawPathCase> {};

TEST_P(ImageRendererDraw, LeavesGLAsTheContractSays) {
    const twDrawPathCase& c = GetParam();
    WriteImage("textures/grey.tga", 4, 4, [](int, int) { return twRGB{128, 128, 128}; });
    std::string images;
    for (const char* slot : {"heightmap", "diffuse", "local", "distribution", "distributionPattern", "globalMask"})
        images += ImageKeyword(slot, "textures/grey.tga");
    auto renderer = ImageRenderer("{ " + images + c.block);
    targets.destination = c.destination;
    targets.flags = c.flags;
    ASSERT_TRUE(renderer->Draw(targets));
    EXPECT_TRUE(KeepsTheContract(ReadGLState(), white));
    EXPECT_TRUE(console.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ImageRendererDraw,
    testing::Values(twDrawPathCase{"MeshWithAGLBlend", " }", DESTINATION_DIFFUSE, 0},
                    twDrawPathCase{"MeshLocalWithAFragmentProgram", " }", DESTINATION_LOCAL, 0},
                    twDrawPathCase{"ParallelWithPatternAndHeightmap",
                                   "projectionPattern image arTextureTGA_Properties { name \"textures/grey.tga\" }"
                                   " blend \"heightmap\" } { uvType \"parallelTopDown\" }",
                                   DESTINATION_DIFFUSE, 0},
                    twDrawPathCase{"SurfaceTypeWithoutABlendAndOutlined", " blend \"add\" }", DESTINATION_SURFACE_TYPE,
                                   RENDER_FLAG_DEBUG_LINES}),
    [](const testing::TestParamInfo<twDrawPathCase>& info) { return std::string(info.param.label); });

TEST_F(RenderGuardTest, ReleasesOnlyWhatItBound) {
    // Unit 1 and the framebuffer are another owner's: a guard that bound
    // units 0 and 3 and made no pass leaves them be.
    veTexture& owned = *framebuffer->GetColorTexture(targets.localAttachment);
    hostRenderState->SelectTextureUnit(1);
    owned.Bind();
    framebuffer->SelectColorAttachment(targets.outputAttachment);
    {
        arRenderGuard guard;
        guard.BindTexture(3, *framebuffer->GetColorTexture(targets.heightmapAttachment));
        guard.BindTexture(0, *framebuffer->GetColorTexture(targets.outputAttachment));
    }
    twGLState state = ReadGLState();
    EXPECT_EQ(state.units[0], white);
    EXPECT_EQ(state.units[1], GLint(owned.GetTexNum()));
    EXPECT_EQ(state.units[3], white);
    EXPECT_NE(state.framebuffer, 0);
    // Released units are switched off: a fixed-function draw does not texture through them.
    auto switchedOn = [](int unit) {
        hostRenderState->SelectTextureUnit(unit);
        return gl.glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    };
    EXPECT_FALSE(switchedOn(0));
    EXPECT_FALSE(switchedOn(3));
    EXPECT_TRUE(switchedOn(1));
    hostRenderState->SelectTextureUnit(1);
    hostImageService->UnbindTexture();
    hostFramebufferManager->BindDefault();
}

TEST_F(RenderGuardTest, TexturesBoundTexelForTexelGetTheirFiltersBack) {
    // One filtered attachment and one already nearest: each is sampled
    // nearest while the guard holds it and filtered as before afterwards,
    // also when the draw ends by an exception.
    veTexture& filtered = *framebuffer->GetColorTexture(targets.localAttachment);
    veTexture& nearest = *framebuffer->GetColorTexture(targets.heightmapAttachment);
    nearest.Bind();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    auto filters = [](veTexture& texture) {
        texture.Bind();
        GLint minFilter = 0, magFilter = 0;
        gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        return std::array<GLint, 2>{minFilter, magFilter};
    };
    const std::array<GLint, 2> nearestBoth{GL_NEAREST, GL_NEAREST};
    try {
        arRenderGuard guard;
        guard.BindTexelForTexel(0, filtered);
        guard.BindTexelForTexel(2, nearest);
        hostRenderState->SelectTextureUnit(0);
        EXPECT_EQ(filters(filtered), nearestBoth);
        throw std::runtime_error("the draw fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(KeepsTheContract(ReadGLState(), white));
    hostRenderState->SelectTextureUnit(0);
    EXPECT_EQ(filters(filtered), (std::array<GLint, 2>{GL_LINEAR, GL_LINEAR}));
    EXPECT_EQ(filters(nearest), (std::array<GLint, 2>{GL_NEAREST, GL_LINEAR}));
    hostImageService->UnbindTexture();
}

TEST_F(RenderGuardTest, CopyIntoTargetCopiesTexelForTexelAndReadsStayOnTheTarget) {
    const int side = framebuffer->GetWidth();
    std::vector<uint8_t> pattern(size_t(side) * side * 4);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 37 + i / 4093);
    framebuffer->GetColorTexture(targets.localAttachment)->Bind();
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    hostImageService->UnbindTexture();
    {
        arRenderGuard guard;
        arScreenPass pass(guard, *framebuffer, targets.mergeDestination, side, side, nullptr);
        pass.CopyIntoTarget(guard, targets.localAttachment);
        GLint readBuffer = 0;
        gl.glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        EXPECT_EQ(readBuffer, GLint(GL_COLOR_ATTACHMENT0_EXT + targets.mergeDestination));
    }
    EXPECT_TRUE(KeepsTheContract(ReadGLState(), white));
    EXPECT_EQ(ReadAttachment(targets.mergeDestination).bytes, pattern);
}

}  // namespace
