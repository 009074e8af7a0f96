// The module's one exported function.
#include "api/tool_api.h"
#include "services/ar_console_variable.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_conversion_commands.h"
#include "tool/ar_tilewright_compiler.h"

namespace {
ToolExportTable exportTable;
}

extern "C" __attribute__((visibility("default"))) ToolExportTable* GetToolAPI(HostImportTable* imports) {
    BindHostServices(*imports);
    arConsoleVariable::RegisterStaticVariables();
    // The conversions read and write text only: they need no compile around them,
    // so they are there from the start, not only while a compile runs.
    for (const arSurfaceTree::arConversionCommand& command : arSurfaceTree::conversionCommands)
        hostCommandSystem->AddCommand(command.name, command.function, command.flags | CMD_FL_LASTING,
                                      command.description);
    exportTable.version = toolApiVersion;
    exportTable.tool = &tilewrightCompiler;
    return &exportTable;
}
