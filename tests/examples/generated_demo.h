#pragma once
// The demo's generated assets in a temporary game folder: the generator runs
// into it when made, and the folder goes with the object. The host reads its
// declaration folders when it starts, so a host over the folder is made after.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/test_host.h"

struct twGeneratedDemo {
    std::string folder;
    twCommandResult generation{-1, "cannot make a temporary folder"};

    twGeneratedDemo() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twdemo-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        generation = RunCommand(GeneratorCommand(folder));
    }
    ~twGeneratedDemo() {
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
    twGeneratedDemo(const twGeneratedDemo&) = delete;
    twGeneratedDemo& operator=(const twGeneratedDemo&) = delete;

    static std::string GeneratorCommand(const std::string& folder) { return BinaryPath("make_demo_assets") + " " + folder; }
};
