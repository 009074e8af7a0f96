/*
 * Wires the services together, loads the tool module and runs commands until the text ends or a
 * quit is asked for. Every command line passes through RunLine, and text a command buffers is run
 * before the next line. A tool command goes on to RunToolCommand, which obtains the GL context,
 * runs the tool, judges its report and writes the manifest and previews. Failures do not stop the
 * run: they set a flag that stays set and decides the exit status.
 */
#include "host/host.h"

#include <GL/gl.h>

#include <iostream>

#include "host/manifest.h"
#include "host/program_files.h"
#include "lib/ve_lib.h"
#include "lib/ve_str.h"

// The report reads the parameter, not the options member: members are initialised in declaration
// order, and options comes after compileReport.
twHost::twHost(const twHostOptions& hostOptions) : compileReport(console, !hostOptions.verbose), options(hostOptions) {
    console.SetDeveloper(options.developer);
    console.SetQuiet(options.quiet);
    files = std::make_unique<twFileSystem>(console, options.savePath, options.gameFolders,
                                           options.baseFolder.empty() ? DefaultBaseFolder() : options.baseFolder);
    for (const auto& [name, value] : options.variables) cvars.Set(name, value);
    // The first flag stays for the whole run, while the second is cleared before each tool
    // command.
    platform.onErrorReport = [this] { failed = errorReported = true; };
    veLib::Init(&system, &console, &cvars, files.get());
    images = std::make_unique<twImageService>(console, *files);
    framebuffers = std::make_unique<twFramebufferManager>(console);
    decls = std::make_unique<twDeclManager>(console, *files);
    // Hands over a way to get the GL context instead of making one here, so runs that never need
    // GL do not create it.
    nativeDecls = std::make_unique<twNativeDecls>(console, *decls, [this] { return EnsureGLContext(); });
    models = std::make_unique<twModelManager>(console, *files, *decls);
    if (options.preview) previews = std::make_unique<twPreviewService>(twPreviewWriter::blockPreviewSize);

    // The table holds plain pointers into this object, so it is valid only while the host lives.
    // The preview service stays null unless previews were asked for.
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
    imports.compileReport = &compileReport;
    RegisterHostCommands();
}

// The module shuts down first, while its services still exist. The explicit resets are needed
// because the context and the module are declared last and would be destroyed before these
// pointers. Their order puts users before what they use: models and native declarations go before
// the declaration manager.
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
        // The tool's commands share one handler, as the tool finds the command in the arguments.
        // The captured pointer ties these entries to the loaded module.
        commands.AddHostCommand(
            command->name, [this, tool](const veCmdArgs& args) { RunToolCommand(tool, args); }, command->description);
    }
    return true;
}

bool twHost::EnsureGLContext() {
    if (glContext.IsCurrent()) return true;
    // Creation is tried once. After a failure, each later call reports the error and fails without
    // trying again.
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

// Per-command state is reset before the tool runs and collected after it. The check comes before
// the manifest but does not prevent it, so a failed command is recorded too.
void twHost::RunToolCommand(arGameTool* tool, const veCmdArgs& args) {
    if (!EnsureGLContext()) return;
    compileReport.BeginCommand();
    errorReported = false;
    // The result is dropped on purpose: it empties the list, so the one taken after the command
    // names only that command's files.
    files->TakeWrittenFiles();
    tool->RunCommand(args);
    std::vector<std::string> written = files->TakeWrittenFiles();
    CheckToolResult(args.Argv(0));
    if (!options.manifestPath.empty()) WriteManifest(written);
    if (previews) {
        twPreviewWriter writer(console, *files, previews->TakePreviews());
        writer.WritePreviews(written);
        if (!options.job) writer.WriteMapPictures(written);
    }
    // A compile asked to quit on success answers by buffering "quit"; run it now.
    RunCommandText(commands.TakeBuffer());
}

void twHost::CheckToolResult(const char* command) {
    const twCompileRecord& record = compileReport.Record();
    // Silence counts as failure: a command passes only if it reported both an end and a success.
    if (record.finished && record.succeeded) return;
    failed = true;
    // An error report has already said why.
    if (!errorReported)
        console.PrintError(std::string(command) + ": " +
                           (record.finished ? record.failure : std::string("the command reported no result")));
}

namespace {

std::string GLString(GLenum name) {
    // glGetString returns null when there is no current context, and a std::string must not be
    // built from null.
    const char* value = reinterpret_cast<const char*>(glGetString(name));
    return value ? value : "";
}

}  // namespace

void twHost::WriteManifest(const std::vector<std::string>& written) {
    twManifestContent content;
    content.glRenderer = GLString(GL_RENDERER);
    content.glVersion = GLString(GL_VERSION);
    content.commandLine = options.commandLine;
    content.record = compileReport.Record();
    content.savePath = files->SavePath();
    content.written = written;
    content.warnings = console.SummaryWarnings();
    // Declarations are read once for the run: every compile lists all reads so far.
    content.inputs = files->ReadFiles();
    std::string error;
    if (!WriteFileAtomically(options.manifestPath, ManifestJson(ResolveManifest(content)), error))
        Fail("manifest: " + error);
}

int twHost::ExitStatus() {
    // Failure outranks strictness, so a failed run with warnings returns EXIT_FAILED.
    if (failed) return EXIT_FAILED;
    if (options.strict && console.WarningCount() > 0) {
        console.PrintError("--strict: " + std::to_string(console.WarningCount()) + " warning(s) printed");
        return EXIT_WARNED;
    }
    return EXIT_SUCCEEDED;
}

void twHost::PrintCommandsAndVariables() {
    std::string text = "Console commands:\n";
    for (const auto& [name, description] : commands.List()) text += "  " + name + "  " + description + "\n";
    text += "Console variables (--set NAME=VALUE):\n";
    for (const twCVarSystem::Variable* variable : cvars.Registered())
        text += "  " + variable->name + " (default " + variable->defaultValue + ")  " + variable->description + "\n";
    // The text goes through "%s" because descriptions may contain percent signs.
    console.Printf("%s", text.c_str());
}

void twHost::Fail(const std::string& message) {
    console.PrintError(message);
    failed = true;
}

void twHost::RunLine(const std::vector<std::string>& words) {
    console.BeginCommand();
    try {
        // The words must not be empty, as the message uses the first one. A thrown command error
        // becomes a failure here, so EndCommand still runs and later lines can follow.
        if (!commands.Execute(words)) Fail("unknown command '" + words[0] + "'");
    } catch (const twCommandError& error) {
        Fail(error.message);
    }
    console.EndCommand();
}

void twHost::RunLineAndBuffer(const std::vector<std::string>& words) {
    RunLine(words);
    // Taken before it is run, so commands that buffer more text start from an empty buffer. If "a"
    // in "a; b" buffers "c", the order is a, c, b.
    std::string buffered = commands.TakeBuffer();
    if (!buffered.empty()) RunCommandText(buffered);
}

void twHost::RunCommandText(const std::string& text) {
    for (const auto& words : twCommandSystem::Tokenize(text)) {
        // Tested before each line, so a quit inside nested text also stops the outer ones.
        if (quitRequested) return;
        RunLineAndBuffer(words);
    }
}

void twHost::RunCommandWords(const std::vector<std::string>& words) {
    std::vector<std::string> line;
    // Runs one step past the end so that the last command is flushed without a closing ";". The
    // words x, 1, ;, y run "x 1" at the separator and "y" in the extra step; empty commands
    // between separators are skipped.
    for (size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && words[i] != ";") {
            line.push_back(words[i]);
            continue;
        }
        if (quitRequested) return;
        if (!line.empty()) RunLineAndBuffer(line);
        line.clear();
    }
}

void twHost::RunInteractive() {
    std::string line;
    while (!quitRequested && std::getline(std::cin, line)) RunCommandText(line);
}
