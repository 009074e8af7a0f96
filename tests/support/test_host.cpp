/*
 * Creates a host over the test's folders and hands its services to the module, and runs commands
 * or functions while collecting their output. The module's service pointers are bound only after
 * the host exists and are cleared once it is gone.
 */
#include "support/test_host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "gl/ar_gl_table.h"
#include "services/host_services.h"

twTestHost::twTestHost(std::vector<std::string> gameFolders) {
    twHostOptions options;
    options.savePath = SavePath();
    options.gameFolders = std::move(gameFolders);
    options.baseFolder = SourcePath("base");
    options.modulePath = BinaryPath("libtilewright.so");
    host = std::make_unique<twHost>(options);
    BindHostServices(host->imports);
}

twTestHost::~twTestHost() {
    host.reset();
    // Nothing may reach the destroyed host through the module's service pointers.
    BindHostServices(HostImportTable{});
}

bool twTestHost::StartGL() {
    // Function pointers are loaded only after this succeeds, since looking them up needs a current
    // context.
    if (!host->EnsureGLContext()) return false;
    arGL::BindCoreFunctions();
    arGL::LoadExtensions();
    return true;
}

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

std::string BinaryPath(const std::string& relative) { return std::string(TW_BINARY_DIR) + "/" + relative; }

twCommandResult RunCommand(const std::string& command) {
    twCommandResult result{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, count);
    int status = pclose(pipe);
    // A command ended by a signal has no exit code and reports -1, as does one whose pipe could
    // not be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string CaptureStdout(const std::function<void()>& body) {
    // Text buffered before the switch must leave now, or it would end up in the capture.
    fflush(stdout);
    FILE* capture = tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    body();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    // The duplicated descriptor shares its file offset with capture, so after the body's writes
    // reading would begin at the end.
    rewind(capture);
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), capture)) > 0) text.append(buffer, count);
    fclose(capture);
    return text;
}

std::string CaptureStderr(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}
