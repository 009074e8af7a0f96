// What twhost reports about a compile besides its files: the progress on a
// terminal and in a log, and the manifest of what was read and written, also
// when the compile runs as several jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "host/manifest.h"
#include "support/files.h"
#include "support/test_host.h"

namespace {

// The small example map at resolution 8192, blocks ( 0, 0 ) and ( 0, 1 ).
class CompileReport : public ::testing::Test {
protected:
    // Host options go before the word tilewright and compile options after it, with the map last.
    // The default -rx 0 1 has an exclusive end: at 8192 the map is 8192 / 4096 = 2 blocks wide and
    // high, and column 0 alone gives the two blocks ( 0, 0 ) and ( 0, 1 ). Every command of a test
    // uses the same save folder, so a later run can overwrite the files of an earlier one.
    std::string Twhost(const std::string& hostOptions, const std::string& compileOptions = "-r 8192 -rx 0 1",
                       const std::string& map = "maps/small") const {
        return BinaryPath("twhost") + " --save " + save.Path() + " --game " + SourcePath("examples/small") + " " +
               hostOptions + " tilewright " + compileOptions + " " + map;
    }
    // The lines of text that start with prefix.
    static std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
        // An empty prefix matches every line, which makes this a plain line splitter as well.
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    // Hands the script the manifest, the schema, the save folder and the two folders inputs come
    // from, in that order. Its exit status is 0 when it accepts the manifest, and its output tells
    // what it did not accept.
    twCommandResult CheckManifest(const std::string& manifest) const {
        return RunCommand("python3 " + SourcePath("tests/e2e/check_manifest.py") + " " + manifest + " " +
                          SourcePath("docs/manifest.schema.json") + " " + save.Path() + " " +
                          SourcePath("examples/small") + " " + SourcePath("base"));
    }

    // gtest makes a new fixture object for each test, so no test sees the files of another.
    twTempFolder save{"twhost-report"};
};

TEST_F(CompileReport, ALogHasOneShortLinePerBlockWithItsTime) {
    // The output is captured rather than shown on a terminal, so the log form is what is expected
    // here.
    twCommandResult result = RunCommand(Twhost(""));
    ASSERT_EQ(0, result.status) << result.output;
    std::vector<std::string> blocks = LinesStartingWith(result.output, "Block ");
    ASSERT_EQ(2u, blocks.size()) << result.output;
    // A find result of 0 means the line begins with this text. The time that follows varies, so
    // the parts before and after it are checked separately.
    EXPECT_EQ(0u, blocks[0].find("Block 1 / 2 ( 0, 0 ) written in ")) << blocks[0];
    EXPECT_NE(blocks[0].find(" seconds, 50% done, about "), std::string::npos) << blocks[0];
    EXPECT_EQ(0u, blocks[1].find("Block 2 / 2 ( 0, 1 ) written in ")) << blocks[1];
    EXPECT_NE(blocks[1].find(" seconds, 100% done"), std::string::npos) << blocks[1];
    EXPECT_EQ(result.output.find("Rendering Surface Tree: Area"), std::string::npos) << result.output;
    for (const std::string& line : LinesStartingWith(result.output, "")) EXPECT_LT(line.size(), 200u) << line;
}

TEST_F(CompileReport, VerboseKeepsTheAreaLinesInsteadOfTheBlockLines) {
    twCommandResult result = RunCommand(Twhost("--verbose"));
    ASSERT_EQ(0, result.status) << result.output;
    // Area ( 7, 7 ) is the last of a block's 8 x 8 = 64 areas. The area lines start with a
    // carriage return, and the newline comes only once the last has been written.
    EXPECT_NE(result.output.find("\rRendering Surface Tree: Area ( 7, 7 )\n--- Done in "), std::string::npos)
        << result.output;
    EXPECT_TRUE(LinesStartingWith(result.output, "Block ").empty()) << result.output;
}

TEST_F(CompileReport, ATerminalShowsOneStatusLineUpdatedInPlace) {
    std::string log = save.Path() + "/run.log";
    // script runs the command on a pseudo-terminal, which makes twhost take its output for a
    // terminal. Its -e passes on the exit status of the command, without which the check below
    // would not see a failed compile. The command stands in single quotes, so none of its options
    // may contain one.
    twCommandResult result = RunCommand("script -qec '" + Twhost("--log " + log) + "' /dev/null");
    ASSERT_EQ(0, result.status) << result.output;
    // Each update clears the line and writes the status again, without a newline.
    for (const char* status : {"\r\033[KBlock 1 / 2 ( 0, 0 )  area 1 / 64  1%",
                               "\r\033[KBlock 2 / 2 ( 0, 1 )  area 63 / 64  99%  about 0:00 left",
                               "\r\033[KBlock 2 / 2 ( 0, 1 )  area 64 / 64  100%"})
        EXPECT_NE(result.output.find(status), std::string::npos) << status << "\n" << result.output;
    EXPECT_EQ(result.output.find("written in"), std::string::npos) << "the log form on a terminal";
    // The log keeps the log form, and none of the terminal's control sequences.
    std::string logText = ReadText(log);
    EXPECT_EQ(2u, LinesStartingWith(logText, "Block ").size()) << logText;
    EXPECT_EQ(logText.find('\033'), std::string::npos) << logText;
}

TEST_F(CompileReport, AJobsRunCountsItsBlocksOnATerminalOnly) {
    std::string log = save.Path() + "/jobs.log";
    twCommandResult result = RunCommand("script -qec '" + Twhost("--jobs 2 --log " + log) + "' /dev/null");
    ASSERT_EQ(0, result.status) << result.output;
    // Looks for the status before any block is finished, which does not depend on which job ends
    // first.
    EXPECT_NE(result.output.find("\r\033[K--jobs: 0 / 2 blocks written, 2 of 2 jobs running"), std::string::npos)
        << result.output;
    std::string logText = ReadText(log);
    EXPECT_EQ(logText.find("--jobs:"), std::string::npos) << logText;
    EXPECT_EQ(logText.find('\033'), std::string::npos) << logText;
}

TEST_F(CompileReport, QuietPrintsOnlyTheSummary) {
    twCommandResult result = RunCommand(Twhost("--quiet"));
    ASSERT_EQ(0, result.status) << result.output;
    // Compared as a whole, so any further line, a block line included, fails the test.
    EXPECT_EQ("--- 0 warnings while running tilewright ---\n", result.output);
    // Each job of a --jobs run prints its own summary, and the run nothing more.
    twCommandResult jobs = RunCommand(Twhost("--quiet --jobs 2"));
    ASSERT_EQ(0, jobs.status) << jobs.output;
    EXPECT_EQ("--- 0 warnings while running tilewright ---\n--- 0 warnings while running tilewright ---\n",
              jobs.output);
}

TEST_F(CompileReport, TheManifestOfACompileMatchesItsFilesAndInputs) {
    std::string manifest = save.Path() + "/compile.json";
    // The two mask options add whole-terrain output to the blocks, so that the manifest has
    // entries in its list of files besides those of the blocks.
    twCommandResult result = RunCommand(Twhost("--manifest " + manifest, "-r 8192 -rx 0 1 -stm -dtm"));
    ASSERT_EQ(0, result.status) << result.output;
    twCommandResult check = CheckManifest(manifest);
    EXPECT_EQ(0, check.status) << check.output;
    std::string text = ReadText(manifest);
    // These are pieces of the JSON text, so the spacing and the order of the keys count. A block
    // file's size is 18 + 4096 * 4096 * 3 = 50331666. No -ry was given, so the y range is the full
    // [0, 2].
    for (const char* part :
         {"\"status\": \"succeeded\"", "\"map\": \"maps/small\"", "\"resolution\": 8192",
          "\"blockRange\": {\"x\": [0, 1], \"y\": [0, 2]}", "{\"x\": 0, \"y\": 1, \"status\": \"written\"",
          "{\"name\": \"maps/small_local_0_1.tga\", \"size\": 50331666,",
          "\"files\": [{\"name\": \"broadmaps/small_lit_detailmask.tga\", \"size\": 4194322,",
          // The small map has no typed layer.
          "\"warnings\": [{\"text\": \"No surface types found.\", \"count\": 1}]",
          "{\"name\": \"maps/small.sft\", \"sha256\": ", "{\"name\": \"models/terrain/small.obj\", \"sha256\": ",
          "{\"name\": \"tilewright/blends/blend.blend\", \"sha256\": "})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Written through a temporary name, which is gone.
    for (const std::string& name : FilesUnder(save.Path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(CompileReport, AFailedCompileStillWritesItsManifest) {
    struct FailedCase {
        const char* options;
        const char* map;
        // The beginning of the manifest's failure entry; the first case leaves out the end of the
        // message, and with it the closing quote.
        const char* failure;
    };
    const FailedCase cases[] = {
        {"-rx 5 9", "maps/small", "\"failure\": \"-rx 5 9 lies outside the map"},
        {"-r 8192", "maps/none", "\"failure\": \"the compile of 'maps/none' failed\""},
    };
    // Both cases write the same manifest, so the second run has to replace the first one's: its
    // own failure text is looked for below.
    std::string manifest = save.Path() + "/failed.json";
    for (const FailedCase& c : cases) {
        twCommandResult result = RunCommand(Twhost("--manifest " + manifest, c.options, c.map));
        EXPECT_EQ(1, result.status) << result.output;
        // A manifest of a failed run must still satisfy the script, so status 0 is expected here
        // although the compile returned 1.
        twCommandResult check = CheckManifest(manifest);
        EXPECT_EQ(0, check.status) << c.options << "\n" << check.output;
        std::string text = ReadText(manifest);
        EXPECT_NE(text.find("\"status\": \"failed\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.failure), std::string::npos) << c.failure << "\n" << text;
    }
}

// What a manifest says of the outputs and inputs, without times and command line.
struct ManifestFacts {
    std::vector<std::string> blocks, files, inputs;
    std::vector<std::pair<std::string, int>> warnings;
    // A member left out of either tie would be ignored by the comparison, so a new one has to be
    // added to both.
    bool operator==(const ManifestFacts& other) const {
        return std::tie(blocks, files, inputs, warnings) ==
               std::tie(other.blocks, other.files, other.inputs, other.warnings);
    }
};

// Turns each entry into one line of text, so that two manifests can be compared entry by entry. A
// block reads like "0,1 written maps/small_local_0_1.tga 50331666" followed by the file's hash and
// then its other files. Blocks, files and warnings keep the manifest's order, so a merged manifest
// must list them in the same order as that of a single process.
ManifestFacts FactsOf(const twManifest& manifest) {
    auto text = [](const twManifest::File& file) {
        return file.name + " " + std::to_string(file.size) + " " + file.sha256;
    };
    ManifestFacts facts;
    for (const twManifest::Block& block : manifest.blocks) {
        std::string line =
            std::to_string(block.x) + "," + std::to_string(block.y) + (block.written ? " written" : " failed");
        for (const twManifest::File& file : block.files) line += " " + text(file);
        facts.blocks.push_back(line);
    }
    for (const twManifest::File& file : manifest.files) facts.files.push_back(text(file));
    // The jobs read their inputs in another order.
    for (const twManifest::Input& input : manifest.inputs) facts.inputs.push_back(input.name + " " + input.sha256);
    std::sort(facts.inputs.begin(), facts.inputs.end());
    facts.warnings = manifest.warnings;
    return facts;
}

TEST_F(CompileReport, AJobsRunWritesOneManifestLogAndReviewPageAsOneProcessWould) {
    const std::string compile = "-r 8192 -rx 0 1 -stm -dtm -quitOnSuccess";
    // The two manifests need different names because both runs save into one folder, where the
    // second run writes over the first one's images. The comparison is not affected, since it uses
    // the sizes and hashes already recorded.
    std::string single = save.Path() + "/single.json", merged = save.Path() + "/jobs.json",
                log = save.Path() + "/jobs.log";
    twCommandResult one = RunCommand(Twhost("--manifest " + single, compile));
    ASSERT_EQ(0, one.status) << one.output;
    // Two block jobs and the two whole-terrain jobs beside them.
    twCommandResult jobs = RunCommand(Twhost("--jobs 2 --preview --log " + log + " --manifest " + merged, compile));
    ASSERT_EQ(0, jobs.status) << jobs.output;

    twManifest fromOne, fromJobs;
    std::string error;
    ASSERT_TRUE(ReadManifest(single, fromOne, error)) << error;
    ASSERT_TRUE(ReadManifest(merged, fromJobs, error)) << error;
    // The facts include the hashes, so equality means the jobs wrote the same bytes as the single
    // process, read the same inputs and had their warnings counted the same way.
    EXPECT_TRUE(FactsOf(fromOne) == FactsOf(fromJobs)) << ReadText(single) << "\n" << ReadText(merged);
    EXPECT_EQ(2u, fromJobs.blocks.size());
    EXPECT_TRUE(fromJobs.succeeded);
    // The merged range is that of the whole run, not the single block a job was given.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 2}),
              (std::vector<int>{fromJobs.rx[0], fromJobs.rx[1], fromJobs.ry[0], fromJobs.ry[1]}));
    // Likewise the command line is the one given to the whole run, with its --jobs option.
    EXPECT_NE(std::find(fromJobs.commandLine.begin(), fromJobs.commandLine.end(), "--jobs"),
              fromJobs.commandLine.end());
    twCommandResult check = CheckManifest(merged);
    EXPECT_EQ(0, check.status) << check.output;

    // The log holds what every job printed, as the terminal did.
    std::string logText = ReadText(log);
    // This run is not on a terminal, so there is no status line that the output would have and the
    // log would not.
    EXPECT_EQ(jobs.output, logText);
    // Each block job has one block to write and counts it as 1 / 1, unlike the single process with
    // its 1 / 2 and 2 / 2.
    for (const char* text :
         {"Block 1 / 1 ( 0, 0 ) written in", "Block 1 / 1 ( 0, 1 ) written in",
          "--- job 4 of 4: the whole-terrain passes -dtm ended with status 0 ---", "--- Writing Detail Texture Mask ---"})
        EXPECT_NE(logText.find(text), std::string::npos) << text << "\n" << logText;

    // The review page is written once the jobs have ended: both blocks written, the detail mask shown.
    std::string html = ReadText(save.Path() + "/maps/small_review.html");
    // The page lies in maps/, so pictures of the blocks are named without a folder and the mask
    // through ../broadmaps/.
    for (const char* text : {"<span>0, 0</span>", "<span>0, 1</span>", "../broadmaps/small_lit_detailmask.png",
                             "href=\"small_d_0_1_crop.png\""})
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    for (const char* picture : {"small_d_preview.png", "small_d_0_0_crop.png", "small_local_0_1.png"})
        EXPECT_TRUE(std::filesystem::exists(save.Path() + "/maps/" + picture)) << picture;
    EXPECT_FALSE(std::filesystem::exists(save.Path() + "/maps/small_local_0_1_crop.png"))
        << "crops are of diffuse blocks";
}

}  // namespace
