#pragma once
// Helpers for tests that run module classes against the real host services.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/files.h"

// A host over a fresh temporary save folder, with the module's service globals
// bound to it. Game folders are searched before base/.
class twTestHost {
public:
    explicit twTestHost(std::vector<std::string> gameFolders = {});
    ~twTestHost();

    twHost& Host() { return *host; }
    // Makes the GL context current and fills the module's GL table from it, as
    // the tool does before every command; false when no context can be had.
    bool StartGL();
    const std::string& SavePath() const { return saveFolder.Path(); }
    // Writes bytes to a file under the save folder.
    void WriteFile(const std::string& relativeName, const std::string& bytes) const {
        saveFolder.WriteFile(relativeName, bytes);
    }

private:
    twTempFolder saveFolder;
    std::unique_ptr<twHost> host;
};

// Path of a file in the source tree, and of the built programs.
std::string SourcePath(const std::string& relative);
std::string BinaryPath(const std::string& relative);

// Everything written to standard output, or to standard error, while body runs.
std::string CaptureStdout(const std::function<void()>& body);
std::string CaptureStderr(const std::function<void()>& body);

// Runs a shell command, capturing standard output and standard error together.
struct twCommandResult {
    int status;
    std::string output;
};
twCommandResult RunCommand(const std::string& command);
