/*
 * Holds the host service pointers, which are null until Init stores them; Milliseconds reads the
 * clock through sys and so needs Init first.
 */
#include "ve_lib.h"

namespace veLib {

HostSystem* sys = nullptr;
HostConsole* console = nullptr;
HostCVarSystem* cvarSystem = nullptr;
HostFileSystem* fileSystem = nullptr;

void Init(HostSystem* system, HostConsole* hostConsole, HostCVarSystem* cvars, HostFileSystem* files) {
    sys = system;
    console = hostConsole;
    cvarSystem = cvars;
    fileSystem = files;
}

void Shutdown() {}

double Milliseconds() { return sys->ClockTicks() / (sys->ClockTicksPerSecond() * 0.001); }

}  // namespace veLib
