// A twhost whose base/ lacks the built-in blends or the texture pass's
// programs refuses to compile or check, naming each declaration missing: a
// farm node without its data must fail, not paint something else.
//
// twhost finds base/ beside itself, so each case runs a copy of twhost in a
// folder of its own, beside a base/ made for the case (the module of this
// build is named with --module).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"
#include "support/test_host.h"

namespace fs = std::filesystem;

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

class MissingBase : public ::testing::TestWithParam<twMissingBaseCase> {
protected:
    // A copy of twhost beside a base/ without what the case removes.
    void SetUp() override {
        fs::copy_file(BinaryPath("twhost"), Host());
        fs::create_directory(folder.Path() + "/base");
        const char* removed = GetParam().removed;
        if (removed != nullptr && std::string(removed) == "*") return;
        fs::copy(SourcePath("base"), folder.Path() + "/base", fs::copy_options::recursive);
        if (removed != nullptr) {
            ASSERT_GT(fs::remove_all(folder.Path() + "/base/" + removed), 0u) << removed;
        }
    }

    std::string Host() const { return folder.Path() + "/twhost"; }

    twCommandResult Run(const std::string& options) const {
        return RunCommand("cd " + SourcePath("") + " && " + Host() + " --module " + BinaryPath("libtilewright.so") +
                          " --save " + folder.Path() + "/out --game examples/first-map tilewright " + options +
                          " -quitOnSuccess maps/first");
    }

    twTempFolder folder{"twmissingbase"};
};

TEST_P(MissingBase, CompileAndCheckRefuseNamingWhatIsMissing) {
    const twMissingBaseCase& given = GetParam();
    for (const char* options : {"-r 4096", "-check"}) {
        twCommandResult result = Run(options);
        SCOPED_TRACE(std::string(options) + "\n" + result.output);
        EXPECT_EQ(given.status, result.status);
        for (const char* text : given.expected) EXPECT_NE(result.output.find(text), std::string::npos) << text;
        for (const char* text : given.unexpected) EXPECT_EQ(result.output.find(text), std::string::npos) << text;
    }
    bool wroteBlock = fs::exists(folder.Path() + "/out/maps/first_d_0_0.tga");
    EXPECT_EQ(given.status == 0, wroteBlock) << "a refused compile writes no block";
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingBase, ::testing::ValuesIn(missingBaseCases),
                         [](const ::testing::TestParamInfo<twMissingBaseCase>& info) { return info.param.name; });

}  // namespace
