#pragma once
// The host services the module calls, one global per service, bound from the
// host's import table by GetToolAPI.
#include "api/tool_api.h"
#include "lib/ve_lib.h"

// The services the foundation library calls too are the library's own
// pointers under the module's names: bound once, and a stand-in put in their
// place (the check's collecting console) serves the library as well.
inline HostSystem*& hostSystem = veLib::sys;
inline HostConsole*& hostConsole = veLib::console;
inline HostCVarSystem*& hostCVarSystem = veLib::cvarSystem;
inline HostFileSystem*& hostFileSystem = veLib::fileSystem;
extern HostPlatform* hostPlatform;
extern HostCommandSystem* hostCommandSystem;
extern HostRenderState* hostRenderState;
extern HostModelManager* hostModelManager;
extern HostDeclManager* hostDeclManager;
extern HostImageService* hostImageService;
extern HostUtilityService* hostUtilityService;
extern HostFramebufferManager* hostFramebufferManager;
extern HostToolArgs* hostToolArgs;
extern HostPreviewService* hostPreviewService;  // null when the host makes no previews
// Never null: a report to no one when the host offers none.
extern HostCompileReport* hostCompileReport;

// Binds every service of the table, the foundation library's among them.
void BindHostServices(const HostImportTable& imports);

// The host's clock in milliseconds, for the timings the compile prints.
double HostMilliseconds();
