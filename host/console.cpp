#include "host/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::string FormatArgs(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed < 0) return fmt;
    std::string text(size_t(needed) + 1, '\0');
    vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(needed));
    return text;
}

#define TW_FORMAT(fmt, text)                  \
    va_list args;                             \
    va_start(args, fmt);                      \
    std::string text = FormatArgs(fmt, args); \
    va_end(args)

bool IsColourTerminal(int fd) {
    const char* term = getenv("TERM");
    return isatty(fd) && term && std::string(term) != "dumb" && !getenv("NO_COLOR");
}

}  // namespace

twConsole::twConsole() : stdoutColour(IsColourTerminal(1)), stderrColour(IsColourTerminal(2)) {}

std::string twConsole::TranslateColours(const std::string& text, bool colour) {
    static const char* const ansi[] = {"\033[0m", "\033[31m", "\033[32m", "\033[33m"};
    std::string result;
    bool coloured = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            int code = text[i + 1] - '0';
            if (colour && code <= 3) {
                result += ansi[code];
                coloured = code != 0;
            }
            ++i;
            continue;
        }
        // A colour lasts to the end of its line.
        if (text[i] == '\n' && coloured) {
            result += ansi[0];
            coloured = false;
        }
        result += text[i];
    }
    if (coloured) result += ansi[0];
    return result;
}

void twConsole::Write(FILE* stream, bool colour, const std::string& text) {
    fputs(TranslateColours(text, colour).c_str(), stream);
    fflush(stream);
}

void twConsole::Printf(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    Write(stdout, stdoutColour, text);
}

void twConsole::DPrintf(const char* fmt, ...) {
    if (!developer) return;
    TW_FORMAT(fmt, text);
    Write(stdout, stdoutColour, text);
}

void twConsole::EmitWarning(const std::string& text) {
    ++warningCount;
    if (inSummary) {
        int& repeats = summaryRepeats[text];
        if (repeats++ > 0) return;
        summaryOrder.push_back(text);
    }
    std::string line = "^3WARNING: " + text;
    if (line.empty() || line.back() != '\n') line += '\n';
    fflush(stdout);
    Write(stderr, stderrColour, line);
}

void twConsole::Warning(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    EmitWarning(text);
}

void twConsole::DWarning(const char* fmt, ...) {
    if (!developer) return;
    TW_FORMAT(fmt, text);
    EmitWarning(text);
}

void twConsole::BeginWarningSummary(const char* label) {
    inSummary = true;
    summaryLabel = label;
    summaryStartCount = warningCount;
    summaryRepeats.clear();
    summaryOrder.clear();
}

void twConsole::PrintWarningSummary() {
    if (!inSummary) return;
    inSummary = false;
    int count = warningCount - summaryStartCount;
    std::string summary =
        "--- " + std::to_string(count) + (count == 1 ? " warning" : " warnings") + " while " + summaryLabel + " ---\n";
    for (const std::string& text : summaryOrder) {
        int repeats = summaryRepeats[text];
        if (repeats < 2) continue;
        std::string line = text;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        summary += "  " + std::to_string(repeats) + " x " + line + "\n";
    }
    Write(stdout, stdoutColour, summary);
}

void twConsole::PrintError(const std::string& text) {
    std::string line = "^1ERROR: " + text;
    if (line.back() != '\n') line += '\n';
    fflush(stdout);
    Write(stderr, stderrColour, line);
}

void twConsole::Error(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    throw twCommandError{text};
}

void twConsole::FatalError(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    PrintError(text);
    exit(1);
}
