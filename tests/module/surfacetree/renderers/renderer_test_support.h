#pragma once
// Helpers of the renderer tests: a host with a current GL context and the
// surface tree system started, a framebuffer laid out as the texture pass
// lays out "_tilewright_renderer" (seven RGBA attachments, cleared as the
// texture pass clears them) with its render target set, renderers read from
// their file text, images written as Targa files, and attachments read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/ar_render_targets.h"
#include "support/recording_console.h"
#include "support/test_host.h"
#include "surfacetree/renderers/ar_image_renderer.h"

using twRGB = std::array<uint8_t, 3>;

// The texels of an attachment as RGBA bytes, row y = 0 (the area's t0) first.
struct twPixels {
    int size = 0;
    std::vector<uint8_t> bytes;

    uint8_t At(int x, int y, int channel) const { return bytes[(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(channel)]; }
};

class twRendererTest : public testing::Test {
public:
    // Texels along the side of the test framebuffer.
    static constexpr int areaSize = 64;

protected:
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
    // Writes a Targa file under the save folder whose texel at column x of
    // row y (top row 0) has the colour colourAt(x, y).
    void WriteImage(const std::string& name, int width, int height, const std::function<twRGB(int x, int y)>& colourAt);
    // "name image arTextureTGA_Properties { name "<file>" }".
    static std::string ImageKeyword(const std::string& slot, const std::string& file);

    // Clears the attachments as the texture pass does before the diffuse and
    // local passes: output (1, 0.5, 0), local (0.5, 0.5, 1), heightmap black.
    void ClearTargets();
    twPixels ReadAttachment(int index) const;
    static twPixels ReadTexture(veTexture& texture);
    // The attachment in which the targets accumulate their destination.
    twPixels ReadAccumulation() const;
    // Writes the attachment as a PNG into the folder named by TW_LOOK_DIR, when set.
    void Look(int index, const std::string& name) const;

    bool Warned(const std::string& text) const;

    twTestHost test{{SourcePath("examples/small")}};
    twRecordingConsole console;
    veFramebuffer* framebuffer = nullptr;
    arSurfaceTree::arRenderTargets targets;

private:
    static void ExpectLoads(arSurfaceTree::arNode_Visual& renderer, const std::string& block);

    HostConsole* previousHostConsole = nullptr;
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

// The renderer's visual and renderer blocks as its Save writes them.
std::string SavedText(const arSurfaceTree::arNode_Visual& renderer);
