/*
 * Connects the host's tool interface to the tilewright command. Each RunCommand makes a new
 * application object, binds the GL functions and then runs the command, which relies on those
 * bindings. The application object stays after the run so that PreTranslateMessage can pass it
 * messages until Shutdown.
 */
#include "tool/ar_tilewright_compiler.h"

#include <memory>

#include "gl/ar_gl_table.h"
#include "lib/ve_lib.h"
#include "services/host_services.h"
#include "tool/ar_tilewright.h"

arTilewrightCompiler tilewrightCompiler;

namespace {

const toolCommand_t commandTable[] = {
    {"tilewright", "", "launches the Tilewright compiler", ".world"},
};

std::unique_ptr<arApplication> currentApplication;

// Stands in for the module's own instance handle.
char moduleInstance;

}  // namespace

bool CTilewrightApp::InitInstance() {
    arApplication::InitInstance();
    return true;
}

// The index is not checked; the table has one entry, so 0 is the only valid value.
const toolCommand_t* arTilewrightCompiler::GetCommand(int index) { return &commandTable[index]; }

int arTilewrightCompiler::RunCommand(const veCmdArgs& args) {
    currentApplication = std::make_unique<CTilewrightApp>();
    currentApplication->instanceHandle = &moduleInstance;
    currentApplication->InitInstance();

    arGL::BindCoreFunctions();
    arGL::LoadExtensions();

    tilewright->Tilewright(args);
    initialised = true;
    return 2;
}

bool arTilewrightCompiler::Shutdown() {
    // Without a run there is no application object to free, and the tool context is left alone.
    if (initialised) {
        currentApplication.reset();
        hostPlatform->ReleaseToolContext();
    }
    veLib::Shutdown();
    return true;
}

const char* arTilewrightCompiler::GetIdentity() {
    return "arTilewrightCompiler-{E9B73A9A-A503-4f95-AB40-7402D1FD84D8}";
}

// Returns false before the first run and after Shutdown, when there is no application object.
bool arTilewrightCompiler::PreTranslateMessage(void* message) {
    return currentApplication && currentApplication->PreTranslateMessage(message) == 1;
}
