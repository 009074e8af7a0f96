#include "surfacetree/renderers/ar_composite_cache.h"

#include <algorithm>
#include <string>

#include "api/host_render.h"
#include "tool/host_services.h"

namespace arSurfaceTree {

bool arCompositeCache::arKey::SameComposite(const arKey& other) const {
    return owner == other.owner && part == other.part && destination == other.destination && flags == other.flags;
}

bool arCompositeCache::arKey::operator==(const arKey& other) const {
    return SameComposite(other) && pixelVersions[0] == other.pixelVersions[0] &&
           pixelVersions[1] == other.pixelVersions[1];
}

arCompositeCache::arCompositeCache(int size, int64_t budgetBytes)
    : size(size), capacity(int(std::max<int64_t>(1, budgetBytes / (int64_t(size) * size * 4)))) {}

arCompositeCache::~arCompositeCache() {
    for (arEntry& entry : entries) hostFramebufferManager->Release(entry.framebuffer);
}

veTexture* arCompositeCache::Find(const arKey& key) {
    for (arEntry& entry : entries) {
        if (!(entry.key == key)) continue;
        entry.lastUse = ++uses;
        return entry.framebuffer->GetColorTexture(0);
    }
    return nullptr;
}

veFramebuffer* arCompositeCache::Make(const arKey& key) {
    arEntry* entry = EntryToReplace(key);
    if (entry == nullptr) {
        // Sampled like the large scratch framebuffer's attachments.
        const veFramebufferDesc description{size, size, FB_FORMAT_RGBA8, 0, 0, 1, false, false, 0};
        std::string name = "_tilewright_composite_" + std::to_string(framebuffersMade++);
        veFramebuffer* framebuffer = hostFramebufferManager->Acquire(name.c_str(), description);
        if (framebuffer == nullptr) return nullptr;
        entries.push_back({key, framebuffer, 0});
        entry = &entries.back();
    }
    entry->key = key;
    entry->lastUse = ++uses;
    return entry->framebuffer;
}

arCompositeCache::arEntry* arCompositeCache::EntryToReplace(const arKey& key) {
    for (arEntry& entry : entries)
        if (entry.key.SameComposite(key)) return &entry;
    if (int(entries.size()) < capacity) return nullptr;
    return &*std::min_element(entries.begin(), entries.end(),
                              [](const arEntry& a, const arEntry& b) { return a.lastUse < b.lastUse; });
}

}  // namespace arSurfaceTree
