#pragma once
// The host services the module calls, one global per service, bound from the
// host's import table by GetToolAPI.
#include "api/tool_api.h"

extern HostSystem* hostSystem;
extern HostPlatform* hostPlatform;
extern HostConsole* hostConsole;
extern HostCommandSystem* hostCommandSystem;
extern HostCVarSystem* hostCVarSystem;
extern HostFileSystem* hostFileSystem;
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

// Binds every service of the table and hands the foundation library its share.
void BindHostServices(const HostImportTable& imports);

// The host's clock in milliseconds, for the timings the compile prints.
double HostMilliseconds();
