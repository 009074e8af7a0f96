#include "module/surfacetree/renderers/renderer_test_support.h"

#include <cstdlib>

#include "api/host_render.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "surfacetree/document/ar_root_node.h"
#include "tool/host_services.h"

using namespace arSurfaceTree;

twRendererTest::twRendererTest() : twHostTest({SourcePath("examples/small")}, twRenderers) {}

void twRendererTest::SetUp() {
    twHostTest::SetUp();
    if (!HasFatalFailure()) AcquireTargets();
}

void twRendererTest::TearDown() {
    hostFramebufferManager->Release(framebuffer);
    twHostTest::TearDown();
}

void twRendererTest::AcquireTargets() {
    veFramebufferDesc description{areaSize, areaSize, FB_FORMAT_RGBA8, 8, 0, 7, false, false, 0};
    framebuffer = hostFramebufferManager->Acquire("_tilewright_renderer", description);
    ASSERT_NE(framebuffer, nullptr);
    targets.framebuffer = framebuffer;
    targets.size = areaSize;
    targets.destination = DESTINATION_DIFFUSE;
    ClearTargets();
}

std::unique_ptr<arImageRenderer> twRendererTest::ImageRenderer(const std::string& block) {
    std::unique_ptr<arImageRenderer> renderer(arImageRenderer::Create());
    // As in a tree file, the node's renderer block closes after the renderer's blocks.
    std::string text = block + "\n}";
    veLexer lexer(arRootNode::treeLexerFlags);
    EXPECT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "renderer.sft"));
    veToken closing;
    EXPECT_TRUE(renderer->Load(lexer) && !lexer.HadError() && lexer.ReadToken(closing) && closing == "}") << block;
    return renderer;
}

void twRendererTest::WriteImage(const std::string& name, int width, int height,
                                const std::function<twRGB(int x, int y)>& colourAt) {
    WriteFile(name, twTarga::TrueColour(width, height, colourAt).Bytes());
}

std::string twRendererTest::ImageKeyword(const std::string& slot, const std::string& file) {
    return slot + " image arTextureTGA_Properties { name \"" + file + "\" }\n";
}

void twRendererTest::ClearTargets() {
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
    hostFramebufferManager->BindDefault();
}

twPixels twRendererTest::ReadAttachment(int index) const { return ReadTexture(*framebuffer->GetColorTexture(index)); }

twPixels twRendererTest::ReadAccumulation() const {
    switch (targets.destination) {
    case DESTINATION_LOCAL: return ReadAttachment(targets.localAttachment);
    case DESTINATION_HEIGHTMAP: return ReadAttachment(targets.heightmapAttachment);
    default: return ReadAttachment(targets.outputAttachment);
    }
}

void twRendererTest::Look(int index, const std::string& name) const {
    const char* folder = std::getenv("TW_LOOK_DIR");
    if (folder != nullptr) WritePNG(ReadAttachment(index), std::string(folder) + "/" + name + ".png");
}
