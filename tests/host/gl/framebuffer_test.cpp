// Framebuffers on real GL: the descriptions the compile asks for, attachments
// drawn, read back and exchanged, and requests GL cannot serve.
#include "support/host_test.h"
#include "support/pixels.h"
#include "support/render_helpers.h"

namespace {

// Drives the framebuffer manager on a real GL context and judges it by texture contents, GL
// queries and warning text. Most tests acquire a framebuffer by name and description, clear
// attachments to known colours, bind the default framebuffer and read the textures back to see
// where the drawing landed. Others follow a name or a spare framebuffer through acquire and
// release, or capture stderr to match a refusal with its reason. Selecting an attachment has to
// come before the raw GL clear, because the clear goes to whatever draw buffer is current.
class FramebufferTest : public twHostTest {
protected:
    FramebufferTest() : twHostTest({}, twGL) {}
    twFramebufferManager& Framebuffers() { return *Host().framebuffers; }

    // Each channel takes a different value for every index used here, so a clear that lands in the
    // wrong attachment cannot pass. Index 0 gives 10, 200, 0, 255 and index 6 gives 190, 80, 36,
    // 249. Indices must stay at 8 or below: at 9 the red value would be 280 and wrap round in its
    // byte.
    static twRGBA AttachmentColour(int index) {
        return {uint8_t(10 + 30 * index), uint8_t(200 - 20 * index), uint8_t(index * index), uint8_t(255 - index)};
    }
    // Leaves the framebuffer bound and the clear colour changed, so callers bind the default
    // framebuffer when they have finished drawing. Dividing by 255 gives back the same byte in an
    // 8-bit channel, which lets the tests compare without a tolerance.
    static void Clear(veFramebuffer& framebuffer, int index, const twRGBA& colour) {
        framebuffer.SelectColorAttachment(index);
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(FramebufferTest, SevenAttachmentsEachKeepTheirOwnClearColour) {
    // After the format come the bits per channel, the depth bits and the number of colour
    // attachments; the first of the two flags asks for a stencil buffer.
    veFramebufferDesc renderer{512, 512, FB_FORMAT_RGBA8, 8, 0, 7, false, false, 0};
    veFramebuffer* framebuffer = Framebuffers().Acquire("_tilewright_renderer", renderer);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_EQ(framebuffer->GetWidth(), 512);
    EXPECT_EQ(framebuffer->GetHeight(), 512);
    ASSERT_EQ(framebuffer->GetNumColorAttachments(), 7);
    // All seven are cleared before one is read, so a later clear that spilled into an earlier
    // attachment would be seen.
    for (int i = 0; i < 7; ++i) Clear(*framebuffer, i, AttachmentColour(i));
    Framebuffers().BindDefault();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(AllTexels(ReadTexture(*framebuffer->GetColorTexture(i)), AttachmentColour(i)))
            << "attachment " << i;
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
    Framebuffers().Release(framebuffer);
}

TEST_F(FramebufferTest, ExchangedTexturesSwapContentsAndWhereDrawingGoes) {
    veFramebuffer* framebuffer = Framebuffers().Acquire("exchange", Description(16, 7));
    ASSERT_NE(framebuffer, nullptr);
    for (int i = 0; i < 7; ++i) Clear(*framebuffer, i, AttachmentColour(i));
    // Kept from before the exchange, to tell later whether the texture objects themselves changed
    // places.
    veTexture* wasOne = framebuffer->GetColorTexture(1);
    veTexture* wasFive = framebuffer->GetColorTexture(5);

    framebuffer->ExchangeColorTextures(1, 5);
    EXPECT_EQ(framebuffer->GetColorTexture(1), wasFive);
    EXPECT_EQ(framebuffer->GetColorTexture(5), wasOne);
    // The contents travel with the textures: attachment 1 now reads 160, 100, 25, 250, the colour
    // made for index 5, and attachment 5 reads 40, 180, 1, 254.
    EXPECT_TRUE(AllTexels(ReadTexture(*framebuffer->GetColorTexture(1)), AttachmentColour(5)));
    EXPECT_TRUE(AllTexels(ReadTexture(*framebuffer->GetColorTexture(5)), AttachmentColour(1)));

    // Attachment 1 now renders into the texture that was attachment 5's.
    twRGBA fresh{1, 2, 3, 4};
    Clear(*framebuffer, 1, fresh);
    Framebuffers().BindDefault();
    // Swapping only the pointers that GetColorTexture returns would pass the checks above but fail
    // here, since GL would still draw attachment 1 into its old texture.
    EXPECT_TRUE(AllTexels(ReadTexture(*wasFive), fresh));
    EXPECT_TRUE(AllTexels(ReadTexture(*wasOne), AttachmentColour(1)));
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(FramebufferTest, SelectingAnAttachmentAgainDrawsAndReadsItWhateverWasSetBetween) {
    veFramebuffer* framebuffer = Framebuffers().Acquire("reselect", Description(16, 3));
    ASSERT_NE(framebuffer, nullptr);
    // Asks GL and not the framebuffer object. Draw and read buffers belong to the bound
    // framebuffer, so this is meaningful only while the one under test is bound.
    auto selectedBuffers = [] {
        GLint draw = 0, read = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &draw);
        glGetIntegerv(GL_READ_BUFFER, &read);
        return std::make_pair(GLenum(draw), GLenum(read));
    };
    const auto attachmentTwo = std::make_pair(GLenum(GL_COLOR_ATTACHMENT2_EXT), GLenum(GL_COLOR_ATTACHMENT2_EXT));
    framebuffer->SelectColorAttachment(2);
    EXPECT_EQ(selectedBuffers(), attachmentTwo);
    // A caller reads another attachment, or draws into it, directly.
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    // The same index as last time, but GL's read buffer has moved since. Skipping the GL calls
    // because index 2 is remembered as selected would leave reads on attachment 0.
    framebuffer->SelectColorAttachment(2);
    EXPECT_EQ(selectedBuffers(), attachmentTwo);
    // A framebuffer object keeps its draw buffer while unbound, so binding it again is not enough:
    // selecting must also move drawing back from attachment 1 to 2.
    glDrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    Framebuffers().BindDefault();
    framebuffer->SelectColorAttachment(2);
    EXPECT_EQ(selectedBuffers(), attachmentTwo);
    Clear(*framebuffer, 2, AttachmentColour(2));
    Framebuffers().BindDefault();
    EXPECT_TRUE(AllTexels(ReadTexture(*framebuffer->GetColorTexture(2)), AttachmentColour(2)));
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(FramebufferTest, ServesEveryDescriptionTheCompileAsksFor) {
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // Stays within what GL can hold and also bounds the memory: three attachments of 2048 x 2048
    // at four bytes a texel come to 48 MB.
    int largest = std::min(maxTexture, 2048);
    struct {
        const char* name;
        veFramebufferDesc desc;
    } requests[] = {
        {"_tilewright_renderer", {512, 512, 3, 8, 0, 7, false, false, 0}},
        {"_tilewright_largescratch", {largest, largest, 3, 0, 0, 3, false, false, 0}},
        {"_tilewright_renderer_1024", {1024, 1024, 3, 0, 0, 7, false, false, 0}},
        {"_imprint_renderer", {512, 512, 3, 0, 0, 3, false, true, 1}},
        {"with_depth_and_stencil", {64, 64, 3, 8, 24, 1, true, false, 0}},
    };
    // The requests mix 0 and 8 bits per channel, and both have to be accepted. The stencil request
    // carries 24 depth bits, without which it would be refused.
    for (const auto& request : requests) {
        veFramebuffer* framebuffer = Framebuffers().Acquire(request.name, request.desc);
        ASSERT_NE(framebuffer, nullptr) << request.name;
        EXPECT_EQ(framebuffer->GetNumColorAttachments(), request.desc.numColorAttachments);
        EXPECT_EQ(framebuffer->GetWidth(), request.desc.width);
        Framebuffers().Release(framebuffer);
    }
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(FramebufferTest, AMipmappedAttachmentUpdatesItsSmallerLevels) {
    veFramebuffer* framebuffer = Framebuffers().Acquire("_imprint_renderer", {8, 8, 3, 0, 0, 3, false, true, 1});
    ASSERT_NE(framebuffer, nullptr);
    twRGBA colour{40, 80, 120, 255};
    Clear(*framebuffer, 2, colour);
    Framebuffers().BindDefault();
    veTexture* texture = framebuffer->GetColorTexture(2);
    // The clear wrote level 0 only; the smaller levels are stale until this call. It comes after
    // the default framebuffer is bound, when drawing into the texture is over.
    texture->Update();
    EXPECT_TRUE(AllTexels(ReadTexture(*texture, 1), colour));
    // Level 3 is the last one of an 8 x 8 texture, a single texel (8, 4, 2, 1). A flat colour
    // averages to itself, so the comparison can be exact.
    EXPECT_TRUE(AllTexels(ReadTexture(*texture, 3), colour));
}

TEST_F(FramebufferTest, ANameIsHeldOnceUntilReleased) {
    veFramebuffer* first = Framebuffers().Acquire("held", Description(8, 1));
    ASSERT_NE(first, nullptr);
    std::string warnings =
        CaptureStderr([&] { EXPECT_EQ(Framebuffers().Acquire("held", Description(8, 1)), nullptr); });
    EXPECT_NE(warnings.find("'held' is already acquired"), std::string::npos) << warnings;
    Framebuffers().Release(first);
    // Releasing null must do nothing, so a caller may release the result of a failed Acquire.
    Framebuffers().Release(nullptr);
    EXPECT_NE(Framebuffers().Acquire("held", Description(8, 1)), nullptr);
}

// A compile acquires and releases its stamp framebuffer in every area: the
// last small one released serves the next request of its description.
TEST_F(FramebufferTest, TheLastSmallFramebufferReleasedServesTheNextOfItsDescription) {
    veFramebuffer* first = Framebuffers().Acquire("first", Description(16, 3));
    ASSERT_NE(first, nullptr);
    Framebuffers().Release(first);
    // Asked for while the 16 x 16 spare is waiting: a different size must not take it, nor throw
    // it away.
    veFramebuffer* wider = Framebuffers().Acquire("wider", Description(32, 3));
    ASSERT_NE(wider, nullptr);
    EXPECT_NE(wider, first);
    veFramebuffer* again = Framebuffers().Acquire("again", Description(16, 3));
    // The description decides the match and not the name; the reused object takes on the name of
    // the new request.
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->GetName(), "again");
    // Its old name is free, and the spare is gone: a new one is made.
    veFramebuffer* renamed = Framebuffers().Acquire("first", Description(16, 3));
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed, first);
}

TEST_F(FramebufferTest, RefusesWhatGLCannotMakeAndNamesTheRequest) {
    GLint maxAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maxAttachments);
    // Each reason is a fragment of the warning expected for that description. The attachment limit
    // is read from GL, so one more than it is too many on any driver.
    struct {
        veFramebufferDesc desc;
        const char* reason;
    } cases[] = {
        {Description(8, maxAttachments + 1), "GL offers 1 to"},
        {Description(8, 0), "colour attachments asked"},
        {Description(0, 1), "size 0 x 0"},
        {Description(1 << 20, 1), "is outside"},
        {{8, 8, 5, 0, 0, 1, false, false, 0}, "colour format 5"},
        {{8, 8, 3, 16, 0, 1, false, false, 0}, "16 bits per channel"},
        {{8, 8, 3, 0, 16, 1, true, false, 0}, "stencil buffer needs 24 depth bits"},
        {{8, 8, 3, 0, 0, 1, false, false, 6}, "texture flags 6"},
    };
    for (const auto& c : cases) {
        // The cases share one name on purpose: a refused request must not hold it, or the next
        // case would be turned down as already acquired and its own reason would be missing.
        std::string warnings = CaptureStderr([&] { EXPECT_EQ(Framebuffers().Acquire("refused", c.desc), nullptr); });
        EXPECT_NE(warnings.find("framebuffer 'refused'"), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.reason), std::string::npos) << warnings;
    }
}

TEST_F(FramebufferTest, AttachmentsOutOfRangeAreWarnedAboutNotUsed) {
    veFramebuffer* framebuffer = Framebuffers().Acquire("small", Description(8, 2));
    ASSERT_NE(framebuffer, nullptr);
    // With two attachments the valid indices are 0 and 1. The calls try one past the end, one
    // below zero, and an exchange in which only the second index is bad.
    std::string warnings = CaptureStderr([&] {
        EXPECT_EQ(framebuffer->GetColorTexture(2), nullptr);
        framebuffer->SelectColorAttachment(-1);
        framebuffer->ExchangeColorTextures(0, 7);
    });
    EXPECT_NE(warnings.find("attachment 2, which it does not have (it has 2)"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("attachment -1"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("attachment 7"), std::string::npos) << warnings;
}

}  // namespace
