// How twhost --jobs N shares a compile's blocks out: contiguous rectangles
// given as -rx/-ry, the whole-terrain passes in jobs of their own, and
// commands it will not split.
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
    std::vector<const char*> expected;  // each job's command words
};

const SplitCase splitCases[] = {
    {"tilewright -r 8192 -quitOnSuccess maps/demo",
     4,
     {"tilewright -r 8192 -quitOnSuccess -rx 0 1 -ry 0 1 maps/demo",
      "tilewright -r 8192 -quitOnSuccess -rx 0 1 -ry 1 2 maps/demo",
      "tilewright -r 8192 -quitOnSuccess -rx 1 2 -ry 0 1 maps/demo",
      "tilewright -r 8192 -quitOnSuccess -rx 1 2 -ry 1 2 maps/demo"}},
    // More jobs than rows: the first row's columns in two jobs, the second row in one; the
    // surface-type map and the detail texture in a job each.
    {"tilewright -r 8192 -stm -DTM -debugstm maps/demo",
     3,
     {"tilewright -r 8192 -rx 0 1 -ry 0 1 maps/demo", "tilewright -r 8192 -rx 0 1 -ry 1 2 maps/demo",
      "tilewright -r 8192 -rx 1 2 -ry 0 2 maps/demo", "tilewright -r 8192 -notex -stm -debugstm maps/demo",
      "tilewright -r 8192 -notex -DTM maps/demo"}},
    // Five rows in two runs, the longer first; the range is clamped first.
    {"tilewright r 20480 -RX -4 99 -ry 1 3 maps/demo",
     2,
     {"tilewright r 20480 -rx 0 3 -ry 1 3 maps/demo", "tilewright r 20480 -rx 3 5 -ry 1 3 maps/demo"}},
    // Seven jobs over three rows of four: the first row in three runs, the others in two.
    {"tilewright -r 16384 -rx 0 3 maps/m",
     7,
     {"tilewright -r 16384 -rx 0 1 -ry 0 2 maps/m", "tilewright -r 16384 -rx 0 1 -ry 2 3 maps/m",
      "tilewright -r 16384 -rx 0 1 -ry 3 4 maps/m", "tilewright -r 16384 -rx 1 2 -ry 0 2 maps/m",
      "tilewright -r 16384 -rx 1 2 -ry 2 4 maps/m", "tilewright -r 16384 -rx 2 3 -ry 0 2 maps/m",
      "tilewright -r 16384 -rx 2 3 -ry 2 4 maps/m"}},
    {"tilewright -r 8192 -rx 5 9 maps/demo",
     8,
     {"tilewright -r 8192 -rx 1 2 -ry 0 1 maps/demo", "tilewright -r 8192 -rx 1 2 -ry 1 2 maps/demo"}},
    // Nothing to share out: the command as given, in one job.
    {"tilewright -r 8192 -notex -stm maps/demo", 4, {"tilewright -r 8192 -notex -stm maps/demo"}},
    {"tilewright maps/demo", 4, {"tilewright maps/demo"}},
    {"tilewright -r 40000000 maps/demo", 4, {"tilewright -r 40000000 maps/demo"}},
    {"tilewright -r 8192 -rx 1 1 maps/demo", 4, {"tilewright -r 8192 -rx 1 1 maps/demo"}},
    // A resolution without a map word after it: the compile reports it.
    {"tilewright -r 8192", 4, {"tilewright -r 8192"}},
    // Not one tilewright command naming a map.
    {"quit", 4, {}},
    {"tilewright -r 8192 maps/a;quit", 4, {}},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.command << " / " << c.jobs; }

class JobSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(JobSplit, SharesAreContiguousRectangles) {
    const SplitCase& c = GetParam();
    std::string error;
    std::vector<twJobRunner::Job> jobs = twJobRunner::Split(Words(c.command), c.jobs, error);
    std::vector<std::vector<std::string>> words, expected;
    for (const twJobRunner::Job& job : jobs) words.push_back(job.commandWords);
    for (const char* command : c.expected) expected.push_back(Words(command));
    EXPECT_EQ(expected, words);
    EXPECT_EQ(c.expected.empty(), !error.empty()) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, JobSplit, ::testing::ValuesIn(splitCases));

}  // namespace
