#pragma once
// The host services that the foundation library itself calls (console output of
// the lexer, clocks, variables, files). The module binds them from the host's
// import table; the host binds its own.
#include "api/host_commands.h"
#include "api/host_console.h"
#include "api/host_filesystem.h"
#include "api/host_system.h"

namespace veLib {

extern HostSystem* sys;
extern HostConsole* console;
extern HostCVarSystem* cvarSystem;
extern HostFileSystem* fileSystem;

void Init(HostSystem* system, HostConsole* console, HostCVarSystem* cvars, HostFileSystem* files);
// Frees the library's shared pools and caches.
void Shutdown();

// Milliseconds on the host's clock.
double Milliseconds();

}  // namespace veLib
