#pragma once
// Clock, seeds, the platform window and GL look-up, and the tool's argument index.
#include <cstdint>

class HostSystem {
public:
    virtual ~HostSystem() = default;
    // Milliseconds = ticks / (ticks per second x 0.001).
    virtual double ClockTicks() = 0;
    virtual double ClockTicksPerSecond() = 0;
    // Called before each long step, so that the host can keep its display alive.
    virtual void RefreshHost() = 0;
    // A value that differs between calls: the default seed of generated images.
    virtual uint32_t GetSeedValue() = 0;
};

class HostPlatform {
public:
    virtual ~HostPlatform() = default;
    // Parent for error reports; null on a host without windows.
    virtual void* MainWindowHandle() = 0;
    // Address of a GL entry point, or null when the driver has none by that name.
    virtual void* GetGLProcAddress(const char* name) = 0;
    // Called once when the tool shuts down after it has run.
    virtual void ReleaseToolContext() = 0;
    // Shows an error to the user (a message box where there are windows) and
    // marks the running command as failed.
    virtual void ReportError(void* parentWindow, const char* title, const char* text) = 0;
};

class HostToolArgs {
public:
    virtual ~HostToolArgs() = default;
    // Index of the tool's first own word in the command's words.
    virtual int FirstArgumentIndex() = 0;
};
