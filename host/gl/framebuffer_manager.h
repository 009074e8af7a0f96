#pragma once
// twFramebufferManager: framebuffers by name, each held until it is released.
// The last small framebuffer released is kept as a spare and handed out again
// to the next Acquire of the same description, under the new name, with its
// attachments as they were: a compile acquires and releases such a
// framebuffer in every area, and making and freeing its textures each time
// costs more than drawing into them.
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
    // Framebuffers whose attachments take at most this many bytes are kept as the spare.
    static constexpr long long spareBytes = 8ll << 20;

    twConsole& console;
    std::map<std::string, std::unique_ptr<twFramebuffer>> held;
    std::unique_ptr<twFramebuffer> spare;
};
