// arControlPoint: its file form, the frame kept orthonormal on load, the
// arithmetic curves use, and where its objects come from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_control_point.h"

using namespace arSurfaceTree;

namespace {

// Puts a recording console in place of the global one for the length of a test, so that messages
// from loading bad data go to the recorder.
class ControlPointTest : public testing::Test {
protected:
    ControlPointTest() : previous(hostConsole) { hostConsole = &console; }
    // The global is restored in the destructor's body, which runs before the members are
    // destroyed, so hostConsole does not point at a dead console afterwards.
    ~ControlPointTest() override { hostConsole = previous; }

    // Loads the point's data; false when it did not load.
    static bool LoadText(arControlPoint& point, const std::string& text) {
        // The lexer gets the flags used for tree files, so the text is split into tokens as it
        // would be inside a real tree.
        veLexer lexer(arRootNode::treeLexerFlags);
        // Load runs only if the lexer accepted the text; either failure gives false.
        return lexer.LoadMemory(text.data(), int(text.size()), "point.sft") && point.Load(lexer);
    }
    static std::string SavedText(const arControlPoint& point) {
        twMemoryFile file;
        point.Save(file);
        return file.Text();
    }

    twRecordingConsole console;
    HostConsole* previous;
};

TEST_F(ControlPointTest, SavesItsDataInCompactNumbers) {
    // After the position come the axes in the order forward, side, up, then width, inLength and
    // outLength, the same order as in the file form.
    arControlPoint point(veVec3(128, 256.5f, -3), veVec3(1, 0, 0), veVec3(0, 1, 0), veVec3(0, 0, 1), 24, 60, 0.25f);
    // The exact text matters: whole numbers carry no decimals, groups follow each other without a
    // space, and the line ends with a newline.
    EXPECT_EQ(SavedText(point), "( 128 256.5 -3 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 24 60 0.25\n");
}

TEST_F(ControlPointTest, LoadsWhatItSaves) {
    arControlPoint point;
    // The frame is a quarter turn and already orthonormal: (0 1 0) × (-1 0 0) = (0 0 1). The
    // correction on load therefore changes nothing, and the values can be compared exactly.
    ASSERT_TRUE(LoadText(point, "( 1 2 3 ) ( ( 0 1 0 ) ( -1 0 0 ) ( 0 0 1 ) ) 8 5 6"));
    EXPECT_EQ(point.position, veVec3(1, 2, 3));
    EXPECT_EQ(point.axes[arControlPoint::FORWARD], veVec3(0, 1, 0));
    EXPECT_EQ(point.axes[arControlPoint::SIDE], veVec3(-1, 0, 0));
    EXPECT_EQ(point.axes[arControlPoint::UP], veVec3(0, 0, 1));
    EXPECT_EQ(point.width, 8);
    EXPECT_EQ(point.inLength, 5);
    EXPECT_EQ(point.outLength, 6);
    // The second trip compares saved text, which covers position, axes and lengths at once.
    arControlPoint again;
    ASSERT_TRUE(LoadText(again, SavedText(point)));
    EXPECT_EQ(SavedText(again), SavedText(point));
}

// Axes that are not orthonormal are corrected on load: forward normalised,
// up = forward × side, side = up × forward; so saving writes the corrected axes.
struct FrameCase {
    const char* label;
    // Axes in file form, in the order forward, side, up; the test adds a position before them and
    // the three lengths after.
    const char* axes;
    veVec3 forward, side, up;
};

class ControlPointFrames : public ControlPointTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(ControlPointFrames, AreOrthonormalisedOnLoad) {
    const FrameCase& c = GetParam();
    arControlPoint point;
    ASSERT_TRUE(LoadText(point, std::string("( 0 0 0 ) ") + c.axes + " 10 1 1"));
    // The order has to match the index of arControlPoint::axes, since the loop compares both by
    // the same number.
    const veVec3 expected[3] = {c.forward, c.side, c.up};
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(point.axes[axis][i], expected[axis][i], 1e-6f) << axis << ", " << i;
    // Correcting a corrected frame must change nothing, or points would drift with every save and
    // load. This holds for the frame with zero axes too.
    arControlPoint reloaded;
    ASSERT_TRUE(LoadText(reloaded, SavedText(point)));
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(reloaded.axes[axis][i], expected[axis][i], 1e-6f);
}

// Each component of (1 1 0) after normalising, as used by the leaning side case.
const float r = 1 / std::sqrt(2.0f);

// LeaningSide traced: forward becomes (r r 0); forward × (0 1 0) = (0 0 r), normalised to (0 0 1);
// up × forward = (-r r 0). In SideAlongForward the first cross product is already zero, so up and
// side are both zero and only forward survives.
INSTANTIATE_TEST_SUITE_P(
    Frames, ControlPointFrames,
    testing::Values(FrameCase{"Orthonormal", "( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) )", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                    FrameCase{"LongForward", "( ( 3 0 0 ) ( 0 1 0 ) ( 0 0 1 ) )", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                    // The up axis given is ignored: it is rebuilt from forward and side.
                    FrameCase{"TiltedUp", "( ( 1 0 0 ) ( 0 2 0 ) ( 0 1 1 ) )", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                    // A side that leans along forward loses that part.
                    FrameCase{"LeaningSide", "( ( 1 1 0 ) ( 0 1 0 ) ( 0 0 1 ) )", {r, r, 0}, {-r, r, 0}, {0, 0, 1}},
                    // A side along forward leaves no frame: the axes stay zero, without dividing by zero.
                    FrameCase{
                        "SideAlongForward", "( ( 0 1 0 ) ( 0 2 0 ) ( 0 0 1 ) )", {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.label); });

TEST_F(ControlPointTest, MalformedDataFailsTheLoad) {
    // In turn: a position of two numbers, one vector where three axes belong, a word in place of a
    // number, and data that ends after the position.
    for (const char* text : {"( 1 2 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) 1 1 1", "( 1 2 3 ) ( 1 0 0 ) 1 1 1",
                             "( 1 2 3 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) 1 x 1", "( 1 2 3 )"}) {
        arControlPoint point;
        EXPECT_FALSE(LoadText(point, text)) << text;
    }
}

TEST_F(ControlPointTest, ArithmeticCoversEveryValue) {
    arControlPoint a(veVec3(1, 2, 3), veVec3(1, 0, 0), veVec3(0, 1, 0), veVec3(0, 0, 1), 10, 20, 30);
    arControlPoint b(veVec3(-1, 4, 1), veVec3(0, 1, 0), veVec3(-1, 0, 0), veVec3(0, 0, 2), 2, 4, 6);
    // The weights are sums of powers of two, so the results are exact: width is 10 * 0.25 + 2 *
    // 0.75 = 4. The axes are mixed like the other values and not normalised again, which is why up
    // comes out with length 0.25 + 2 * 0.75 = 1.75.
    arControlPoint mixed = a * 0.25f + b * 0.75f;
    EXPECT_EQ(mixed.position, veVec3(-0.5f, 3.5f, 1.5f));
    EXPECT_EQ(mixed.axes[arControlPoint::FORWARD], veVec3(0.25f, 0.75f, 0));
    EXPECT_EQ(mixed.axes[arControlPoint::SIDE], veVec3(-0.75f, 0.25f, 0));
    EXPECT_EQ(mixed.axes[arControlPoint::UP], veVec3(0, 0, 1.75f));
    EXPECT_EQ(mixed.width, 4);
    EXPECT_EQ(mixed.inLength, 8);
    EXPECT_EQ(mixed.outLength, 12);
}

TEST_F(ControlPointTest, IsMadeByNameFromTheControlPointPool) {
    auto& pool = arControlPoint::Pool();
    // The pool may not have been set up before the first control point is made, so its count is
    // asked for only once it is initialised. Counting from usedBefore keeps the test independent
    // of points other code still holds.
    int usedBefore = pool.IsInitialised() ? pool.NumUsed() : 0;
    std::unique_ptr<arUtility::arClass> made(arUtility::arClass::CreateInstance("arControlPoint"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsType(arUtility::arSerializable::typeInfo));
    EXPECT_EQ(pool.GetItemsPerBlock(), 256);
    EXPECT_EQ(pool.NumUsed(), usedBefore + 1);
    // The object is deleted through its arClass base, and the slot must still go back to the
    // control point pool.
    made.reset();
    EXPECT_EQ(pool.NumUsed(), usedBefore);
}

}  // namespace
