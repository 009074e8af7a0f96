/*
 * Keeps drawn composites in host framebuffers under a byte budget. A caller tries Find first and,
 * on a miss, draws into what Make returns. Make reuses the entry of the same composite with older
 * pixel versions, or asks MakeRoom to evict by lastUse. The counter uses orders the entries, and
 * bytesHeld must match the sizes of those in the list.
 */
#include "surfacetree/renderers/ar_composite_cache.h"

#include <algorithm>
#include <string>

#include "api/host_render.h"
#include "services/host_services.h"

namespace arSurfaceTree {

bool arCompositeCache::arKey::SameComposite(const arKey& other) const {
    return owner == other.owner && part == other.part && destination == other.destination && flags == other.flags &&
           size == other.size;
}

bool arCompositeCache::arKey::operator==(const arKey& other) const {
    return SameComposite(other) && pixelVersions[0] == other.pixelVersions[0] &&
           pixelVersions[1] == other.pixelVersions[1];
}

arCompositeCache::arCompositeCache(int largeSize, int64_t budgetBytes) : largeSize(largeSize), budgetBytes(budgetBytes) {}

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

void arCompositeCache::Release(const arEntry& entry) {
    hostFramebufferManager->Release(entry.framebuffer);
    bytesHeld -= Bytes(entry.key.size);
}

veFramebuffer* arCompositeCache::Make(const arKey& key) {
    auto stale = std::find_if(entries.begin(), entries.end(),
                              [&](const arEntry& entry) { return entry.key.SameComposite(key); });
    // A stale entry has the right size already, since SameComposite compares it, so bytesHeld
    // stays unchanged.
    if (stale == entries.end()) {
        veFramebuffer* framebuffer = MakeRoom(key.size);
        if (framebuffer == nullptr) {
            // Sampled like the large scratch framebuffer's attachments.
            const veFramebufferDesc description{key.size, key.size, FB_FORMAT_RGBA8, 0, 0, 1, false, false, 0};
            std::string name = "_tilewright_composite_" + std::to_string(framebuffersMade++);
            framebuffer = hostFramebufferManager->Acquire(name.c_str(), description);
            if (framebuffer == nullptr) return nullptr;
        }
        // This also counts a framebuffer taken over from MakeRoom, which had subtracted its bytes.
        bytesHeld += Bytes(key.size);
        stale = entries.insert(entries.end(), {key, framebuffer, 0});
    }
    // Find reports the composite from here on, so the caller has to draw it.
    stale->key = key;
    stale->lastUse = ++uses;
    return stale->framebuffer;
}

veFramebuffer* arCompositeCache::MakeRoom(int size) {
    veFramebuffer* kept = nullptr;
    // With a budget of 32 MiB, two composites of 2048 a side (16 MiB each) fit exactly; a third
    // evicts the oldest and takes its framebuffer. A size beyond the whole budget empties the list
    // and is still made.
    while (!entries.empty() && bytesHeld + Bytes(size) > budgetBytes) {
        auto oldest = std::min_element(entries.begin(), entries.end(),
                                       [](const arEntry& a, const arEntry& b) { return a.lastUse < b.lastUse; });
        if (kept == nullptr && oldest->key.size == size) {
            kept = oldest->framebuffer;
            bytesHeld -= Bytes(size);
        } else {
            Release(*oldest);
        }
        entries.erase(oldest);
    }
    return kept;
}

}  // namespace arSurfaceTree
