#include "host/host.h"

#include <iostream>

#include "host/program_files.h"
#include "lib/ve_lib.h"
#include "lib/ve_str.h"

namespace {

// A tool command that promises to ask for a quit when it succeeds.
bool ExpectsQuitOnSuccess(const veCmdArgs& args) {
    for (int i = 1; i < args.Argc(); ++i) {
        const char* word = args.Argv(i);
        if (word[0] == '-') ++word;
        if (veStr::Icmp(word, "quitOnSuccess") == 0) return true;
    }
    return false;
}

}  // namespace

twHost::twHost(const twHostOptions& hostOptions) : options(hostOptions) {
    console.SetDeveloper(options.developer);
    files = std::make_unique<twFileSystem>(console, options.savePath, options.gameFolders,
                                           options.baseFolder.empty() ? DefaultBaseFolder() : options.baseFolder);
    for (const auto& [name, value] : options.variables) cvars.Set(name, value);
    platform.onErrorReport = [this] { failed = true; };
    veLib::Init(&system, &console, &cvars, files.get());
    images = std::make_unique<twImageService>(console, *files);
    framebuffers = std::make_unique<twFramebufferManager>(console);
    decls = std::make_unique<twDeclManager>(console, *files);
    nativeDecls = std::make_unique<twNativeDecls>(console, *decls, [this] { return EnsureGLContext(); });
    models = std::make_unique<twModelManager>(console, *files, *decls);
    if (options.preview) previews = std::make_unique<twPreviewService>(twPreviewWriter::blockPreviewSize);

    imports.system = &system;
    imports.platform = &platform;
    imports.console = &console;
    imports.commandSystem = &commands;
    imports.cvarSystem = &cvars;
    imports.fileSystem = files.get();
    imports.renderState = &renderState;
    imports.modelManager = models.get();
    imports.declManager = decls.get();
    imports.imageService = images.get();
    imports.utilityService = &utility;
    imports.framebufferManager = framebuffers.get();
    imports.toolArgs = &toolArgs;
    imports.previewService = previews.get();
    RegisterHostCommands();
}

twHost::~twHost() {
    if (module.Tool()) module.Tool()->Shutdown();
    models.reset();
    nativeDecls.reset();
    decls.reset();
    framebuffers.reset();
    images.reset();
}

void twHost::RegisterHostCommands() {
    commands.AddHostCommand(
        "quit", [this](const veCmdArgs&) { quitRequested = true; }, "ends the host");
}

bool twHost::LoadModule() {
    std::string path = options.modulePath.empty() ? DefaultModulePath() : options.modulePath;
    if (!module.Load(path, imports)) {
        Fail(module.Error());
        return false;
    }
    arGameTool* tool = module.Tool();
    for (int i = 0; i < tool->GetNumCommands(); ++i) {
        const toolCommand_t* command = tool->GetCommand(i);
        commands.AddHostCommand(
            command->name, [this, tool](const veCmdArgs& args) { RunToolCommand(tool, args); }, command->description);
    }
    return true;
}

bool twHost::EnsureGLContext() {
    if (glContext.IsCurrent()) return true;
    if (!glContextTried) {
        glContextTried = true;
        if (glContext.Create()) {
            if (options.verbose) {
                console.Printf("GL: %s (EGL %s platform)\n", glContext.Describe().c_str(),
                               glContext.Platform().c_str());
                console.Printf("GL extensions: %s\n", glContext.Extensions().c_str());
            }
            return true;
        }
    }
    Fail("no usable OpenGL context: " + glContext.Error());
    return false;
}

void twHost::RunToolCommand(arGameTool* tool, const veCmdArgs& args) {
    if (!EnsureGLContext()) return;
    bool quitBefore = quitRequested;
    files->TakeWrittenFiles();
    tool->RunCommand(args);
    if (previews) twPreviewWriter(console, *files, previews->TakePreviews()).WritePreviews(files->TakeWrittenFiles());
    // A compile asked to quit on success answers by buffering "quit"; run it now.
    RunCommandText(commands.TakeBuffer());
    if (ExpectsQuitOnSuccess(args) && quitRequested == quitBefore) failed = true;
}

void twHost::Fail(const std::string& message) {
    console.PrintError(message);
    failed = true;
}

void twHost::RunLine(const std::vector<std::string>& words) {
    try {
        if (!commands.Execute(words)) Fail("unknown command '" + words[0] + "'");
    } catch (const twCommandError& error) {
        Fail(error.message);
    }
}

void twHost::RunCommandText(const std::string& text) {
    for (const auto& words : twCommandSystem::Tokenize(text)) {
        if (quitRequested) return;
        RunLine(words);
        std::string buffered = commands.TakeBuffer();
        if (!buffered.empty()) RunCommandText(buffered);
    }
}

void twHost::RunInteractive() {
    std::string line;
    while (!quitRequested && std::getline(std::cin, line)) RunCommandText(line);
}
