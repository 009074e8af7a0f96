/*
 * Sends messages to the terminal and the log through one path: text is formatted, escaped, logged
 * without colours, then printed with them. Warnings and errors first pass a fold that holds back
 * repeats within a summary or command. The status line shares standard output, so it is removed
 * before each print and redrawn after it; atLineStart tracks whether there is room for it.
 */
#include "host/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Formats twice, first to measure and then to write. The first pass uses up its argument list,
// hence the copy. If measuring fails, the bare format is returned.
std::string FormatArgs(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed < 0) return fmt;
    // The extra byte holds the terminating zero that vsnprintf writes; the resize below drops it.
    std::string text(size_t(needed) + 1, '\0');
    vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(needed));
    return text;
}

// Declares args and text in the calling function, so it can be used once per scope and fmt must be
// the last named parameter.
#define TW_FORMAT(fmt, text)                  \
    va_list args;                             \
    va_start(args, fmt);                      \
    std::string text = FormatArgs(fmt, args); \
    va_end(args)

bool IsColourTerminal(int fd) {
    const char* term = getenv("TERM");
    return isatty(fd) && term && std::string(term) != "dumb" && !getenv("NO_COLOR");
}

std::string WithoutTrailingNewlines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

const char* const warningTag = "WARNING: ";
// Back to the first column, then erase to the end of the line.
const char* const clearLine = "\r\033[K";

// One line (no newline in it) with control characters escaped, cut to the limit.
std::string SanitiseLine(const std::string& line, bool keepCarriageReturn) {
    std::string result;
    size_t kept = 0;
    // The limit counts source characters, not output: an escape such as \x1B is four characters
    // long but counts as one. A line of 5000 keeps 4096 and notes 904 as cut.
    for (size_t i = 0; i < line.size() && kept < twConsole::lineLimit; ++i, ++kept) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text survives.
        bool control = (c < 0x20 && c != '\t' && !(c == '\r' && i == 0 && keepCarriageReturn)) || c == 0x7f;
        if (control) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            result += escaped;
        } else {
            result += char(c);
        }
    }
    if (kept < line.size()) result += " [... " + std::to_string(line.size() - kept) + " more characters cut]";
    return result;
}

}  // namespace

bool twLineFold::Repeat(const std::string& line) {
    // A new line starts at count 0 and is put in order once; later calls only raise the count.
    int& count = counts[line];
    if (count++ > 0) return true;
    order.push_back(line);
    return false;
}

void twLineFold::Clear() {
    counts.clear();
    order.clear();
}

std::vector<std::pair<std::string, int>> twLineFold::Counts() const {
    std::vector<std::pair<std::string, int>> result;
    for (const std::string& line : order) result.emplace_back(line, counts.at(line));
    return result;
}

// NO_COLOR turns off the colours but not the status line.
twConsole::twConsole()
    : stdoutColour(IsColourTerminal(1)),
      stderrColour(IsColourTerminal(2)),
      statusTerminal(isatty(1) && getenv("TERM") && std::string(getenv("TERM")) != "dumb") {}

twConsole::~twConsole() {
    ShowStatus("");
    if (log) fclose(log);
}

// The new file is opened before the old one is closed, so a failure leaves the current log in use.
bool twConsole::OpenLog(const std::string& path, std::string& error) {
    FILE* file = fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot create the log '" + path + "': " + strerror(errno);
        return false;
    }
    if (log) fclose(log);
    log = file;
    return true;
}

std::string twConsole::Sanitise(const std::string& text) {
    std::string result;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        bool last = end == std::string::npos;
        if (last) end = text.size();
        // Only the very start of the text may keep a carriage return; on later lines it is
        // escaped.
        result += SanitiseLine(text.substr(start, end - start), start == 0);
        if (last) break;
        result += '\n';
        start = end + 1;
    }
    return result;
}

std::string twConsole::TranslateColours(const std::string& text, bool colour) {
    static const char* const ansi[] = {"\033[0m", "\033[31m", "\033[32m", "\033[33m"};
    std::string result;
    bool coloured = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            int code = text[i + 1] - '0';
            // Codes 4 to 9 have no colour here, but both their characters are still removed. ^0
            // resets.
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

// Escaping must come before colouring, or the colour sequences added here would be escaped too.
void twConsole::Write(FILE* stream, bool colour, const std::string& text) {
    std::string clean = Sanitise(text);
    WriteLog(clean);
    HideStatus();
    // Pushes out earlier standard output first, so that it stays in order with a message going to
    // standard error.
    fflush(stdout);
    fputs(TranslateColours(clean, colour).c_str(), stream);
    fflush(stream);
    // Empty text does not move the cursor, so the flag keeps its value.
    if (!clean.empty()) atLineStart = clean.back() == '\n';
    RedrawStatus();
}

void twConsole::WriteLog(const std::string& text) {
    if (!log) return;
    fputs(TranslateColours(text, false).c_str(), log);
    fflush(log);
}

void twConsole::Print(const std::string& text) {
    if (quiet)
        WriteLog(Sanitise(text));
    else
        Write(stdout, stdoutColour, text);
}

void twConsole::Printf(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    Print(text);
}

void twConsole::DPrintf(const char* fmt, ...) {
    if (!developer) return;
    TW_FORMAT(fmt, text);
    Print(text);
}

void twConsole::EmitWarning(const std::string& text) {
    // Counted before folding, so WarningCount includes the repeats that are not printed.
    ++warningCount;
    std::string line = warningTag + WithoutTrailingNewlines(text);
    if (FoldsRepeat(line)) return;
    Write(stderr, stderrColour, "^3" + line + "\n");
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

// An open summary takes precedence over the command's fold. Outside both nothing is folded, and
// every report is printed.
bool twConsole::FoldsRepeat(const std::string& line) {
    if (inSummary) return summaryFold.Repeat(line);
    return commandDepth > 0 && commandFold.Repeat(line);
}

void twConsole::BeginWarningSummary(const char* label) {
    inSummary = true;
    summaryLabel = label;
    // The summary's count is the difference from this mark, since warningCount runs on across
    // summaries.
    summaryStartCount = warningCount;
    summaryFold.Clear();
}

void twConsole::PrintWarningSummary() {
    if (!inSummary) return;
    // Closes the scope but leaves the fold filled, so SummaryWarnings can still read it until the
    // next summary begins.
    inSummary = false;
    int count = warningCount - summaryStartCount;
    std::string summary =
        "--- " + std::to_string(count) + (count == 1 ? " warning" : " warnings") + " while " + summaryLabel + " ---\n";
    for (const auto& [line, repeats] : summaryFold.Counts()) {
        if (repeats < 2) continue;
        // The fold holds errors as well. Warnings lose their tag, as the heading already names
        // them; errors keep theirs.
        bool warning = line.rfind(warningTag, 0) == 0;
        summary += "  " + std::to_string(repeats) + " x " + (warning ? line.substr(strlen(warningTag)) : line) + "\n";
    }
    Write(stdout, stdoutColour, summary);
}

std::vector<std::pair<std::string, int>> twConsole::SummaryWarnings() const {
    std::vector<std::pair<std::string, int>> warnings;
    for (const auto& [line, count] : summaryFold.Counts())
        if (line.rfind(warningTag, 0) == 0) warnings.emplace_back(line.substr(strlen(warningTag)), count);
    return warnings;
}

void twConsole::BeginCommand() {
    // Only the outermost command clears the fold: a nested one would otherwise lose the repeats
    // counted so far.
    if (commandDepth++ == 0) commandFold.Clear();
}

void twConsole::EndCommand() {
    if (--commandDepth > 0) return;
    std::string repeats;
    for (const auto& [line, count] : commandFold.Counts())
        if (count > 1) repeats += "  " + std::to_string(count) + " x " + line + "\n";
    if (!repeats.empty()) Write(stdout, stdoutColour, repeats);
}

void twConsole::ShowStatus(const std::string& text) {
    // A status already on screen must still be removable after quiet is switched on, hence the
    // second test.
    if (!HasStatusLine() && !statusShown) return;
    HideStatus();
    status = text;
    RedrawStatus();
}

// Erases the line but keeps its text in status, which lets RedrawStatus bring it back after a
// print.
void twConsole::HideStatus() {
    if (!statusShown) return;
    fputs(clearLine, stdout);
    fflush(stdout);
    statusShown = false;
}

void twConsole::RedrawStatus() {
    // Only under a finished line: a status line would overwrite a half-printed one.
    if (status.empty() || !atLineStart || !HasStatusLine()) return;
    fputs(Sanitise(status).c_str(), stdout);
    fflush(stdout);
    statusShown = true;
}

void twConsole::PrintLogLine(const std::string& line) {
    if (HasStatusLine())
        WriteLog(Sanitise(line));
    else
        Print(line);
}

// Errors fold like warnings but do not raise warningCount. The fold sees the line before its
// colour code is added.
void twConsole::PrintError(const std::string& text) {
    std::string line = "ERROR: " + WithoutTrailingNewlines(text);
    if (FoldsRepeat(line)) return;
    Write(stderr, stderrColour, "^1" + line + "\n");
}

// Skips both escaping and quiet. Writing by size rather than as a C string keeps embedded zero
// bytes.
void twConsole::PrintRaw(const std::string& text) {
    if (log) {
        fwrite(text.data(), 1, text.size(), log);
        fflush(log);
    }
    HideStatus();
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
    if (!text.empty()) atLineStart = text.back() == '\n';
    RedrawStatus();
}

void twConsole::Error(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    // The macro has already ended the argument list, so the throw leaves nothing open.
    throw twCommandError{text};
}

void twConsole::FatalError(const char* fmt, ...) {
    TW_FORMAT(fmt, text);
    PrintError(text);
    exit(1);
}
