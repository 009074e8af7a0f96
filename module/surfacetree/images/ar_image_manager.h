#pragma once
// arImageManager: keeps the pixels of image sources (the memory cache) and the
// GL textures made from them (the texture cache) under the budgets of the
// console variables "st_imageCacheSize" and "st_imageCacheVidMemSize" (MiB).
// Each cache evicts its least recently used entries when a new one would pass
// its budget; the budgets are targets, so a request larger than the whole
// budget still succeeds once the cache is empty. Freed pixel buffers are kept
// and handed out again (best fit by size), and one large static buffer is lent
// for reading files.
//
// One process-wide instance, made on first use and destroyed at every
// shutdown of the surface tree system, so nothing stays cached from one
// compile to the next.
#include <cstddef>
#include <cstdint>

#include <boost/intrusive/list.hpp>

#include "lib/ve_list.h"
#include "utility/ar_pool_allocator.h"
#include "utility/ar_singleton.h"

class veFramebuffer;
class veTexture;

namespace arSurfaceTree {

class arImageSource;

struct arImageMemoryStats {
    uint64_t bytesInUse = 0;
    uint64_t bytesReleased = 0;
    uint64_t peakBytesInUse = 0;
    uint64_t bytesRecycled = 0;  // served from recycled buffers
};

struct arImageTextureStats {
    uint64_t bytesInUse = 0;
    uint64_t bytesEvicted = 0;
    uint64_t peakBytesInUse = 0;
    uint64_t bytesUploaded = 0;
};

class arImageManager {
public:
    // Size of the static load buffer: 16 MiB.
    static constexpr size_t loadBufferSize = 16777216;

    // The one instance, made on first use.
    static arImageManager& Get() { return arUtility::arSingleton<arImageManager>::Get(); }
    // The instance if there is one, else null.
    static arImageManager* Existing() { return arUtility::arSingleton<arImageManager>::Existing(); }
    // Destroys the instance (if any) with everything it holds.
    static void Destroy() { arUtility::arSingleton<arImageManager>::Destroy(); }

    ~arImageManager();
    arImageManager(const arImageManager&) = delete;
    arImageManager& operator=(const arImageManager&) = delete;

    // Empties both caches (their owners give their pixels back) and zeroes the statistics.
    void Reset();

    // A buffer of at least size bytes for reading files: the static buffer for
    // sizes up to loadBufferSize, else a new one. Give it back with FreeLoadBuffer.
    uint8_t* GetLoadBuffer(size_t size);
    // Frees a buffer from GetLoadBuffer unless it is the static one; null is ignored.
    void FreeLoadBuffer(uint8_t* buffer);

    // A pixel buffer of size bytes accounted to owner in the memory cache, most
    // recently used. Evicts least recently used owners first while the cache
    // would pass its budget; reuses the smallest recycled buffer that is large
    // enough. An allocation failure propagates.
    uint8_t* AllocImageData(arImageSource* owner, size_t size);
    // Moves owner's buffer to the recycled buffers; an owner without one is ignored.
    void FreeImageData(arImageSource* owner);
    // Marks owner's buffer most recently used.
    void Touch(arImageSource* owner);

    // Makes the source's paged pixels the texture of GL_TEXTURE_2D on the
    // current unit. A texture made before for the same paged region, texel
    // size and options is only bound; otherwise one is made (evicting least
    // recently used textures over budget) and the pixels are uploaded. optionA
    // is the clamp flag unless the source's clamp mode overrides it; optionB
    // only tells textures apart. False when the host cannot make the texture.
    bool BindSourceTexture(arImageSource* source, int optionA, int optionB);

    // Drops the source's buffer (to the recycled buffers) and all its textures.
    void ReleaseSource(arImageSource* source);
    // Frees the static load buffer and every recycled buffer.
    void FreeBuffers();

    const arImageMemoryStats& GetMemoryStats() const { return memoryStats; }
    const arImageTextureStats& GetTextureStats() const { return textureStats; }
    int NumMemoryEntries() const { return int(memoryCache.size()); }
    int NumTextureEntries() const { return int(textureCache.size()); }
    int NumRecycledBuffers() const { return recycledBuffers.Num(); }

    // The largest image size: GL's largest texture size limited by
    // "st_maxImageSize"; a result other than 2048 or 4096 is warned about
    // and becomes 2048.
    static int LargestImageSize(int maxTextureSize, int maxImageSizeSetting);
    // LargestImageSize of the current GL context and console variable.
    static int ChooseLargestImageSize();
    // The current GL context's largest texture side (GL_MAX_TEXTURE_SIZE); 0 without a context.
    static int LargestTextureSize();
    // The square scratch framebuffer "_tilewright_largescratch" with three
    // colour attachments; null (warned by the host) when it cannot be made.
    static veFramebuffer* AcquireLargeScratchFramebuffer(int size);

private:
    using ListHook = boost::intrusive::list_base_hook<>;
    // A pixel buffer of the memory cache; many come and go, so they are pooled.
    struct MemoryEntry : ListHook,
                         arUtility::arPoolAllocator<MemoryEntry, arUtility::arPoolAllocator_DefaultIdentifier, 512> {
        MemoryEntry(arImageSource* owner, uint8_t* buffer, uint64_t size) : owner(owner), buffer(buffer), size(size) {}
        arImageSource* owner;
        uint8_t* buffer;
        uint64_t size;
    };
    // A texture of the texture cache with the key it was made for.
    struct TextureEntry : ListHook {
        arImageSource* source = nullptr;
        veTexture* texture = nullptr;
        int32_t slot = -1;
        int32_t x = 0, y = 0, width = 0, height = 0;
        int32_t bytesPerTexel = 0;
        bool wholeImage = false;
        int32_t optionA = 0, optionB = 0;
    };
    struct RecycledBuffer {
        uint64_t size;
        uint8_t* buffer;
    };
    using MemoryList = boost::intrusive::list<MemoryEntry>;
    using TextureList = boost::intrusive::list<TextureEntry>;

    friend class arUtility::arSingleton<arImageManager>;
    arImageManager() = default;

    MemoryEntry* FindMemoryEntry(const arImageSource* owner);
    TextureEntry* FindTexture(const arImageSource* source, int optionA, int optionB);
    uint8_t* TakeRecycledBuffer(size_t size);
    void EvictLeastRecentlyUsedTexture();
    void DeleteTexture(TextureEntry* entry);
    int TakeTextureSlot();
    bool UploadTexture(TextureEntry& entry, const arImageSource& source, int optionA);

    MemoryList memoryCache;    // least recently used first
    TextureList textureCache;  // least recently used first
    arImageMemoryStats memoryStats;
    arImageTextureStats textureStats;
    veList<uint8_t> textureSlots{16};  // 1 for a slot in use
    uint8_t* loadBuffer = nullptr;
    veList<RecycledBuffer> recycledBuffers{16};
};

}  // namespace arSurfaceTree
