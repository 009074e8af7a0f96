#pragma once
// Clock and seeds, the platform (GL look-up, error reports) and the tool's
// argument index.
#include <functional>

#include "api/host_system.h"

class twConsole;

class twSystem : public HostSystem {
public:
    double ClockTicks() override;
    double ClockTicksPerSecond() override { return 1e9; }
    void RefreshHost() override {}
    uint32_t GetSeedValue() override;
};

class twPlatform : public HostPlatform {
public:
    explicit twPlatform(twConsole& console) : console(console) {}

    void* MainWindowHandle() override { return nullptr; }
    void* GetGLProcAddress(const char* name) override;
    void ReleaseToolContext() override {}
    void ReportError(void* parentWindow, const char* title, const char* text) override;

    // Called with every error report, so that the host can fail the command.
    std::function<void()> onErrorReport;

private:
    twConsole& console;
};

class twToolArgs : public HostToolArgs {
public:
    // The command name is word 0; the tool's own words follow it.
    int FirstArgumentIndex() override { return 1; }
};
