#pragma once
// arTilewrightCompiler: the tool object handed to the host. It offers one command,
// "tilewright", and sets up the application object and GL bindings for each run.
#include "api/tool_api.h"

// The module's application object, the partner of the host's message loop.
class arApplication {
public:
    virtual ~arApplication() = default;
    virtual bool InitInstance() { return true; }
    // 1 when the message was handled.
    virtual int PreTranslateMessage(void* message) { return 0; }

    void* instanceHandle = nullptr;
};

class CTilewrightApp : public arApplication {
public:
    bool InitInstance() override;
};

class arTilewrightCompiler : public arGameTool {
public:
    int GetNumCommands() override { return 1; }
    const toolCommand_t* GetCommand(int index) override;
    // Runs "tilewright"; always returns 2.
    int RunCommand(const veCmdArgs& args) override;
    bool IsReady() override { return true; }
    bool Shutdown() override;
    int GetOutputKind() override { return 4; }
    const char* GetIdentity() override;
    bool PreTranslateMessage(void* message) override;

    bool IsInitialised() const { return initialised; }

private:
    bool initialised = false;
};

extern arTilewrightCompiler tilewrightCompiler;
