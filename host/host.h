#pragma once
// twHost: the engine host. It owns the services, hands them to the tool module in
// the import table, and runs console commands against them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/tool_api.h"
#include "host/command_system.h"
#include "host/compile_report.h"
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
    bool job = false;      // one job of twhost --jobs: the map-wide previews are the run's
    bool quiet = false;    // only warnings, errors and summaries on the console
    bool strict = false;   // any warning fails the run (exit status 3)
    std::string manifestPath;  // empty: no manifest
    std::vector<std::string> commandLine;  // as given, for the manifest
};

// The exit statuses of twhost.
enum twExitStatus {
    EXIT_SUCCEEDED = 0,
    EXIT_FAILED = 1,       // a command failed, or the module or GL could not be had
    EXIT_BAD_OPTIONS = 2,  // the host's own command line is wrong
    EXIT_WARNED = 3,       // --strict, and a warning was printed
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
    // Runs the command line's words as they are, never split or joined again: a
    // word that is only ";" separates commands, any other word is one argument.
    void RunCommandWords(const std::vector<std::string>& words);
    // Reads command lines from standard input until end of input or "quit".
    void RunInteractive();

    bool QuitRequested() const { return quitRequested; }
    bool Failed() const { return failed; }
    // EXIT_FAILED when any command failed; else EXIT_WARNED when strict and a
    // warning was printed (said in an error line); else EXIT_SUCCEEDED.
    int ExitStatus();
    // Lists the commands and the console variables, with their descriptions.
    void PrintCommandsAndVariables();

    // Makes the GL context current, creating it on first use; false (reported) when none can be had.
    [[nodiscard]] bool EnsureGLContext();

    twConsole console;
    twSystem system;
    twPlatform platform{console};
    twToolArgs toolArgs;
    twCompileReport compileReport;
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
    // Fails the run when the tool command did not report success.
    void CheckToolResult(const char* command);
    void WriteManifest(const std::vector<std::string>& written);
    void RunLine(const std::vector<std::string>& words);
    // Runs one command line, then what it buffered.
    void RunLineAndBuffer(const std::vector<std::string>& words);
    void Fail(const std::string& message);

    twHostOptions options;
    twModule module;
    twGLContext glContext;
    bool glContextTried = false;
    bool quitRequested = false;
    bool failed = false;
    bool errorReported = false;  // an error report came during the running tool command
};
