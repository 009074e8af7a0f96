#pragma once
// twConsole: console output to standard output and standard error. Warnings are
// counted; inside a warning summary a warning met before is folded into a count
// instead of being printed again, and the summary lists the repeats.
#include <map>
#include <string>
#include <vector>

#include "api/host_console.h"

// Thrown by Error: aborts the running command, reported by the host.
struct twCommandError {
    std::string message;
};

class twConsole : public HostConsole {
public:
    twConsole();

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
    // Prints an error report to standard error, in red on a terminal.
    void PrintError(const std::string& text);
    int WarningCount() const { return warningCount; }

    // Turns ^1 ^2 ^3 into ANSI colours when colour is on, else removes them.
    static std::string TranslateColours(const std::string& text, bool colour);

private:
    void Write(FILE* stream, bool colour, const std::string& text);
    void EmitWarning(const std::string& text);

    bool developer = false;
    bool stdoutColour;
    bool stderrColour;
    int warningCount = 0;
    bool inSummary = false;
    std::string summaryLabel;
    int summaryStartCount = 0;
    std::map<std::string, int> summaryRepeats;
    std::vector<std::string> summaryOrder;
};
