#pragma once
// The fixture of the renderer tests: the shared host fixture over the small
// example with the surface tree system and its renderer resources started, a
// framebuffer laid out as the texture pass lays out "_tilewright_renderer"
// (seven RGBA attachments, cleared as the texture pass clears them) with its
// render target set, renderers read from their file text, images written as
// Targa files, and attachments read back.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "draw/ar_render_targets.h"
#include "support/host_test.h"
#include "support/pixels.h"
#include "support/targa.h"
#include "support/test_compile.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_image_renderer.h"

class twRendererTest : public twHostTest {
public:
    // Texels along the side of the test framebuffer.
    static constexpr int areaSize = 64;

    // "name image arTextureTGA_Properties { name "<file>" }".
    static std::string ImageKeyword(const std::string& slot, const std::string& file);

protected:
    twRendererTest();
    void SetUp() override;
    void TearDown() override;

    // A renderer read from the text of its renderer block (what follows
    // "renderer <class>"); fails the test when it does not load.
    template <typename Renderer>
    static std::unique_ptr<Renderer> ReadRenderer(const std::string& block) {
        std::unique_ptr<Renderer> renderer(Renderer::Create());
        ExpectLoads(*renderer, block);
        return renderer;
    }
    static std::unique_ptr<arSurfaceTree::arImageRenderer> ImageRenderer(const std::string& block) {
        return ReadRenderer<arSurfaceTree::arImageRenderer>(block);
    }
    // Makes the compile every draw of the test belongs to (the targets'
    // context, and the current one) a compile of tree; until a test calls it,
    // of an empty tree (EmptyTree).
    void UseTree(arSurfaceTree::arRootNode& tree);
    arSurfaceTree::arRootNode& EmptyTree() { return emptyTree; }
    arSurfaceTree::arCompileContext& Context() { return compile->context; }

    // Writes a Targa file under the save folder whose texel at column x of
    // row y (top row 0) has the colour colourAt(x, y).
    void WriteImage(const std::string& name, int width, int height, const std::function<twRGB(int x, int y)>& colourAt);

    // Clears the attachments as the texture pass does before the diffuse and
    // local passes: output (1, 0.5, 0), local (0.5, 0.5, 1), heightmap black.
    void ClearTargets();
    twPixels ReadAttachment(int index) const;
    // The attachment in which the targets accumulate their destination.
    twPixels ReadAccumulation() const;
    // Writes the attachment as a PNG into the folder named by TW_LOOK_DIR, when set.
    void Look(int index, const std::string& name) const;

    veFramebuffer* framebuffer = nullptr;
    arSurfaceTree::arRenderTargets targets;

private:
    // Gives the compile back, its framebuffers with it.
    void EndCompile();
    // The framebuffer and its render target set, cleared.
    void AcquireTargets();
    static void ExpectLoads(arSurfaceTree::arNode_Visual& renderer, const std::string& block);

    arSurfaceTree::arRootNode emptyTree;
    std::unique_ptr<twCompile> compile;
};

// The texture units the renderers use.
constexpr int twRendererUnits = 5;

// The GL state the renderers' contract speaks of (ar_node_visual.h).
struct twGLState {
    bool vertexProgram = false;
    bool fragmentProgram = false;
    int framebuffer = 0;
    std::array<int, twRendererUnits> units{};  // the texture bound to GL_TEXTURE_2D on each unit
};

twGLState ReadGLState();
// The host's white texture, which a released unit holds; unit 0 is left released.
int WhiteTexture();
// Names what of the state breaks the contract: a program target on, an
// off-screen framebuffer bound, a unit holding a texture (released units hold
// white, units never bound none).
testing::AssertionResult KeepsTheContract(const twGLState& state, int white);
