#include "module/surfacetree/renderers/renderer_test_support.h"

#include <stb/stb_image_write.h>

#include <cstdlib>

#include "api/host_render.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "support/memory_file.h"
#include "surfacetree/document/ar_root_node.h"
#include "tool/host_services.h"
#include "tool/module_variables.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

void twRendererTest::SetUp() {
    previousHostConsole = hostConsole;
    hostConsole = &console;
    ASSERT_TRUE(test.StartGL());
    arConsoleVariable::RegisterStaticVariables();
    arSurfaceTreeSystem::Get().Startup(true);
    veFramebufferDesc description{areaSize, areaSize, FB_FORMAT_RGBA8, 8, 0, 7, false, false, 0};
    framebuffer = hostFramebufferManager->Acquire("_tilewright_renderer", description);
    ASSERT_NE(framebuffer, nullptr);
    targets.framebuffer = framebuffer;
    targets.size = areaSize;
    targets.destination = DESTINATION_DIFFUSE;
    ClearTargets();
}

void twRendererTest::TearDown() {
    hostFramebufferManager->Release(framebuffer);
    arSurfaceTreeSystem::Get().Shutdown();
    hostConsole = previousHostConsole;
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
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t channel : colourAt(x, y)) pixels.push_back(channel);
    ASSERT_TRUE(hostImageService->WriteTGA(name.c_str(), pixels.data(), width, height, 3, true, false));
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

twPixels twRendererTest::ReadTexture(veTexture& texture) {
    twPixels pixels;
    pixels.size = texture.GetWidth();
    pixels.bytes.resize(size_t(pixels.size) * size_t(pixels.size) * 4);
    hostRenderState->SelectTextureUnit(0);
    texture.Bind();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bytes.data());
    hostImageService->UnbindTexture();
    return pixels;
}

twPixels twRendererTest::ReadAccumulation() const {
    switch (targets.destination) {
    case DESTINATION_LOCAL: return ReadAttachment(targets.localAttachment);
    case DESTINATION_HEIGHTMAP: return ReadAttachment(targets.heightmapAttachment);
    default: return ReadAttachment(targets.outputAttachment);
    }
}

void twRendererTest::Look(int index, const std::string& name) const {
    const char* folder = std::getenv("TW_LOOK_DIR");
    if (folder == nullptr) return;
    twPixels pixels = ReadAttachment(index);
    std::string path = std::string(folder) + "/" + name + ".png";
    stbi_write_png(path.c_str(), pixels.size, pixels.size, 4, pixels.bytes.data(), pixels.size * 4);
}

bool twRendererTest::Warned(const std::string& text) const {
    for (const std::string& warning : console.warnings)
        if (warning.find(text) != std::string::npos) return true;
    return false;
}

std::string SavedText(const arNode_Visual& renderer) {
    twMemoryFile file;
    EXPECT_TRUE(renderer.Save(file));
    return file.Text();
}
