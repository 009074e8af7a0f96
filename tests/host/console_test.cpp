// The console as a terminal and a log see it: control characters escaped, long
// lines cut, repeated warnings and errors folded into counts, quiet and log output.
#include "host/console.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/test_host.h"

namespace {

// One row of the table below, run as its own test: text goes through twConsole::Sanitise and must
// come back exactly as printed. The name becomes part of the test's name, so it has to stay unique
// after its punctuation is replaced.
struct SanitiseCase {
    const char* name;
    std::string text;
    std::string printed;
};

// A shown control character becomes a backslash, an x and two uppercase hex digits: octal 033 is
// 27, so it prints as \x1B. Carriage return depends on position: kept as the first character,
// escaped as \x0D after "name".
const SanitiseCase sanitiseCases[] = {
    {"plain text stays", "a plain line\n", "a plain line\n"},
    {"tabs and newlines stay", "one\ttwo\nthree\n", "one\ttwo\nthree\n"},
    {"an escape sequence from a file name is shown, not obeyed", "tex\033]0;owned\007.tga",
     "tex\\x1B]0;owned\\x07.tga"},
    {"a leading carriage return (the area line) stays", "\rRendering Surface Tree: Area ( 0, 1 )",
     "\rRendering Surface Tree: Area ( 0, 1 )"},
    {"a carriage return inside a line is shown", "name\rfake", "name\\x0Dfake"},
    {"delete and bell are shown", std::string("a\x7f\x07", 3), "a\\x7F\\x07"},
};

class ConsoleSanitise : public ::testing::TestWithParam<SanitiseCase> {};

TEST_P(ConsoleSanitise, EscapesControlCharacters) {
    EXPECT_EQ(GetParam().printed, twConsole::Sanitise(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleSanitise, ::testing::ValuesIn(sanitiseCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "plain text stays" is registered as plain_text_stays.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ConsoleSanitise, LongLinesAreCutWithANoteOfHowMuch) {
    // Must stay above twConsole::lineLimit, or nothing would be cut and the subtraction below
    // would make no sense.
    const size_t length = 300000;
    std::string printed = twConsole::Sanitise(std::string(length, 'x') + "\nnext line\n");
    std::string note = " [... " + std::to_string(length - twConsole::lineLimit) + " more characters cut]\n";
    // The limit applies to each line: the newline ends the cut line after its note, and the short
    // line that follows prints whole.
    EXPECT_EQ(std::string(twConsole::lineLimit, 'x') + note + "next line\n", printed);
}

// The nested captures separate the two streams: first occurrences go to standard error at once,
// the counts to standard output when the command ends.
TEST(ConsoleFolding, RepeatsWithinACommandPrintOnceAndAreCountedAtItsEnd) {
    twConsole console;
    std::string listed;
    std::string printed = CaptureStderr([&] {
        listed = CaptureStdout([&] {
            console.BeginCommand();
            for (int i = 0; i < 3; ++i) console.Warning("could not read image '%s'", "a.png");
            console.Warning("another");
            console.PrintError("bad texture");
            // The trailing newline does not make this a different message, so it folds with the
            // line before into "2 x".
            console.PrintError("bad texture\n");
            console.EndCommand();
        });
    });
    EXPECT_EQ("WARNING: could not read image 'a.png'\nWARNING: another\nERROR: bad texture\n", printed);
    // "another" came once and gets no count line.
    EXPECT_EQ("  3 x WARNING: could not read image 'a.png'\n  2 x ERROR: bad texture\n", listed);
    // Repeats count although they were not printed: 3 + 1 warnings, with the errors left out.
    EXPECT_EQ(4, console.WarningCount());
}

TEST(ConsoleFolding, ASummaryFoldsItsOwnAndKeepsTheCounts) {
    twConsole console;
    std::string listed;
    std::string printed = CaptureStderr([&] {
        listed = CaptureStdout([&] {
            console.BeginCommand();
            console.Warning("before");
            console.BeginWarningSummary("running tilewright");
            console.Warning("before");
            console.Warning("before");
            console.PrintWarningSummary();
            console.EndCommand();
        });
    });
    // The summary is a scope of its own: its first "before" is printed again.
    EXPECT_EQ("WARNING: before\nWARNING: before\n", printed);
    // The "before" given ahead of the summary is not in its total, and having occurred once in the
    // command it adds no line at EndCommand.
    EXPECT_EQ("--- 2 warnings while running tilewright ---\n  2 x before\n", listed);
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"before", 2}}), console.SummaryWarnings());
}

TEST(ConsoleFolding, OutsideACommandEveryWarningPrints) {
    twConsole console;
    std::string printed = CaptureStderr([&] {
        console.Warning("same");
        console.Warning("same");
    });
    EXPECT_EQ("WARNING: same\nWARNING: same\n", printed);
}

TEST(ConsoleQuietAndLog, QuietKeepsWarningsAndSummariesAndTheLogGetsEverything) {
    twTempFolder folder;
    std::string logPath = folder.Path() + "/run.log";
    // Declared outside the block so that they outlive the console, which is destroyed before the
    // log is read back.
    std::string printed, errors;
    {
        twConsole console;
        console.SetQuiet(true);
        std::string error;
        ASSERT_TRUE(console.OpenLog(logPath, error)) << error;
        errors = CaptureStderr([&] {
            printed = CaptureStdout([&] {
                console.BeginWarningSummary("running tilewright");
                // The ^2 colour code does not reach the log, and quiet keeps the line off standard
                // output.
                console.Printf("^2ordinary %s\n", "output");
                console.Warning("a warning");
                console.PrintWarningSummary();
                // Expected in the log alone, on neither captured stream.
                console.PrintLogLine("Block 1 / 1 done\n");
            });
        });
    }
    EXPECT_EQ("--- 1 warning while running tilewright ---\n", printed);
    EXPECT_EQ("WARNING: a warning\n", errors);
    EXPECT_EQ("ordinary output\nWARNING: a warning\n--- 1 warning while running tilewright ---\nBlock 1 / 1 done\n",
              ReadText(logPath));
}

TEST(ConsoleQuietAndLog, ALogThatCannotBeCreatedSaysWhy) {
    twConsole console;
    std::string error;
    EXPECT_FALSE(console.OpenLog("/nonexistent/folder/run.log", error));
    // Checks the path and the system's reason, leaving the wording before them free.
    EXPECT_NE(error.find("/nonexistent/folder/run.log': No such file or directory"), std::string::npos) << error;
}

}  // namespace
