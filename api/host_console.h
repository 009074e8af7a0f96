#pragma once
// Console output. Texts may carry the colour escapes ^1 (red), ^2 (green), ^3 (yellow).

#define TW_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

class HostConsole {
public:
    virtual ~HostConsole() = default;
    // On while printing progress, off while rendering.
    virtual void SetRefreshOnPrint(bool refresh) = 0;
    virtual void Printf(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
    // Developer-only channel: shown only when the host runs in developer mode.
    virtual void DPrintf(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
    virtual void Warning(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
    virtual void DWarning(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
    // Starts counting warnings under a label; PrintWarningSummary prints the count
    // and the repeated warnings that were folded since.
    virtual void BeginWarningSummary(const char* label) = 0;
    virtual void PrintWarningSummary() = 0;
    // Aborts the running command; does not return.
    [[noreturn]] virtual void Error(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
    // Ends the process; does not return.
    [[noreturn]] virtual void FatalError(const char* fmt, ...) TW_PRINTF(2, 3) = 0;
};
