#pragma once
// arCompositeCache: passes whose result does not change from one area to the
// next — a road stage's image with its distribution as alpha, drawn over the
// whole image; the distribution of a layer without a mask — kept, so that
// each is drawn once instead of once for every area it reaches.
//
// An entry is a square framebuffer of one colour attachment, acquired from
// the host like the large scratch framebuffer and sampled the same way. It is
// found by its key: who drew it and for what, its size, and the pixel
// versions of the images it was drawn from (arImageSource::PixelsVersion), so
// that an image paged in again (its file changed, or the image cache let it
// go) makes the entry stale. Entries stay within a memory budget: beyond it
// the least recently used ones give way. A compile's context holds the
// cache and empties it when the compile ends.
#include <cstdint>
#include <vector>

class veFramebuffer;
class veTexture;

namespace arSurfaceTree {

class arCompositeCache {
public:
    // What a composite was drawn from.
    struct arKey {
        uint64_t owner = 0;  // the renderer that drew it (arNode_Visual::Identity)
        int part = 0;        // which of the owner's composites (a road stage)
        int destination = 0;
        uint32_t flags = 0;  // the render target flags
        int size = 0;        // texels along the side
        uint64_t pixelVersions[2] = {0, 0};

        bool operator==(const arKey& other) const;
        bool SameComposite(const arKey& other) const;  // all but the pixel versions
    };

    // A cache of at most budgetBytes of RGBA composites (at least one);
    // largeSize: the side of composites drawn over a whole image.
    arCompositeCache(int largeSize, int64_t budgetBytes);
    arCompositeCache(const arCompositeCache&) = delete;
    arCompositeCache& operator=(const arCompositeCache&) = delete;
    // Gives every framebuffer back to the host.
    ~arCompositeCache();

    // The composite kept for the key, or null.
    veTexture* Find(const arKey& key);
    // The framebuffer, key.size a side, to draw the key's composite into, at
    // attachment 0: the key's stale entry or a new one, for which the least
    // recently used entries give way while the budget would be exceeded. Null,
    // keeping nothing, when the host cannot make one.
    veFramebuffer* Make(const arKey& key);
    int LargeSize() const { return largeSize; }

private:
    struct arEntry {
        arKey key;
        veFramebuffer* framebuffer = nullptr;
        uint64_t lastUse = 0;
    };

    static int64_t Bytes(int size) { return int64_t(size) * size * 4; }
    // Drops the least recently used entries until a composite `size` a side
    // fits the budget, and returns the framebuffer of the first of them that
    // has that size, kept for the new one; the others are given back.
    veFramebuffer* MakeRoom(int size);
    // Gives the entry's framebuffer back; the caller drops the entry.
    void Release(const arEntry& entry);

    int largeSize;
    int64_t budgetBytes;
    int64_t bytesHeld = 0;
    uint64_t uses = 0;
    int framebuffersMade = 0;
    std::vector<arEntry> entries;
};

}  // namespace arSurfaceTree
