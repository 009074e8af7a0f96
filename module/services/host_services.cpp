/*
 * Holds the module's service pointers and fills them from the host's import table. Until
 * BindHostServices has run, the pointers defined here are null, so nothing may call through them
 * from a static constructor.
 */
#include "services/host_services.h"

HostPlatform* hostPlatform = nullptr;
HostCommandSystem* hostCommandSystem = nullptr;
HostRenderState* hostRenderState = nullptr;
HostModelManager* hostModelManager = nullptr;
HostDeclManager* hostDeclManager = nullptr;
HostImageService* hostImageService = nullptr;
HostUtilityService* hostUtilityService = nullptr;
HostFramebufferManager* hostFramebufferManager = nullptr;
HostToolArgs* hostToolArgs = nullptr;
HostPreviewService* hostPreviewService = nullptr;
HostCompileReport* hostCompileReport = nullptr;

namespace {

// Stands in for a host that takes no compile report.
class arUnheardReport : public HostCompileReport {
public:
    void CompileStarted(const char*, int, int, int, int, int, int) override {}
    void BlockStarted(int, int) override {}
    void AreaRendered() override {}
    void BlockFinished(int, int, bool) override {}
    void CommandFinished(bool, const char*) override {}
    bool DrawsProgress() override { return false; }
};
// A static object, so the pointer to it stays valid while the module is loaded and needs no
// release.
arUnheardReport unheardReport;

}  // namespace

void BindHostServices(const HostImportTable& imports) {
    // The names for system, console, variables and files are references to the library's own
    // pointers, so assigning them binds the library as well.
    hostSystem = imports.system;
    hostPlatform = imports.platform;
    hostConsole = imports.console;
    hostCommandSystem = imports.commandSystem;
    hostCVarSystem = imports.cvarSystem;
    hostFileSystem = imports.fileSystem;
    hostRenderState = imports.renderState;
    hostModelManager = imports.modelManager;
    hostDeclManager = imports.declManager;
    hostImageService = imports.imageService;
    hostUtilityService = imports.utilityService;
    hostFramebufferManager = imports.framebufferManager;
    hostToolArgs = imports.toolArgs;
    hostPreviewService = imports.previewService;
    // The one entry replaced when null; the others are copied as they come.
    hostCompileReport = imports.compileReport ? imports.compileReport : &unheardReport;
}

// Ticks per second times 0.001 is ticks per millisecond: at 1000000 ticks per second, 2500 ticks
// give 2500 / 1000 = 2.5.
double HostMilliseconds() { return hostSystem->ClockTicks() / (hostSystem->ClockTicksPerSecond() * 0.001); }
