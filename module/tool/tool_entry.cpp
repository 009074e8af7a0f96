// The module's one exported function.
#include "api/tool_api.h"
#include "tool/ar_console_variable.h"
#include "tool/ar_tilewright_compiler.h"
#include "tool/host_services.h"

namespace {
ToolExportTable exportTable;
}

extern "C" __attribute__((visibility("default"))) ToolExportTable* GetToolAPI(HostImportTable* imports) {
    BindHostServices(*imports);
    arConsoleVariable::RegisterStaticVariables();
    exportTable.version = toolApiVersion;
    exportTable.tool = &tilewrightCompiler;
    return &exportTable;
}
