// twhost run as a user runs it: exit status and messages, one row per case.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "support/test_host.h"

namespace {

// A game folder whose tree compiles with warnings: an image node names a texture
// that does not exist.
const char* const warnedTree = R"(version 5
{
	model "models/terrain/small.obj"
}
arRootNode "Root" {
	visible 1
	arNode "missing" {
		visible 1
		renderer arImageRenderer {
			{
				diffuse image arTextureTGA_Properties { name "textures/missing.tga" }
			}
			{ uvType "mesh" }
		}
	}
}
)";

// twhost with its own save folder; "$SMALL" in arguments is the small example's
// game folder, "$WARNED" one holding maps/warned.sft.
class TwhostRun {
public:
    // The member folder already exists when this body runs, so the tree file is in place before
    // any call to Run, and each TwhostRun writes its own copy.
    TwhostRun() { warned.WriteFile("maps/warned.sft", warnedTree); }
    // Takes the arguments by value because it edits them. The finished line goes to a shell, so
    // quotes in a row work as they do at a prompt: ';' in single quotes reaches twhost as a word
    // instead of ending the command.
    twCommandResult Run(std::string arguments) const {
        // Replaces each key until none is left, so "--game $SMALL --game $WARNED" becomes two real
        // folders before the shell could take the names for its own variables. The search restarts
        // at the front after each replacement, so a folder path that contained its own key would
        // never let the loop end.
        for (auto [key, value] : {std::pair<std::string, std::string>{"$SMALL", SourcePath("examples/small")},
                                  {"$WARNED", warned.Path()}})
            for (size_t at; (at = arguments.find(key)) != std::string::npos;) arguments.replace(at, key.size(), value);
        return RunCommand(BinaryPath("twhost") + " --save " + save.Path() + " " + arguments);
    }

private:
    // Both folders belong to this object and must outlive the command that uses them. The test's
    // temporary TwhostRun lasts until the end of its statement, after Run has returned.
    twTempFolder save{"twhost-save"};
    twTempFolder warned{"twhost-warned"};
};

// An aggregate filled in member order, so a new field belongs at the end with a default, or the
// rows below need changing.
struct HostCase {
    const char* arguments;
    int status;
    // Texts that must occur somewhere in the output. Their order is not checked, and an empty list
    // asks for nothing, as in the convertRTL row.
    std::vector<const char*> output;
    // Texts that must not occur. The default lets a row stop after its output list.
    std::vector<const char*> absent = {};
};

// Listed as absent in the block range rows, to show that a refused range stopped the compile
// before its first block rather than after some work.
const char* const rendered = "--- Rendering block";

// Block ranges exclude their end: resolution 8192 has blocks 0 to 1 and renders from ( 0, 0 ) to (
// 2, 2 ), so -rx 1 1 is empty and -rx 5 9 lies outside. An -rx or -ry takes the next two words
// whatever they are, which is why '-rx 1 maps/small' reports the map name as a number. With two
// commands, a failure neither stops the next one nor is cleared by its success.
const HostCase hostCases[] = {
    // 0: every command succeeded.
    {"--game $SMALL tilewright maps/small", 0, {"Block 1 / 1 ( 0, 0 ) written in"}},
    {"--game $SMALL tilewright -quitOnSuccess maps/small", 0, {"engine will close after success\n"}},
    {"tilewright -help", 0, {"Usage: tilewright"}},
    {"--game $SMALL --strict tilewright maps/small", 0, {"--- 0 warnings while running tilewright ---"}},
    // 1: a compile failed, with or without -quitOnSuccess, or a command errored.
    {"tilewright -r 10000 foo",
     1,
     {"resolution = 8192\n", "Rendering from block ( 0, 0 ) to ( 2, 2 )\n",
      "WARNING: arTilewrightWorker::Run : Couldn't load Surface Tree file: 'maps/foo'",
      "ERROR: tilewright: the compile of 'maps/foo' failed"}},
    // Resolutions above the largest are refused before anything is loaded or allocated.
    {"tilewright -r 40000000 -quitOnSuccess foo",
     1,
     {"WARNING: resolution 40000000 is above the largest supported, 16777216; nothing is compiled"}},
    {"tilewright -r 2147483647 -quitOnSuccess foo", 1, {"resolution 2147483647 is above the largest supported"}},
    {"tilewright -r 99999999999999999999 -quitOnSuccess foo",
     1,
     {"resolution 99999999999999999999 is above the largest supported"}},
    {"tilewright -quitOnSuccess foo", 1, {"Couldn't load Surface Tree file: 'maps/foo'"}},
    {"--game $SMALL tilewright -quitOnSuccess foo ';' tilewright -quitOnSuccess maps/small",
     1,
     {"Couldn't load Surface Tree file: 'maps/foo'", "Block 1 / 1 ( 0, 0 ) written in"}},
    {"tilewright -v", 1, {"verbose = true\n", "Usage: tilewright", "ERROR: tilewright: bad options"}},
    {"tilewright -bogus -quitOnSuccess foo", 1, {"WARNING: Unknown option \"bogus\"", "Usage: tilewright"}},
    {"--game $SMALL tilewright --quitOnSuccess maps/small", 1, {"WARNING: Unknown option \"-quitOnSuccess\""}},
    {"tilewright 'Maps\\x.world'", 1, {"Couldn't load Surface Tree file: 'Maps/x'"}},
    {"nosuchcommand", 1, {"ERROR: unknown command 'nosuchcommand'"}},
    {"--strict tilewright foo", 1, {"Couldn't load Surface Tree file"}, {"--strict"}},
    // Block ranges that are not numbers, empty or outside the map fail before anything renders.
    {"--game $SMALL tilewright -rx a b maps/small", 1, {"ERROR: tilewright: -rx needs two block numbers, got 'a' 'b'"}, {rendered}},
    {"--game $SMALL tilewright -rx 1 maps/small", 1, {"-rx needs two block numbers, got '1' 'maps/small'"}, {rendered}},
    {"--game $SMALL tilewright -ry 0 -notex maps/small", 1, {"-ry needs two block numbers, got '0' '-notex'"}, {rendered}},
    {"--game $SMALL tilewright -rx 0x10000000000 1 maps/small", 1, {"-rx needs two block numbers"}, {rendered}},
    {"--game $SMALL tilewright -r 8192 -rx 1 1 -ry 0 0 maps/small", 1, {"-rx 1 1 is empty"}, {rendered}},
    {"--game $SMALL tilewright -r 8192 -rx 5 9 maps/small", 1, {"-rx 5 9 lies outside the map: resolution 8192 has blocks 0 to 1"}, {rendered}},
    {"--game $SMALL tilewright -ry -1 1 maps/small", 1, {"-ry -1 1 lies outside the map"}, {rendered}},
    // Words stay words: no argument becomes a second command.
    {"--game $SMALL tilewright 'maps/x;convertSFT'", 1, {"Couldn't load Surface Tree file: 'maps/x;convertSFT'"}, {"Converting"}},
    {"'tilewright foo; nosuchcommand'", 1, {"ERROR: unknown command 'tilewright foo; nosuchcommand'"}},
    {"--game $SMALL convertSFT ';' nosuchcommand", 1, {"Converted maps/small.sft", "ERROR: unknown command 'nosuchcommand'"}},
    // The conversions are there without a compile around them.
    {"--game $SMALL convertSFT", 0, {"Converting SurfaceTree files to version 5", "Converted maps/small.sft"}},
    {"convertRTL", 0, {}, {"unknown command"}},
    // 2: the host's own command line is wrong.
    {"--quitOnSuccess tilewright maps/small", 2, {"--quitOnSuccess"}},
    {"--bogus-option tilewright foo", 2, {"--bogus-option"}},
    {"--game /nonexistent/folder tilewright foo", 2, {"'/nonexistent/folder' is not a folder"}},
    {"--game /etc/hostname tilewright foo", 2, {"'/etc/hostname' is not a folder"}},
    {"--set novalue tilewright foo", 2, {"NAME=VALUE"}},
    // 3: --strict and a warning was printed; the warning folds into one line with a count.
    {"--game $SMALL --game $WARNED --strict tilewright -quitOnSuccess maps/warned",
     3,
     {"64 x arTextureTGA::Open : Failed to open 'textures/missing.tga'", "ERROR: --strict: 64 warning(s) printed"}},
    {"--game $SMALL --game $WARNED tilewright maps/warned", 0, {"64 warnings"}},
    // Host set-up.
    {"--set st_imageCacheSize=64 tilewright -help", 0, {"Image cache size: 64MB\n"}},
    {"--module /nonexistent/libnothing.so tilewright foo",
     1,
     {"ERROR: cannot load module '/nonexistent/libnothing.so'"}},
    {"--module libm.so.6 tilewright foo", 1, {"ERROR: module 'libm.so.6' has no GetToolAPI entry point"}},
    {"--help",
     0,
     {"--strict", "--manifest", "Console commands:", "  tilewright  launches the Tilewright compiler",
      "  convertSFT  Brings all", "Console variables", "st_imageCacheSize (default "}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostCase. Without it a failing row would be shown as raw bytes instead of its arguments.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.arguments; }

class Twhost : public ::testing::TestWithParam<HostCase> {};

// Builds a new TwhostRun for each row, so no row sees what another left in its save folder.
TEST_P(Twhost, ExitStatusAndMessages) {
    const HostCase& c = GetParam();
    twCommandResult result = TwhostRun().Run(c.arguments);
    // EXPECT rather than ASSERT, so a wrong status still goes on to report which texts are missing
    // or unwanted.
    EXPECT_EQ(c.status, result.status) << result.output;
    for (const char* text : c.output)
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    for (const char* text : c.absent)
        EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}

// Tests are numbered by their row's position in the table, so a row put in the middle shifts the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, Twhost, ::testing::ValuesIn(hostCases));

// Returns the command line without running it, so a caller can put an environment setting or a
// pipe in front. Its callers share one save folder among the built files, unlike TwhostRun.
std::string TwhostCommand(const std::string& arguments) {
    return BinaryPath("twhost") + " --save " + BinaryPath("out-e2e") + " " + arguments;
}

// The assignment in front of the command holds for that one process, so the other tests keep their
// working context.
TEST(TwhostBadEnvironment, NoGLContextIsAnError) {
    // With no EGL vendor to be found, no context can be had.
    twCommandResult result =
        RunCommand("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + TwhostCommand("tilewright foo"));
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(result.output.find("ERROR: no usable OpenGL context"), std::string::npos) << result.output;
}

TEST(TwhostConsole, CommandsFromStandardInputUntilQuit) {
    // The doubled backslashes leave \n for the shell's printf, which turns it into line ends:
    // twhost gets three lines, with quit as the second. It has no command among its arguments and
    // so reads them from standard input.
    twCommandResult result =
        RunCommand("printf 'tilewright -help\\nquit\\ntilewright -r 8192 foo\\n' | " + TwhostCommand(""));
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(result.output.find("Usage: tilewright"), std::string::npos);
    // A compile at -r 8192 would print this text, so its absence shows the line after quit was not
    // run.
    EXPECT_EQ(result.output.find("resolution = 8192"), std::string::npos) << "ran past quit";
}

// The host looks up GetToolAPI when it loads a module; any other exported name makes the lists
// differ and fails the test.
TEST(ModuleExports, OnlyGetToolAPI) {
    twCommandResult result = RunCommand("nm -D --defined-only " + BinaryPath("libtilewright.so"));
    ASSERT_EQ(0, result.status) << result.output;
    std::istringstream lines(result.output);
    std::vector<std::string> symbols;
    // A defined symbol is printed as address, type and name, so reading three words at a time
    // keeps step with the lines. The loop ends when a full triple can no longer be read.
    for (std::string address, type, name; lines >> address >> type >> name;) symbols.push_back(name);
    EXPECT_EQ(std::vector<std::string>{"GetToolAPI"}, symbols);
}

}  // namespace
