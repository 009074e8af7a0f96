#pragma once
// twFramebufferManager: framebuffers by name, each held until it is released.
#include <map>
#include <memory>
#include <string>

#include "api/host_render.h"
#include "host/gl/framebuffer.h"

class twConsole;

class twFramebufferManager : public HostFramebufferManager {
public:
    explicit twFramebufferManager(twConsole& console) : console(console) {}

    veFramebuffer* Acquire(const char* name, const veFramebufferDesc& desc) override;
    void Release(veFramebuffer* framebuffer) override;
    void BindDefault() override;

private:
    twConsole& console;
    std::map<std::string, std::unique_ptr<twFramebuffer>> held;
};
