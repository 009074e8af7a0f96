// Textures of the image service and the render state word, on real GL.
#include "support/host_test.h"
#include "support/pixels.h"
#include "support/render_helpers.h"

namespace {

// Checks the image service's textures and the render state by asking GL and by looking at drawn
// pixels. The fixture acquires a 4 x 4 target once the base class has set up the host; DrawInto
// clears it, draws a quad with whatever texture and state the test left current, and reads the
// result. Tests therefore set bindings and state before drawing. The table of blend factors needs
// no GL context and runs outside the fixture.
class TextureTest : public twHostTest {
protected:
    TextureTest() : twHostTest({}, twGL) {}
    void SetUp() override {
        twHostTest::SetUp();
        target = Host().framebuffers->Acquire("target", Description(4, 1));
        ASSERT_NE(target, nullptr);
    }
    // Draws the unit quad in `colour` into the target with the texture state as set, and reads it back.
    twPixels DrawInto(const float colour[4]) {
        target->SelectColorAttachment(0);
        // Transparent black, so texels the quad failed to cover would not match the expected
        // colour.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4fv(colour);
        DrawUnitQuad(4, 4);
        // The target is unbound before its texture is read.
        Host().framebuffers->BindDefault();
        return ReadTexture(*target->GetColorTexture(0));
    }
    veTexture* MakeTexture(const char* name, const twRGBA& colour) {
        // All four texels get the same colour, so filtering cannot alter what is drawn. The
        // texture is left bound on the current unit when this returns.
        veTexture* texture = Host().images->CreateTexture(name, 2, 2, GL_RGBA8, 1, 0, true);
        if (!texture) return nullptr;
        std::vector<uint8_t> texels;
        for (int i = 0; i < 4; ++i) texels.insert(texels.end(), colour.begin(), colour.end());
        texture->Bind();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texture;
    }

    // Null until SetUp has acquired it from the framebuffer manager.
    veFramebuffer* target = nullptr;
};

TEST_F(TextureTest, ABoundTextureIsDrawnAndAnUnboundUnitReadsWhite) {
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1};
    veTexture* texture = MakeTexture("red", {255, 0, 0, 255});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_STREQ(texture->GetName(), "red");
    // Bind acts on the selected unit, so the unit that drawing samples is chosen first.
    Host().renderState.SelectTextureUnit(0);
    texture->Bind();
    EXPECT_TRUE(AllTexels(DrawInto(white), {255, 0, 0, 255}));

    // The texture multiplies the quad's colour: green comes through unchanged only if the empty
    // unit reads as white, and would turn black if it read as zero.
    Host().images->UnbindTexture();
    EXPECT_TRUE(AllTexels(DrawInto(green), {0, 255, 0, 255}));
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(TextureTest, TheSameNameGivesTheSameTextureRemade) {
    veTexture* first = Host().images->CreateTexture("_stl_sourceTexture_0", 64, 32, GL_LUMINANCE8, 1, 0, false);
    // Differs from the first request in size, format, filter and wrapping, so each has to be
    // applied again to the existing object. Pointers held from the first request stay usable but
    // now describe the new image.
    veTexture* second = Host().images->CreateTexture("_stl_sourceTexture_0", 16, 16, GL_RGB8, 1, TEX_NEAREST, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->GetWidth(), 16);
    // The queries below read the texture bound to the current unit.
    second->Bind();
    GLint format = 0, wrap = 0, filter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(format, GL_RGB8);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(second->GetTexNum(), first->GetTexNum());
}

TEST_F(TextureTest, ASizeGLCannotHoldIsRefusedWithTheTexturesName) {
    std::string warnings = CaptureStderr([&] {
        EXPECT_EQ(Host().images->CreateTexture("huge", 1 << 20, 4, GL_RGBA8, 1, 0, true), nullptr);
        EXPECT_EQ(Host().images->CreateTexture("empty", 0, 4, GL_RGBA8, 1, 0, true), nullptr);
    });
    EXPECT_NE(warnings.find("could not create texture 'huge'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("could not create texture 'empty'"), std::string::npos) << warnings;
}

TEST_F(TextureTest, CreatingATextureKeepsTheUnitsBinding) {
    veTexture* bound = MakeTexture("bound", {1, 2, 3, 4});
    ASSERT_NE(bound, nullptr);
    bound->Bind();
    // Setting up a GL texture means binding it, so CreateTexture has to put the earlier binding
    // back; otherwise the caller's next draw would use the wrong image.
    Host().images->CreateTexture("other", 8, 8, GL_RGBA8, 0, 0, false);
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(GLuint(binding), bound->GetTexNum());
}

TEST(RenderStateWord, BlendFactorsOfTheCodes) {
    // The lowest hex digit picks the source factor and the next one the destination: 0x65 has
    // source 5, GL_SRC_ALPHA, and destination 6, GL_ONE_MINUS_SRC_ALPHA. A digit can mean
    // different things on the two sides, as 3 does in 0x33. Higher bits are ignored, so 0x12065
    // gives the same pair as 0x65.
    struct {
        uint32_t word;
        GLenum source, destination;
    } cases[] = {
        {0x00, GL_ONE, GL_ZERO},
        {0x65, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {0x21, GL_ZERO, GL_ONE},  // "gl_zero, gl_one" as a blend declaration writes it
        {0x10, GL_ONE, GL_ONE},
        {0x33, GL_DST_COLOR, GL_SRC_COLOR},
        {0x44, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {0x77, GL_DST_ALPHA, GL_DST_ALPHA},
        {0x88, GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {0x09, GL_SRC_ALPHA_SATURATE, GL_ZERO},
        {0xf2, GL_ONE, GL_ZERO},  // codes that name nothing
        {0x12065, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twRenderState::SourceFactor(c.word), c.source) << std::hex << c.word;
        EXPECT_EQ(twRenderState::DestinationFactor(c.word), c.destination) << std::hex << c.word;
    }
}

TEST_F(TextureTest, TheStateWordSetsBlendingPolygonModeAndDepth) {
    twRenderState& state = Host().renderState;
    auto enabled = [](GLenum capability) { return glIsEnabled(capability) == GL_TRUE; };
    auto integer = [](GLenum name) {
        // Room for two values, because GL_POLYGON_MODE returns one for front faces and one for
        // back faces.
        GLint values[2] = {0, 0};
        glGetIntegerv(name, values);
        return values[0];
    };
    state.SetState(0x65);
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_POLYGON_MODE), GL_FILL);

    // A word describes the whole state and adds nothing to the last one: without factor digits
    // blending goes off, and this flag stops both depth testing and depth writes.
    state.SetState(RS_NO_DEPTH);
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);

    state.SetState(RS_POLYGON_LINES);
    EXPECT_EQ(integer(GL_POLYGON_MODE), GL_LINE);
    // Depth writes return because the new word lacks the no-depth flag.
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);

    // Culling is set by its own call and is not part of the state word.
    state.SetCullMode(CULL_BACK);
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    state.SetCullMode(CULL_FRONT);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    state.SetCullMode(CULL_NONE);
    EXPECT_FALSE(enabled(GL_CULL_FACE));

    state.SelectTextureUnit(3);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    state.SelectTextureUnit(0);
    EXPECT_EQ(state.GetGLError(true), 0);
}

TEST_F(TextureTest, AlphaBlendingReachesThePixels) {
    const float halfRed[4] = {1, 0, 0, 0.5f};
    // With no texture bound the unit reads white, so the quad keeps its own colour.
    Host().images->UnbindTexture();
    target->SelectColorAttachment(0);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Set after the clear, which blending does not affect; the blue background is then what the
    // quad blends with.
    Host().renderState.SetState(0x65 | RS_NO_DEPTH);
    glColor4fv(halfRed);
    DrawUnitQuad(4, 4);
    Host().renderState.SetState(RS_NO_DEPTH);
    Host().framebuffers->BindDefault();
    twPixels pixels = ReadTexture(*target->GetColorTexture(0));
    // Red is 1 x 0.5 + 0 x 0.5 and blue is 0 x 0.5 + 1 x 0.5, both 127.5 of 255. The tolerance of
    // 1 accepts rounding either way.
    EXPECT_NEAR(pixels.At(1, 1, 0), 128, 1);
    EXPECT_NEAR(pixels.At(1, 1, 2), 127, 1);
}

TEST_F(TextureTest, GetGLErrorReportsAndClears) {
    glEnable(GL_INVALID_ENUM);  // not a capability: GL_INVALID_ENUM
    EXPECT_EQ(Host().renderState.GetGLError(true), GL_INVALID_ENUM);
    // Reading an error clears it, so a second call finds nothing.
    EXPECT_EQ(Host().renderState.GetGLError(false), 0);
}

}  // namespace
