/*
 * Gives renderer tests a framebuffer with known colours and a compile to draw in, and reads back
 * what a draw left behind. SetUp brings up the host, acquires the framebuffer and opens a compile
 * on the empty tree; a test may then switch to its own tree. The shared targets carry the
 * framebuffer, the destination and a pointer into the current compile, so that pointer changes
 * whenever the compile does. Free functions take a snapshot of the GL state and judge whether a
 * draw gave everything back.
 */
#include "module/surfacetree/renderers/renderer_test_support.h"

#include <cstdlib>

#include "api/host_render.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"

using namespace arSurfaceTree;

twRendererTest::twRendererTest() : twHostTest({SourcePath("examples/small")}, twRenderers) {}

void twRendererTest::SetUp() {
    twHostTest::SetUp();
    // A fatal assertion in the base only returns from the base's own SetUp, so it has to be
    // checked before anything here uses the host.
    if (HasFatalFailure()) return;
    AcquireTargets();
    UseTree(emptyTree);
}

void twRendererTest::TearDown() {
    // The compile and the framebuffer go while the host still runs; the base's TearDown comes
    // last.
    EndCompile();
    hostFramebufferManager->Release(framebuffer);
    twHostTest::TearDown();
}

void twRendererTest::UseTree(arRootNode& tree) {
    // The old compile ends before the new one is built. Assigning alone would construct the new
    // one while the old was still alive.
    EndCompile();
    compile = std::make_unique<twCompile>(tree);
    targets.context = &compile->context;
}

void twRendererTest::EndCompile() {
    compile.reset();
    // The context lived inside the compile just destroyed, so the pointer is cleared with it.
    targets.context = nullptr;
}

void twRendererTest::AcquireTargets() {
    veFramebufferDesc description{areaSize, areaSize, FB_FORMAT_RGBA8, 8, 0, 7, false, false, 0};
    framebuffer = hostFramebufferManager->Acquire("_tilewright_renderer", description);
    ASSERT_NE(framebuffer, nullptr);
    targets.framebuffer = framebuffer;
    targets.size = areaSize;
    // Only a starting value: tests set another destination, and ReadAccumulation follows it.
    targets.destination = DESTINATION_DIFFUSE;
    ClearTargets();
}

void twRendererTest::ExpectLoads(arNode_Visual& renderer, const std::string& block) {
    // As in a tree file, the node's renderer block closes after the renderer's blocks.
    std::string text = block + "\n}";
    veLexer lexer(arRootNode::treeLexerFlags);
    EXPECT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "renderer.sft"));
    veToken closing;
    // The next token after Load must be the brace added above. This catches a renderer that stops
    // before the end of its block as well as one that also consumes its parent's brace.
    EXPECT_TRUE(renderer.Load(lexer) && !lexer.HadError() && lexer.ReadToken(closing) && closing == "}") << block;
}

void twRendererTest::WriteImage(const std::string& name, int width, int height,
                                const std::function<twRGB(int x, int y)>& colourAt) {
    WriteFile(name, twTarga::TrueColour(width, height, colourAt).Bytes());
}

std::string twRendererTest::ImageKeyword(const std::string& slot, const std::string& file) {
    return slot + " image arTextureTGA_Properties { name \"" + file + "\" }\n";
}

void twRendererTest::ClearTargets() {
    // Output gets a different value in each colour channel, so swapped channels show. Local gets
    // (0.5, 0.5, 1), which in the usual normal map encoding is the flat normal (0, 0, 1), and the
    // height map starts at zero.
    const struct {
        int attachment;
        float colour[4];
    } clears[] = {{targets.outputAttachment, {1, 0.5f, 0, 1}},
                  {targets.localAttachment, {0.5f, 0.5f, 1, 1}},
                  {targets.heightmapAttachment, {0, 0, 0, 1}}};
    for (const auto& clear : clears) {
        framebuffer->SelectColorAttachment(clear.attachment);
        gl.glClearColor(clear.colour[0], clear.colour[1], clear.colour[2], clear.colour[3]);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Selecting an attachment binds the framebuffer; a test must start with the default one, or
    // KeepsTheContract would report a binding the draw did not make.
    hostFramebufferManager->BindDefault();
}

twPixels twRendererTest::ReadAttachment(int index) const { return ReadTexture(*framebuffer->GetColorTexture(index)); }

twPixels twRendererTest::ReadAccumulation() const {
    switch (targets.destination) {
    case DESTINATION_LOCAL: return ReadAttachment(targets.localAttachment);
    case DESTINATION_HEIGHTMAP: return ReadAttachment(targets.heightmapAttachment);
    // Surface type and detail mask have no case of their own and are read from the output
    // attachment, like diffuse.
    default: return ReadAttachment(targets.outputAttachment);
    }
}

void twRendererTest::Look(int index, const std::string& name) const {
    // Images are written only when the variable names a folder, so an ordinary run leaves no
    // files.
    const char* folder = std::getenv("TW_LOOK_DIR");
    if (folder != nullptr) WritePNG(ReadAttachment(index), std::string(folder) + "/" + name + ".png");
}

twGLState ReadGLState() {
    twGLState state;
    state.vertexProgram = gl.glIsEnabled(GL_VERTEX_PROGRAM_ARB) == GL_TRUE;
    state.fragmentProgram = gl.glIsEnabled(GL_FRAGMENT_PROGRAM_ARB) == GL_TRUE;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &state.framebuffer);
    // Reading the bindings means selecting each unit in turn, so the last unit stays selected; a
    // caller that goes on to bind textures has to select its unit first.
    for (int unit = 0; unit < twRendererUnits; ++unit) {
        hostRenderState->SelectTextureUnit(unit);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.units[size_t(unit)]);
    }
    return state;
}

int WhiteTexture() {
    hostRenderState->SelectTextureUnit(0);
    // The host's unbind leaves a texture of its own bound, and the number read back here is what a
    // released unit is expected to hold.
    hostImageService->UnbindTexture();
    GLint white = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &white);
    return white;
}

testing::AssertionResult KeepsTheContract(const twGLState& state, int white) {
    // Collects every breach instead of stopping at the first, so one failure message shows all
    // that was left on.
    std::string broken;
    if (state.vertexProgram) broken += " vertex program on;";
    if (state.fragmentProgram) broken += " fragment program on;";
    if (state.framebuffer != 0) broken += " framebuffer " + std::to_string(state.framebuffer) + " bound;";
    for (int unit = 0; unit < twRendererUnits; ++unit) {
        int texture = state.units[size_t(unit)];
        // Both the white texture and 0 count as released, since a unit that was never bound
        // through the host still holds 0.
        if (texture != white && texture != 0) broken += " unit " + std::to_string(unit) + " not released;";
    }
    if (broken.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << broken;
}
