#include "support/test_host.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gl/ar_gl_table.h"
#include "tool/host_services.h"

namespace fs = std::filesystem;

twTestHost::twTestHost(std::vector<std::string> gameFolders) {
    std::string pattern = (fs::temp_directory_path() / "twtest-XXXXXX").string();
    savePath = mkdtemp(pattern.data()) ? pattern : "out/test";
    twHostOptions options;
    options.savePath = savePath;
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
    std::error_code error;
    fs::remove_all(savePath, error);
}

bool twTestHost::StartGL() {
    if (!host->EnsureGLContext()) return false;
    arGL::BindCoreFunctions();
    arGL::LoadExtensions();
    return true;
}

void twTestHost::WriteFile(const std::string& relativeName, const std::string& text) const {
    fs::path path = fs::path(savePath) / relativeName;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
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
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string CaptureStdout(const std::function<void()>& body) {
    fflush(stdout);
    FILE* capture = tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    body();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    rewind(capture);
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), capture)) > 0) text.append(buffer, count);
    fclose(capture);
    return text;
}
