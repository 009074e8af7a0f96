#pragma once
// arCompositeCache: composites drawn over a whole image rather than over an
// area — a road stage's image with its distribution as alpha — kept from one
// area to the next, so that each is drawn once instead of once for every area
// it reaches.
//
// An entry is a framebuffer of one colour attachment, acquired from the host
// like the large scratch framebuffer and sampled the same way. It is found by
// its key: who drew it and for what, and the pixel versions of the images it
// was drawn from (arImageSource::PixelsVersion), so that an image paged in
// again (its file changed, or the image cache let it go) makes the entry
// stale. Entries stay within a memory budget: beyond it the least recently
// used one gives way. The surface tree system holds the cache and empties it
// at shutdown.
#include <cstdint>
#include <vector>

class veFramebuffer;
class veTexture;

namespace arSurfaceTree {

class arCompositeCache {
public:
    // What a composite was drawn from.
    struct arKey {
        const void* owner = nullptr;  // the renderer that drew it
        int part = 0;                 // which of the owner's composites (a road stage)
        int destination = 0;
        uint32_t flags = 0;  // the render target flags
        uint64_t pixelVersions[2] = {0, 0};

        bool operator==(const arKey& other) const;
        bool SameComposite(const arKey& other) const;  // all but the pixel versions
    };

    // A cache of at most budgetBytes of size × size RGBA composites (at least one).
    arCompositeCache(int size, int64_t budgetBytes);
    arCompositeCache(const arCompositeCache&) = delete;
    arCompositeCache& operator=(const arCompositeCache&) = delete;
    // Gives every framebuffer back to the host.
    ~arCompositeCache();

    // The composite kept for the key, or null.
    veTexture* Find(const arKey& key);
    // The framebuffer to draw the key's composite into, at attachment 0: the
    // key's stale entry, a new one, or the least recently used one when the
    // budget is spent. Null, keeping nothing, when the host cannot make one.
    veFramebuffer* Make(const arKey& key);
    int Size() const { return size; }

private:
    struct arEntry {
        arKey key;
        veFramebuffer* framebuffer = nullptr;
        uint64_t lastUse = 0;
    };

    arEntry* EntryToReplace(const arKey& key);

    int size;
    int capacity;
    uint64_t uses = 0;
    int framebuffersMade = 0;
    std::vector<arEntry> entries;
};

}  // namespace arSurfaceTree
