#include "host/program_files.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <initializer_list>

#include "tw_version.h"

namespace fs = std::filesystem;

namespace {

// The first of the paths (relative to the program's folder) that exists, as a
// real path; else the first one as it is, so that the error names it.
std::string FindBesideProgram(std::initializer_list<const char*> relativePaths) {
    std::string folder = ProgramFolder();
    for (const char* relative : relativePaths) {
        std::error_code error;
        fs::path found = fs::canonical(folder + relative, error);
        if (!error) return found.string();
    }
    return folder + *relativePaths.begin();
}

}  // namespace

std::string ProgramFolder() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "";
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1);
}

std::string DefaultModulePath() {
    return FindBesideProgram({"libtilewright.so", "../lib/tilewright/libtilewright.so"});
}

std::string DefaultBaseFolder() { return FindBesideProgram({"base", "../share/tilewright/base"}); }

std::string VersionText() { return std::string(TW_VERSION) + " (" + TW_REVISION + ")"; }
