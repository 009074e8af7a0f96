// How twhost --jobs N shares a compile's blocks out: runs of blocks in
// row-major order given as -rx/-ry rectangles, the whole-terrain passes in
// jobs of their own, and commands it will not split.
#include <gtest/gtest.h>

#include <sstream>

#include "host/job_runner.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

struct SplitCase {
    const char* command;
    int jobs;
    std::vector<std::vector<const char*>> expected;  // each job's compiles' command words
};

const SplitCase splitCases[] = {
    {"tilewright -r 8192 -quitOnSuccess maps/demo",
     4,
     {{"tilewright -r 8192 -quitOnSuccess -rx 0 1 -ry 0 1 maps/demo"},
      {"tilewright -r 8192 -quitOnSuccess -rx 0 1 -ry 1 2 maps/demo"},
      {"tilewright -r 8192 -quitOnSuccess -rx 1 2 -ry 0 1 maps/demo"},
      {"tilewright -r 8192 -quitOnSuccess -rx 1 2 -ry 1 2 maps/demo"}}},
    // Four blocks in three jobs, the longer first; the surface-type map and the
    // detail texture in a job each.
    {"tilewright -r 8192 -stm -DTM -debugstm maps/demo",
     3,
     {{"tilewright -r 8192 -rx 0 1 -ry 0 2 maps/demo"},
      {"tilewright -r 8192 -rx 1 2 -ry 0 1 maps/demo"},
      {"tilewright -r 8192 -rx 1 2 -ry 1 2 maps/demo"},
      {"tilewright -r 8192 -notex -stm -debugstm maps/demo"},
      {"tilewright -r 8192 -notex -DTM maps/demo"}}},
    // Five rows of two in two runs of five and five blocks: the second job
    // starts half way along a row; the range is clamped first.
    {"tilewright r 20480 -RX -4 99 -ry 1 3 maps/demo",
     2,
     {{"tilewright r 20480 -rx 0 2 -ry 1 3 maps/demo", "tilewright r 20480 -rx 2 3 -ry 1 2 maps/demo"},
      {"tilewright r 20480 -rx 2 3 -ry 2 3 maps/demo", "tilewright r 20480 -rx 3 5 -ry 1 3 maps/demo"}}},
    // Four by four in six jobs: 3, 3, 3, 3, 2 and 2 blocks.
    {"tilewright -r 16384 maps/m",
     6,
     {{"tilewright -r 16384 -rx 0 1 -ry 0 3 maps/m"},
      {"tilewright -r 16384 -rx 0 1 -ry 3 4 maps/m", "tilewright -r 16384 -rx 1 2 -ry 0 2 maps/m"},
      {"tilewright -r 16384 -rx 1 2 -ry 2 4 maps/m", "tilewright -r 16384 -rx 2 3 -ry 0 1 maps/m"},
      {"tilewright -r 16384 -rx 2 3 -ry 1 4 maps/m"},
      {"tilewright -r 16384 -rx 3 4 -ry 0 2 maps/m"},
      {"tilewright -r 16384 -rx 3 4 -ry 2 4 maps/m"}}},
    {"tilewright -r 8192 -rx 5 9 maps/demo",
     8,
     {{"tilewright -r 8192 -rx 1 2 -ry 0 1 maps/demo"}, {"tilewright -r 8192 -rx 1 2 -ry 1 2 maps/demo"}}},
    // Nothing to share out: the command as given, in one job.
    {"tilewright -r 8192 -notex -stm maps/demo", 4, {{"tilewright -r 8192 -notex -stm maps/demo"}}},
    {"tilewright maps/demo", 4, {{"tilewright maps/demo"}}},
    {"tilewright -r 40000000 maps/demo", 4, {{"tilewright -r 40000000 maps/demo"}}},
    {"tilewright -r 8192 -rx 1 1 maps/demo", 4, {{"tilewright -r 8192 -rx 1 1 maps/demo"}}},
    // A resolution without a map word after it: the compile reports it.
    {"tilewright -r 8192", 4, {{"tilewright -r 8192"}}},
    // Not one tilewright command naming a map.
    {"quit", 4, {}},
    {"tilewright -r 8192 maps/a;quit", 4, {}},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.command << " / " << c.jobs; }

class JobSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(JobSplit, SharesAreRunsOfBlocksAsRectangles) {
    const SplitCase& c = GetParam();
    std::string error;
    std::vector<twJobRunner::Job> jobs = twJobRunner::Split(Words(c.command), c.jobs, error);
    std::vector<std::vector<std::vector<std::string>>> words, expected;
    for (const twJobRunner::Job& job : jobs) {
        words.emplace_back();
        for (const twJobRunner::Part& part : job.parts) words.back().push_back(part.commandWords);
    }
    for (const auto& job : c.expected) {
        expected.emplace_back();
        for (const char* command : job) expected.back().push_back(Words(command));
    }
    EXPECT_EQ(expected, words);
    EXPECT_EQ(c.expected.empty(), !error.empty()) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, JobSplit, ::testing::ValuesIn(splitCases));

// Over grids of every shape up to 6 x 6 and more jobs than blocks: every block
// in exactly one job, the jobs' lengths one apart at most, the longer first.
TEST(JobSplitRule, EveryBlockOnceAndLengthsOneApart) {
    for (int rows = 1; rows <= 6; ++rows)
        for (int columns = 1; columns <= 6; ++columns)
            for (int jobs = 1; jobs <= rows * columns + 2; ++jobs) {
                SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns) + " in " + std::to_string(jobs));
                std::string command = "tilewright -r 24576 -rx 0 " + std::to_string(rows) + " -ry 0 " +
                                      std::to_string(columns) + " maps/m";
                std::string error;
                std::vector<twJobRunner::Job> split = twJobRunner::Split(Words(command), jobs, error);
                ASSERT_EQ(split.size(), size_t(std::min(jobs, rows * columns)));
                std::vector<int> owners(size_t(rows * columns), 0);
                for (size_t index = 0; index < split.size(); ++index) {
                    size_t blocks = 0;
                    for (const twJobRunner::Part& part : split[index].parts)
                        for (long long x = part.rows.start; x < part.rows.end; ++x)
                            for (long long y = part.columns.start; y < part.columns.end; ++y, ++blocks)
                                ++owners[size_t(x * columns + y)];
                    EXPECT_EQ(blocks, split[index].blocks);
                    EXPECT_LE(split[index].blocks, split.front().blocks);
                    EXPECT_LE(split.front().blocks - split[index].blocks, 1u);
                    EXPECT_LE(split[index].parts.size(), 3u);
                }
                EXPECT_EQ(owners, std::vector<int>(owners.size(), 1));
            }
}

}  // namespace
