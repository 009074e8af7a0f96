/*
 * Answers the host's calls for time, seeds, GL entry points and error reports from the standard
 * library, EGL and the console.
 */
#include "host/system.h"

#include <EGL/egl.h>

#include <chrono>
#include <random>

#include "host/console.h"
#include "host/gl/gl_entry_points.h"

// Nanoseconds, to match the 1e9 of ClockTicksPerSecond: change both together. Only the difference
// between two readings has a meaning.
double twSystem::ClockTicks() {
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint32_t twSystem::GetSeedValue() {
    static std::random_device device;
    return device();
}

void* twPlatform::GetGLProcAddress(const char* name) {
    const char* extension = ExtensionOfEntryPoint(name);
    // Asked first because eglGetProcAddress may return a pointer even for a function that the
    // context does not support.
    if (extension && !ContextHasExtension(extension)) return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void twPlatform::ReportError(void* parentWindow, const char* title, const char* text) {
    console.PrintError(std::string(title) + ": " + text);
    if (onErrorReport) onErrorReport();
}
