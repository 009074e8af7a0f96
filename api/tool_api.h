#pragma once
// The contract between the host and the tool module: the host hands the module a
// table of its services through GetToolAPI and receives the tool object back.
#include <cstdint>

#include "cmd_args.h"
#include "host_commands.h"
#include "host_compile_report.h"
#include "host_console.h"
#include "host_decls.h"
#include "host_filesystem.h"
#include "host_models.h"
#include "host_preview.h"
#include "host_render.h"
#include "host_system.h"
#include "host_utility.h"

// 32 pointer-sized entries. Entries the module never calls are opaque.
struct HostImportTable {
    void* reserved0;                             // 0
    HostSystem* system;                          // 1
    HostPlatform* platform;                      // 2
    HostConsole* console;                        // 3
    HostCommandSystem* commandSystem;            // 4
    HostCVarSystem* cvarSystem;                  // 5
    HostFileSystem* fileSystem;                  // 6
    void* service7;                              // 7
    HostRenderState* renderState;                // 8
    void* service9;                              // 9
    void* service10;                             // 10
    HostModelManager* modelManager;              // 11
    HostDeclManager* declManager;                // 12
    void* service13;                             // 13
    HostImageService* imageService;              // 14
    void* service15to18[4];                      // 15 to 18
    HostUtilityService* utilityService;          // 19
    void* service20to22[3];                      // 20 to 22
    HostFramebufferManager* framebufferManager;  // 23
    HostPreviewService* previewService;          // 24: null when no previews are made
    HostToolArgs* toolArgs;                      // 25
    void* sharedObjects[2];                      // 26, 27: replace the module's own instances
    HostCompileReport* compileReport;            // 28, may be null
    void* allocatorPair[2];                      // 29, 30: handed to the foundation library
    void* reserved31;                            // 31
};
static_assert(sizeof(HostImportTable) == 32 * sizeof(void*), "the import table has 32 entries");

// One command of a tool: name, an unused text, description, file extension.
struct toolCommand_t {
    const char* name;
    const char* reserved;
    const char* description;
    const char* fileExtension;
};

// The tool interface; the host calls these in slot order of the virtual table.
class arGameTool {
public:
    virtual ~arGameTool() = default;
    virtual int GetNumCommands() = 0;
    // Entry index of the command table; index is below GetNumCommands().
    virtual const toolCommand_t* GetCommand(int index) = 0;
    virtual int RunCommand(const veCmdArgs& args) = 0;
    virtual bool IsReady() = 0;
    virtual bool Shutdown() = 0;
    virtual bool CanRunInBackground() { return true; }
    virtual bool CanRunWithoutEditor() { return true; }
    virtual bool WantsConsole() { return true; }
    virtual int GetOutputKind() { return 0; }
    virtual const char* GetIdentity() = 0;
    // A host window message; true when the tool handled it.
    virtual bool PreTranslateMessage(void* message) = 0;
};

struct ToolExportTable {
    int32_t version;  // always toolApiVersion
    arGameTool* tool;
};

constexpr int32_t toolApiVersion = 9;

using GetToolAPI_t = ToolExportTable* (*)(HostImportTable* imports);
extern "C" ToolExportTable* GetToolAPI(HostImportTable* imports);
