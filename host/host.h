#pragma once
// twHost: the engine host. It owns the services, hands them to the tool module in
// the import table, and runs console commands against them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/tool_api.h"
#include "host/command_system.h"
#include "host/console.h"
#include "host/cvar_system.h"
#include "host/decls/decl_manager.h"
#include "host/decls/native_decls.h"
#include "host/file_system.h"
#include "host/gl/framebuffer_manager.h"
#include "host/gl/gl_context.h"
#include "host/gl/image_service.h"
#include "host/gl/render_state.h"
#include "host/model_manager.h"
#include "host/module_loader.h"
#include "host/preview_writer.h"
#include "host/system.h"
#include "host/utility_service.h"

struct twHostOptions {
    std::vector<std::string> gameFolders;
    std::string savePath = "out";
    std::string baseFolder;  // empty: the base/ shipped with the host
    std::vector<std::pair<std::string, std::string>> variables;
    std::string modulePath;  // empty: the module beside the host
    bool developer = false;
    bool verbose = false;
    bool preview = false;  // a PNG preview of every block a tool command writes
};

class twHost {
public:
    explicit twHost(const twHostOptions& options);
    ~twHost();

    // Loads the module and registers its commands; false (reported) on failure.
    [[nodiscard]] bool LoadModule();
    // Runs command text (lines separated by ';' or newlines), then whatever the
    // commands buffered, until the text is done or a quit is asked for.
    void RunCommandText(const std::string& text);
    // Reads command lines from standard input until end of input or "quit".
    void RunInteractive();

    bool QuitRequested() const { return quitRequested; }
    bool Failed() const { return failed; }
    // 0 when every command ran, 1 when the host met an error.
    int ExitStatus() const { return failed ? 1 : 0; }

    // Makes the GL context current, creating it on first use; false (reported) when none can be had.
    [[nodiscard]] bool EnsureGLContext();

    twConsole console;
    twSystem system;
    twPlatform platform{console};
    twToolArgs toolArgs;
    twCommandSystem commands;
    twCVarSystem cvars;
    std::unique_ptr<twFileSystem> files;
    twRenderState renderState;
    twUtilityService utility{console};
    // Services that hold GL objects or module objects: freed by the destructor
    // while the GL context and the module are still there.
    std::unique_ptr<twImageService> images;
    std::unique_ptr<twFramebufferManager> framebuffers;
    std::unique_ptr<twDeclManager> decls;
    std::unique_ptr<twNativeDecls> nativeDecls;
    std::unique_ptr<twModelManager> models;
    std::unique_ptr<twPreviewService> previews;  // only with options.preview
    HostImportTable imports{};

private:
    void RegisterHostCommands();
    void RunToolCommand(arGameTool* tool, const veCmdArgs& args);
    void RunLine(const std::vector<std::string>& words);
    void Fail(const std::string& message);

    twHostOptions options;
    twModule module;
    twGLContext glContext;
    bool glContextTried = false;
    bool quitRequested = false;
    bool failed = false;
};
