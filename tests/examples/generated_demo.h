#pragma once
// The demo's generated assets in a temporary game folder: the generator runs
// into it when made, and the folder goes with the object. The host reads its
// declaration folders when it starts, so a host over the folder is made after.
#include <string>

#include "support/files.h"
#include "support/test_host.h"

struct twGeneratedDemo {
    static std::string GeneratorCommand(const std::string& folder) {
        return BinaryPath("make_demo_assets") + " " + folder;
    }

    twTempFolder folder{"twdemo"};
    twCommandResult generation = RunCommand(GeneratorCommand(folder.Path()));
};
