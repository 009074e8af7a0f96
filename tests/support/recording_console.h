#pragma once
// twRecordingConsole: a host console for tests that keeps every message it is
// given. While it lives it is the console of the module and of the
// foundation library (hostConsole, the library's pointer under the module's
// name); the previous one is restored when it goes. Error and FatalError throw twRecordedError, since
// they must not return.
#include <string>
#include <vector>

#include "api/host_console.h"

struct twRecordedError {
    std::string message;
};

class twRecordingConsole : public HostConsole {
public:
    twRecordingConsole();
    ~twRecordingConsole() override;
    twRecordingConsole(const twRecordingConsole&) = delete;
    twRecordingConsole& operator=(const twRecordingConsole&) = delete;

    // Takes both places again, after binding the host services handed them to a host.
    void Bind();

    void SetRefreshOnPrint(bool refresh) override {}
    void Printf(const char* fmt, ...) override TW_PRINTF(2, 3);
    void DPrintf(const char* fmt, ...) override TW_PRINTF(2, 3);
    void Warning(const char* fmt, ...) override TW_PRINTF(2, 3);
    void DWarning(const char* fmt, ...) override TW_PRINTF(2, 3);
    void BeginWarningSummary(const char* label) override {}
    void PrintWarningSummary() override {}
    [[noreturn]] void Error(const char* fmt, ...) override TW_PRINTF(2, 3);
    [[noreturn]] void FatalError(const char* fmt, ...) override TW_PRINTF(2, 3);

    void Clear();
    // Whether a warning, or a print, holds the text.
    bool Warned(const std::string& text) const;
    bool Printed(const std::string& text) const;
    // Every message, prints then warnings then errors, each followed by a line feed.
    std::string All() const;

    std::vector<std::string> prints;    // Printf and DPrintf
    std::vector<std::string> warnings;  // Warning and DWarning
    std::vector<std::string> errors;    // Error and FatalError

private:
    HostConsole* previousConsole;
};
