#include "host/huge_pages.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

const char* const tunablesVariable = "GLIBC_TUNABLES";
const std::string hugePagesTunable = "glibc.malloc.hugetlb";

}  // namespace

std::optional<std::string> twHugePageTunables(const char* tunables) {
    std::string value = tunables != nullptr ? tunables : "";
    if (value.find(hugePagesTunable) != std::string::npos) return std::nullopt;
    return value + (value.empty() ? "" : ":") + hugePagesTunable + "=1";
}

void twRunWithHugePages(char** argv) {
    // A program run set-user-ID has its tunables filtered: it would start itself again and again.
    if (getauxval(AT_SECURE) != 0) return;
    const char* tunables = std::getenv(tunablesVariable);
    std::optional<std::string> before = tunables != nullptr ? std::optional<std::string>(tunables) : std::nullopt;
    std::optional<std::string> withHugePages = twHugePageTunables(tunables);
    if (!withHugePages || setenv(tunablesVariable, withHugePages->c_str(), 1) != 0) return;
    // By its own path, not /proc/self/exe: the process keeps its name.
    std::error_code error;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (!error) execv(program.c_str(), argv);
    // Not started again: run on as before.
    if (before)
        setenv(tunablesVariable, before->c_str(), 1);
    else
        unsetenv(tunablesVariable);
}
