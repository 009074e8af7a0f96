// A twhost whose base/ lacks the built-in blends or any GPU program the module
// draws with refuses to compile or check, naming each declaration missing: a
// farm node without its data must fail, not paint something else.
//
// twhost finds base/ beside itself, so each case runs a copy of twhost in a
// folder of its own, beside a base/ made for the case (the module of this
// build is named with --module).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/ar_render_programs.h"
#include "support/files.h"
#include "support/test_host.h"

namespace fs = std::filesystem;
using arSurfaceTree::arRenderPrograms;

namespace {

struct twMissingBaseCase {
    const char* name;
    // Removed from the copy of base/; null keeps everything, "*" everything.
    const char* removed;
    int status;
    std::vector<const char*> expected;
    std::vector<const char*> unexpected;
};

void PrintTo(const twMissingBaseCase& c, std::ostream* os) { *os << c.name; }

const char* const refusal = "the data folders lack built-in declarations: the compile does not start";

const twMissingBaseCase missingBaseCases[] = {
    {"WholeBaseRuns", nullptr, 0, {}, {refusal}},
    {"EmptyBase",
     "*",
     1,
     {"the built-in blend 'addNormals' is not defined or does not parse (tilewright/blends)",
      "the program 'tilewright/generateDistribution' is not defined or does not parse (renderprogs)", refusal},
     {}},
    {"BaseWithoutBlends",
     "tilewright/blends",
     1,
     {"the built-in blend 'blendWithParallelProjection' is not defined",
      "the built-in blend 'addHeightMapsWithParallelProjectionAndProjectionPattern' is not defined", refusal},
     {"the program '"}},
    {"BaseWithoutTheRoadPrograms",
     "renderprogs/tilewright/roads",
     1,
     {"the program 'tilewright/roads/following' is not defined", "the program 'tilewright/roads/tiling' is not defined",
      refusal},
     {"the built-in blend '"}},
};

// A copy of twhost beside a base/ of its own, run on the first map.
class twHostBesideBase {
public:
    // The copy, beside a copy of base/ without `removed`; null keeps
    // everything, "*" everything.
    void Make(const char* removed) {
        fs::copy_file(BinaryPath("twhost"), Host());
        fs::create_directory(folder.Path() + "/base");
        if (removed != nullptr && std::string(removed) == "*") return;
        fs::copy(SourcePath("base"), folder.Path() + "/base", fs::copy_options::recursive);
        if (removed != nullptr) {
            ASSERT_GT(fs::remove_all(folder.Path() + "/base/" + removed), 0u) << removed;
        }
    }

    twCommandResult Run(const std::string& options) const {
        return RunCommand("cd " + SourcePath("") + " && " + Host() + " --module " + BinaryPath("libtilewright.so") +
                          " --save " + folder.Path() + "/out --game examples/first-map tilewright " + options +
                          " -quitOnSuccess maps/first");
    }

    // Runs a compile and a check, each expected to end with status and to
    // print every text of expected and none of unexpected.
    void ExpectCompileAndCheck(int status, const std::vector<std::string>& expected,
                               const std::vector<std::string>& unexpected) const {
        for (const char* options : {"-r 4096", "-check"}) {
            twCommandResult result = Run(options);
            SCOPED_TRACE(std::string(options) + "\n" + result.output);
            EXPECT_EQ(status, result.status);
            for (const std::string& text : expected) EXPECT_NE(result.output.find(text), std::string::npos) << text;
            for (const std::string& text : unexpected) EXPECT_EQ(result.output.find(text), std::string::npos) << text;
        }
        bool wroteBlock = fs::exists(folder.Path() + "/out/maps/first_d_0_0.tga");
        EXPECT_EQ(status == 0, wroteBlock) << "a refused compile writes no block";
    }

private:
    std::string Host() const { return folder.Path() + "/twhost"; }

    twTempFolder folder{"twmissingbase"};
};

class MissingBase : public ::testing::TestWithParam<twMissingBaseCase> {};

TEST_P(MissingBase, CompileAndCheckRefuseNamingWhatIsMissing) {
    const twMissingBaseCase& given = GetParam();
    twHostBesideBase host;
    ASSERT_NO_FATAL_FAILURE(host.Make(given.removed));
    host.ExpectCompileAndCheck(given.status, {given.expected.begin(), given.expected.end()},
                               {given.unexpected.begin(), given.unexpected.end()});
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingBase, ::testing::ValuesIn(missingBaseCases),
                         [](const ::testing::TestParamInfo<twMissingBaseCase>& info) { return info.param.name; });

// Every program of the module's table, its file taken away alone.
class MissingProgram : public ::testing::TestWithParam<int> {};

TEST_P(MissingProgram, CompileAndCheckRefuseNamingIt) {
    std::string name = arRenderPrograms::Name(arRenderPrograms::Program(GetParam()));
    twHostBesideBase host;
    ASSERT_NO_FATAL_FAILURE(host.Make(("renderprogs/" + name + ".rprog").c_str()));
    host.ExpectCompileAndCheck(1,
                               {"the program '" + name + "' is not defined or does not parse (renderprogs)", refusal},
                               {"the built-in blend '"});
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, MissingProgram, ::testing::Range(0, int(arRenderPrograms::NUM_PROGRAMS)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = arRenderPrograms::Name(arRenderPrograms::Program(info.param));
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

}  // namespace
