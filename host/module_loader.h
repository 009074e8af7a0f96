#pragma once
// twModule: a tool module loaded with dlopen, asked for its tool through GetToolAPI.
#include <string>

#include "api/tool_api.h"

class twModule {
public:
    twModule() = default;
    ~twModule();
    twModule(const twModule&) = delete;
    twModule& operator=(const twModule&) = delete;

    // Loads the library and calls GetToolAPI; false with Error() set on failure.
    [[nodiscard]] bool Load(const std::string& path, HostImportTable& imports);
    arGameTool* Tool() const { return exports ? exports->tool : nullptr; }
    const std::string& Error() const { return error; }

private:
    void* handle = nullptr;
    ToolExportTable* exports = nullptr;
    std::string error;
};
