#pragma once
// twConsole: console output to standard output and standard error, copied to a
// log file when one is open. Warnings are counted. A warning or error report met
// before in the same scope (a warning summary, else the host command) is folded
// into a count instead of being printed again; the summary, or the end of the
// command, lists the repeats. Printed text has its control characters escaped
// (tab and newline stay) and each line cut to lineLimit characters.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/host_console.h"

// Thrown by Error: aborts the running command, reported by the host.
struct twCommandError {
    std::string message;
};

// Identical lines counted in the order they were first met.
class twLineFold {
public:
    // Counts the line; true when it was met before.
    bool Repeat(const std::string& line);
    void Clear();
    // Every line with how often it was met, in first-met order.
    std::vector<std::pair<std::string, int>> Counts() const;

private:
    std::map<std::string, int> counts;
    std::vector<std::string> order;
};

class twConsole : public HostConsole {
public:
    twConsole();
    ~twConsole() override;

    void SetRefreshOnPrint(bool refresh) override {}
    void Printf(const char* fmt, ...) override TW_PRINTF(2, 3);
    void DPrintf(const char* fmt, ...) override TW_PRINTF(2, 3);
    void Warning(const char* fmt, ...) override TW_PRINTF(2, 3);
    void DWarning(const char* fmt, ...) override TW_PRINTF(2, 3);
    void BeginWarningSummary(const char* label) override;
    void PrintWarningSummary() override;
    [[noreturn]] void Error(const char* fmt, ...) override TW_PRINTF(2, 3);
    [[noreturn]] void FatalError(const char* fmt, ...) override TW_PRINTF(2, 3);

    // Shows the developer-only channels.
    void SetDeveloper(bool on) { developer = on; }
    // Leaves out ordinary output: only warnings, errors and summaries are printed
    // (the log still gets everything).
    void SetQuiet(bool on) { quiet = on; }
    // Copies everything printed, without colours, to this file; false (with the
    // system's reason in error) when it cannot be created.
    [[nodiscard]] bool OpenLog(const std::string& path, std::string& error);
    // Prints an error report to standard error, in red on a terminal.
    void PrintError(const std::string& text);
    // Prints what another twhost printed as it stands (that console escaped
    // it already), to standard output and the log.
    void PrintRaw(const std::string& text);
    int WarningCount() const { return warningCount; }
    // The warnings of the last summary with their counts (after PrintWarningSummary too).
    std::vector<std::pair<std::string, int>> SummaryWarnings() const;

    // A host command starts: a fresh scope for folding repeats, unless it runs
    // within another command, whose scope it shares.
    void BeginCommand();
    // The command ended: the outermost lists the repeats folded outside any summary.
    void EndCommand();

    // True when standard output is a terminal that can show a status line.
    bool HasStatusLine() const { return statusTerminal && !quiet; }
    // Shows text as the one status line under the output, replacing the last
    // (a terminal only; nothing elsewhere). Empty text takes it away.
    void ShowStatus(const std::string& text);
    // A line for readers of a log: printed to standard output when there is no
    // status line to show the same, and always to the log.
    void PrintLogLine(const std::string& line);

    // Turns ^1 ^2 ^3 into ANSI colours when colour is on, else removes them.
    static std::string TranslateColours(const std::string& text, bool colour);
    // The longest line printed; longer ones are cut with a note of how much.
    static constexpr size_t lineLimit = 4096;
    // Control characters as \xNN (tab, newline and a leading carriage return
    // stay), every line cut to lineLimit.
    static std::string Sanitise(const std::string& text);

private:
    void Write(FILE* stream, bool colour, const std::string& text);
    void WriteLog(const std::string& text);
    // Ordinary output: to standard output, or only to the log when quiet.
    void Print(const std::string& text);
    void EmitWarning(const std::string& text);
    // Counts a warning or error line in the scope that folds it; true when it is
    // a repeat there and is not printed again.
    bool FoldsRepeat(const std::string& line);
    void HideStatus();
    void RedrawStatus();

    bool developer = false;
    bool quiet = false;
    bool stdoutColour;
    bool stderrColour;
    bool statusTerminal;
    std::string status;
    bool statusShown = false;
    bool atLineStart = true;  // the terminal's cursor is at the start of a line
    int commandDepth = 0;  // commands run from within commands fold with the outermost
    FILE* log = nullptr;
    int warningCount = 0;
    bool inSummary = false;
    std::string summaryLabel;
    int summaryStartCount = 0;
    twLineFold summaryFold;
    twLineFold commandFold;
};
