// The GL error check's messages, with a render state that reports a chosen code.
#include <gtest/gtest.h>

#include "gl/gl_error.h"
#include "host/gl/render_state.h"
#include "services/host_services.h"
#include "support/test_host.h"
#include "tool/ar_tilewright.h"

namespace {

// Lets a test decide what the error check sees: the value put into code is what the next query
// reports, so no real GL error has to be provoked.
class PendingError : public twRenderState {
public:
    int code = 0;
    int GetGLError(bool clear) override {
        // The value is taken before the clear, so a clearing call still reports it: with code
        // 0x500 it returns 0x500, and the call after that returns 0, GL's value for no error.
        int pending = code;
        if (clear) code = 0;
        return pending;
    }
};

struct ErrorCase {
    int code;
    const char* text;
};

// 0x505 is absent because it also throws and has a test of its own. The last code is expected as a
// plain decimal number instead of a name: 0x507 is 5 * 256 + 7 = 1287.
const ErrorCase errorCases[] = {
    {0x500, "GL_INVALID_ENUM: Please report this error to the programming team."},
    {0x501, "GL_INVALID_VALUE: Make sure your textures are all multiples of 2."},
    {0x502, "GL_INVALID_OPERATION: Please report this error to the programming team."},
    {0x503, "GL_STACK_OVERFLOW: Please report this error to the programming team."},
    {0x504, "GL_STACK_UNDERFLOW: Please report this error to the programming team."},
    {0x506, "GL_INVALID_FRAMEBUFFER_OPERATION_EXT: Please report this error to the programming team."},
    {0x507, "1287"},
};

class GLErrorCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The global pointer must be put back in TearDown, because pending dies with the fixture
        // and would leave it dangling.
        savedRenderState = hostRenderState;
        hostRenderState = &pending;
    }
    void TearDown() override { hostRenderState = savedRenderState; }

    twTestHost testHost;
    PendingError pending;
    HostRenderState* savedRenderState = nullptr;
};

TEST_F(GLErrorCheck, WarnsWithContextAndText) {
    for (const ErrorCase& c : errorCases) {
        pending.code = c.code;
        // One host serves the whole loop and its count keeps growing, so each row is measured
        // against the count just before its call.
        int warningsBefore = testHost.Host().console.WarningCount();
        testing::internal::CaptureStderr();
        arGL::CheckErrors("node 'grass'");
        std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warningsBefore + 1, testHost.Host().console.WarningCount());
        EXPECT_NE(warnings.find(std::string("node 'grass' generated an OpenGL warning: '") + c.text + "'"),
                  std::string::npos)
            << warnings;
    }
}

TEST_F(GLErrorCheck, NoPendingErrorPrintsNothing) {
    testing::internal::CaptureStderr();
    std::string output = CaptureStdout([] { arGL::CheckErrors("quiet"); });
    EXPECT_EQ("", output + testing::internal::GetCapturedStderr());
}

TEST_F(GLErrorCheck, OutOfMemoryThrowsAfterWarning) {
    pending.code = 0x505;
    testing::internal::CaptureStderr();
    EXPECT_THROW(arGL::CheckErrors("area 3"), arGL::OutOfMemory);
    // The text is read after the exception has been caught, which shows that the message is
    // written before the throw.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GL_OUT_OF_MEMORY: Try adjusting your render cache sizes."),
              std::string::npos);
}

}  // namespace
