// Every command the README and docs/*.md show runs as shown.
//
// A command is a line of a code block (indented by four spaces, or fenced)
// that starts with build/, make, scripts/ or ../scripts/; a line ending in a
// backslash goes on in the next. It runs from the repository's top folder and
// must exit 0, or the status its trailing comment names ("# exits 1"). twhost
// writes into a temporary save folder instead of out/.
//
// A Markdown comment right before a block says what the test does otherwise:
//     <!-- doc-test: skip REASON -->              the block's commands are not run
//     <!-- doc-test: with FROM=TO FROM=TO -->     placeholders replaced before running
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/files.h"
#include "support/test_host.h"

namespace {

struct twDocCommand {
    std::string place;  // file:line
    std::string text;
    int status = 0;
    std::string skipReason;
    std::vector<std::pair<std::string, std::string>> substitutions;
};

// What a doc-test comment says about the next block.
struct twBlockMarker {
    std::string skipReason;
    std::vector<std::pair<std::string, std::string>> substitutions;
};

twBlockMarker ReadMarker(const std::string& line) {
    static const std::regex marker(R"(^\s*<!--\s*doc-test:\s*(skip|with)\s+(.*?)\s*-->\s*$)");
    std::smatch match;
    twBlockMarker read;
    if (!std::regex_match(line, match, marker)) return read;
    if (match[1] == "skip") {
        read.skipReason = match[2];
        return read;
    }
    std::istringstream pairs(match[2].str());
    for (std::string pair; pairs >> pair;) {
        size_t equals = pair.find('=');
        if (equals != std::string::npos)
            read.substitutions.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    return read;
}

bool IsCommand(const std::string& text) {
    for (const char* start : {"build/", "make ", "scripts/", "../scripts/"})
        if (text.rfind(start, 0) == 0) return true;
    return false;
}

// The command without its trailing comment, and the status that comment names.
twDocCommand WithoutComment(twDocCommand command) {
    static const std::regex exits(R"(\s+#\s*exits\s+(\d+).*$)");
    static const std::regex comment(R"(\s+#.*$)");
    std::smatch match;
    if (std::regex_search(command.text, match, exits)) command.status = std::stoi(match[1]);
    command.text = std::regex_replace(command.text, comment, "");
    return command;
}

std::vector<twDocCommand> ShownCommands(const std::string& markdown, const std::string& fileName) {
    std::vector<twDocCommand> commands;
    std::istringstream lines(markdown);
    twBlockMarker marker;
    bool fenced = false, inBlock = false;
    std::string pending;  // a command continued by a backslash
    int number = 0, pendingLine = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        bool indented = line.rfind("    ", 0) == 0;
        if (!fenced && !indented && !line.empty()) {
            // A block ends at the first line of text after it; a marker waits for its block.
            if (inBlock) marker = {};
            inBlock = false;
            twBlockMarker read = ReadMarker(line);
            if (!read.skipReason.empty() || !read.substitutions.empty()) marker = read;
            continue;
        }
        inBlock = inBlock || fenced || indented;
        std::string text = std::regex_replace(line, std::regex(R"(^\s+)"), "");
        if (pending.empty() && !IsCommand(text)) continue;
        if (pending.empty()) pendingLine = number;
        bool continued = !text.empty() && text.back() == '\\';
        pending += continued ? text.substr(0, text.size() - 1) : text;
        if (continued) continue;
        twDocCommand command;
        command.place = fileName + ":" + std::to_string(pendingLine);
        command.text = pending;
        command.skipReason = marker.skipReason;
        command.substitutions = marker.substitutions;
        commands.push_back(WithoutComment(command));
        pending.clear();
    }
    return commands;
}

std::vector<std::string> DocumentNames() {
    std::vector<std::string> names = {"README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("docs")))
        if (entry.path().extension() == ".md") names.push_back("docs/" + entry.path().filename().string());
    std::sort(names.begin() + 1, names.end());
    return names;
}

// The command as run: placeholders replaced, the programs of this build, and
// twhost writing into save.
std::string AsRun(const twDocCommand& command, const std::string& save) {
    std::string text = command.text;
    for (const auto& [from, to] : command.substitutions)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    if (text.rfind("build/", 0) == 0) text = BinaryPath(text.substr(std::string("build/").size()));
    const std::string host = BinaryPath("twhost");
    if (text.rfind(host + " ", 0) == 0) text = host + " --save " + save + text.substr(host.size());
    return "cd " + SourcePath("") + " && " + text;
}

TEST(DocCommands, ReadsBlocksMarkersContinuationsAndExpectedStatuses) {
    const std::string markdown =
        "Text with build/twhost inline is no command.\n"
        "\n"
        "    build/twhost --version\n"
        "    make demo    # a comment\n"
        "\n"
        "<!-- doc-test: skip needs a cluster -->\n"
        "\n"
        "    scripts/tilewright-farm run \\\n"
        "        --engine slurm\n"
        "\n"
        "<!-- doc-test: with path/to/game=examples/small <name>=small -->\n"
        "```sh\n"
        "build/twhost --game path/to/game tilewright maps/<name>   # exits 1\n"
        "```\n"
        "    import tilewright\n";
    std::vector<twDocCommand> commands = ShownCommands(markdown, "x.md");
    ASSERT_EQ(4u, commands.size());
    EXPECT_EQ("x.md:3", commands[0].place);
    EXPECT_EQ("build/twhost --version", commands[0].text);
    EXPECT_EQ("make demo", commands[1].text);
    EXPECT_TRUE(commands[1].skipReason.empty()) << "a marker holds for the block after it only";
    EXPECT_EQ("x.md:8", commands[2].place);
    EXPECT_EQ("scripts/tilewright-farm run --engine slurm", commands[2].text);
    EXPECT_EQ("needs a cluster", commands[2].skipReason);
    EXPECT_EQ(1, commands[3].status);
    EXPECT_EQ("build/twhost --game path/to/game tilewright maps/<name>", commands[3].text);
    ASSERT_EQ(2u, commands[3].substitutions.size());
    EXPECT_NE(std::string::npos, AsRun(commands[3], "/tmp/s")
                                     .find("--save /tmp/s --game examples/small tilewright "
                                           "maps/small"));
}

TEST(DocCommands, EveryCommandOfTheReadmeAndTheDocsRunsAsShown) {
    twTempFolder save("twdoccommands");
    int run = 0;
    for (const std::string& name : DocumentNames())
        for (const twDocCommand& command : ShownCommands(ReadText(SourcePath(name)), name)) {
            if (!command.skipReason.empty()) continue;
            twCommandResult result = RunCommand(AsRun(command, save.Path()));
            EXPECT_EQ(command.status, result.status) << command.place << ": " << command.text << "\n" << result.output;
            ++run;
        }
    EXPECT_GE(run, 4) << "the README's compile and check, and the tutorial's";
}

}  // namespace
