/*
 * Owns framebuffers in one of two places: `held`, keyed by name while in use, or the single
 * `spare`. Acquire moves the spare into `held` when its description matches and otherwise creates
 * a framebuffer; Release moves it back or destroys it.
 */
#include "host/gl/framebuffer_manager.h"

#include "host/console.h"
#include "host/gl/gl_functions.h"

veFramebuffer* twFramebufferManager::Acquire(const char* rawName, const veFramebufferDesc& desc) {
    std::string name = rawName ? rawName : "";
    if (held.count(name)) {
        console.Warning("framebuffer '%s' is already acquired", name.c_str());
        return nullptr;
    }
    if (spare && spare->Describes(desc)) {
        spare->Rename(name);
        return (held[name] = std::move(spare)).get();
    }
    auto framebuffer = std::make_unique<twFramebuffer>(console, name, desc);
    std::string error;
    if (!framebuffer->Create(error)) {
        console.Warning("could not make framebuffer '%s' (%d x %d, format %d, %d colour attachments): %s", name.c_str(),
                        desc.width, desc.height, desc.colorFormat, desc.numColorAttachments, error.c_str());
        return nullptr;
    }
    return (held[name] = std::move(framebuffer)).get();
}

void twFramebufferManager::Release(veFramebuffer* framebuffer) {
    if (!framebuffer) return;
    auto found = held.find(framebuffer->GetName());
    // A pointer that is not the one held under its name is ignored.
    if (found == held.end() || found->second.get() != framebuffer) return;
    // A spare is not deleted, so it would otherwise stay bound and receive later drawing.
    BindDefault();
    if (found->second->ColorBytes() <= spareBytes) spare = std::move(found->second);
    held.erase(found);
}

void twFramebufferManager::BindDefault() { twGL().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); }
