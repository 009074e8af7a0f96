/*
 * Keeps two caches for image sources: texel buffers in main memory and the GL textures uploaded
 * from them. Both lists run from least to most recently used, and room is made at the front until
 * a new entry fits the budget set by a console variable. A source gets its buffer from
 * AllocImageData when it is paged in, and BindSourceTexture later uploads those texels or finds an
 * earlier upload. Entries hold plain pointers to their sources, so ReleaseSource has to run before
 * a source is destroyed.
 */
#include "surfacetree/images/ar_image_manager.h"

#include "surfacetree/images/ar_image_options.h"

#include <new>

#include "gl/ar_gl_table.h"
#include "lib/ve_str.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

// The one definition of the shared options; arImage_Generator reads reduceGeneratorResolution from
// it.
arImageOptions imageOptions;

namespace {

// Held in 64 bits because 4096 MiB is 4294967296 bytes, one more than 32 bits can hold.
constexpr uint64_t bytesPerMiB = 1048576;

// A console variable in MiB as a byte budget; negative values count as 0.
uint64_t BudgetBytes(const arConsoleVariable& variable) {
    int mebibytes = variable.GetInteger();
    // A setting of 64 gives 67108864 bytes. With a budget of 0 the eviction loops empty their
    // cache before a new entry is added.
    return mebibytes > 0 ? uint64_t(mebibytes) * bytesPerMiB : 0;
}

uint64_t TextureBytes(int width, int height, int bytesPerTexel) {
    // The factors are widened before multiplying, so large images do not overflow int. 2048 by
    // 2048 at 4 bytes gives 16777216.
    return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerTexel);
}

// GL internal format and pixel format of the texels of a source.
GLint InternalFormat(int bytesPerTexel) {
    // A count other than 1 or 3 is treated as four components.
    return bytesPerTexel == 1 ? GL_LUMINANCE8 : bytesPerTexel == 3 ? GL_RGB8 : GL_RGBA8;
}
GLenum PixelFormat(int bytesPerTexel) {
    // Must make the same choices as InternalFormat, since it tells GL how the source's bytes are
    // laid out.
    return bytesPerTexel == 1 ? GL_LUMINANCE : bytesPerTexel == 3 ? GL_RGB : GL_RGBA;
}

}  // namespace

// Frees the entries directly and does not call back into the owning sources, unlike Reset.
arImageManager::~arImageManager() {
    while (!textureCache.empty()) DeleteTexture(&textureCache.front());
    // The list links entries without owning them, so the disposer has to delete both the buffer
    // and the entry.
    memoryCache.clear_and_dispose([](MemoryEntry* entry) {
        delete[] entry->buffer;
        delete entry;
    });
    FreeBuffers();
}

// Goes through the owners so that they let go of their texel pointers. The first loop ends only
// because ReleaseTexture is expected to remove the owner's entry through FreeImageData.
void arImageManager::Reset() {
    while (!memoryCache.empty()) memoryCache.front().owner->ReleaseTexture();
    while (!textureCache.empty()) DeleteTexture(&textureCache.front());
    // Cleared last, because removing entries subtracts from bytesInUse and adds to the release
    // counts.
    memoryStats = arImageMemoryStats();
    textureStats = arImageTextureStats();
}

// Requests up to loadBufferSize share one buffer, so only one such request may be in use at a
// time: a second would get the same memory. Larger ones get an allocation of their own. Both are
// handed back through FreeLoadBuffer.
uint8_t* arImageManager::GetLoadBuffer(size_t size) {
    if (size > loadBufferSize) return new uint8_t[size];
    if (loadBuffer == nullptr) {
        try {
            loadBuffer = new uint8_t[loadBufferSize];
        } catch (const std::bad_alloc&) {
            hostConsole->Warning("arImageManager::GetLoadBuffer: couldn't create static load buffer of %i bytes",
                                 int(loadBufferSize));
            // Passed on after the warning, so the caller gets an exception and not a null buffer.
            throw;
        }
    }
    return loadBuffer;
}

void arImageManager::FreeLoadBuffer(uint8_t* buffer) {
    // The shared buffer stays for the next load; only a separate allocation is deleted.
    if (buffer != loadBuffer) delete[] buffer;
}

// Makes room, then hands out a buffer recorded under owner. With a limit of 32 MiB and 30 in use,
// a request for 4 releases the oldest owners until the sum is below 32. A request larger than the
// whole budget is still met once the cache is empty. Lookups return the first entry of an owner,
// so an owner should hold one at most.
uint8_t* arImageManager::AllocImageData(arImageSource* owner, size_t size) {
    uint64_t limit = BudgetBytes(st_imageCacheSize);
    while (size + memoryStats.bytesInUse >= limit && !memoryCache.empty()) memoryCache.front().owner->ReleaseTexture();

    // Comes after the evictions, so that buffers they have just given up can be reused at once.
    uint8_t* buffer = TakeRecycledBuffer(size);
    if (buffer != nullptr) {
        memoryStats.bytesRecycled += size;
    } else {
        buffer = new uint8_t[size];
    }
    memoryStats.bytesInUse += size;
    if (memoryStats.bytesInUse > memoryStats.peakBytesInUse) memoryStats.peakBytesInUse = memoryStats.bytesInUse;
    // The list stores a link to this entry, not a copy. FreeImageData or the destructor deletes
    // it.
    memoryCache.push_back(*new MemoryEntry(owner, buffer, size));
    return buffer;
}

// Picks the smallest buffer that is large enough. For 150 bytes out of 100, 400 and 200, it first
// takes 400, then prefers 200. The buffer leaves the list and belongs to the caller, with its old
// contents still in it.
uint8_t* arImageManager::TakeRecycledBuffer(size_t size) {
    int best = -1;
    for (int i = 0; i < recycledBuffers.Num(); ++i) {
        uint64_t candidate = recycledBuffers[i].size;
        if (candidate >= size && (best == -1 || candidate < recycledBuffers[best].size)) best = i;
    }
    if (best == -1) return nullptr;
    uint8_t* buffer = recycledBuffers[best].buffer;
    recycledBuffers.RemoveIndex(best);
    return buffer;
}

// Does nothing for an owner without an entry, so a repeated call is harmless.
void arImageManager::FreeImageData(arImageSource* owner) {
    MemoryEntry* entry = FindMemoryEntry(owner);
    if (entry == nullptr) return;
    memoryStats.bytesInUse -= entry->size;
    memoryStats.bytesReleased += entry->size;
    // The buffer is kept for AllocImageData and not deleted, so its memory returns to the heap
    // only in FreeBuffers.
    recycledBuffers.Append(RecycledBuffer{entry->size, entry->buffer});
    // Unlinking must come before the delete, as the links are part of the entry.
    memoryCache.erase(memoryCache.iterator_to(*entry));
    delete entry;
}

void arImageManager::Touch(arImageSource* owner) {
    MemoryEntry* entry = FindMemoryEntry(owner);
    if (entry == nullptr) return;
    // Erasing only unlinks, so the same entry can go back in at the end, where it is evicted last.
    memoryCache.erase(memoryCache.iterator_to(*entry));
    memoryCache.push_back(*entry);
}

arImageManager::MemoryEntry* arImageManager::FindMemoryEntry(const arImageSource* owner) {
    for (MemoryEntry& entry : memoryCache)
        if (entry.owner == owner) return &entry;
    return nullptr;
}

// A texture matches only if it shows the region the source has paged in now. After the region
// moves, the earlier texture stays cached and can be found again if the source returns to it.
arImageManager::TextureEntry* arImageManager::FindTexture(const arImageSource* source, int optionA, int optionB) {
    for (TextureEntry& entry : textureCache) {
        if (entry.source == source && entry.x == source->GetPagedX() && entry.y == source->GetPagedY() &&
            entry.width == source->GetPagedWidth() && entry.height == source->GetPagedHeight() &&
            entry.bytesPerTexel == source->GetBytesPerTexel() && entry.wholeImage == source->IsWholeImage() &&
            entry.optionA == optionA && entry.optionB == optionB)
            return &entry;
    }
    return nullptr;
}

bool arImageManager::BindSourceTexture(arImageSource* source, int optionA, int optionB) {
    if (TextureEntry* cached = FindTexture(source, optionA, optionB)) {
        textureCache.erase(textureCache.iterator_to(*cached));
        textureCache.push_back(*cached);
        cached->texture->Bind();
        return true;
    }

    int width = source->GetPagedWidth(), height = source->GetPagedHeight();
    int bytesPerTexel = source->GetBytesPerTexel();
    // A source without texels asks for no room of its own.
    uint64_t size = source->GetTexture() != nullptr ? TextureBytes(width, height, bytesPerTexel) : 0;
    // Eviction runs before the new entry joins the list, so it cannot remove the texture being
    // made.
    uint64_t limit = BudgetBytes(st_imageCacheVidMemSize);
    while (size + textureStats.bytesInUse >= limit && !textureCache.empty()) EvictLeastRecentlyUsedTexture();

    auto* entry = new TextureEntry;
    entry->source = source;
    entry->x = source->GetPagedX();
    entry->y = source->GetPagedY();
    entry->width = width;
    entry->height = height;
    entry->bytesPerTexel = bytesPerTexel;
    entry->wholeImage = source->IsWholeImage();
    entry->optionA = optionA;
    entry->optionB = optionB;
    entry->slot = TakeTextureSlot();
    // Linked and counted before the upload, so that DeleteTexture can undo everything if the
    // upload fails.
    textureCache.push_back(*entry);
    textureStats.bytesInUse += TextureBytes(width, height, bytesPerTexel);
    if (textureStats.bytesInUse > textureStats.peakBytesInUse) textureStats.peakBytesInUse = textureStats.bytesInUse;

    if (!UploadTexture(*entry, *source, optionA)) {
        DeleteTexture(entry);
        return false;
    }
    return true;
}

// Reuses the lowest free slot: with 1, 0, 1 in use it returns 1, and with 1, 1 it appends slot 2.
// Textures are named after their slots, so live entries have different names.
int arImageManager::TakeTextureSlot() {
    int slot = textureSlots.FindIndex(0);
    if (slot == -1) slot = textureSlots.Append(0);
    textureSlots[slot] = 1;
    return slot;
}

bool arImageManager::UploadTexture(TextureEntry& entry, const arImageSource& source, int optionA) {
    int clampMode = source.GetClampMode();
    // Mode 1 turns clamping off and mode 2 turns it on, whatever the caller asks; otherwise
    // optionA decides.
    bool clamp = clampMode == 1 ? false : clampMode == 2 ? true : optionA != 0;
    veStr name = veStr::Formatted("_stl_sourceTexture_%d", entry.slot);
    entry.texture = hostImageService->CreateTexture(name, entry.width, entry.height,
                                                    InternalFormat(entry.bytesPerTexel), 1, 0, clamp);
    if (entry.texture == nullptr) return false;
    entry.texture->Bind();
    // The texture exists and is bound but gets no texels, which still counts as success.
    if (source.GetTexture() == nullptr) return true;

    // Rows of 1 or 3 bytes per texel need not be 4-byte aligned.
    GLint alignment = 4;
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // With an alignment of 4, GL would step 8 bytes for a grey row of 5 texels, while the source's
    // rows are 5 bytes apart.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, entry.width, entry.height, PixelFormat(entry.bytesPerTexel),
                       GL_UNSIGNED_BYTE, source.GetTexture());
    // Puts back the caller's setting, which is global GL state.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    textureStats.bytesUploaded += TextureBytes(entry.width, entry.height, entry.bytesPerTexel);
    return true;
}

// The list must not be empty. The size is added to the statistics first, because DeleteTexture
// destroys the entry.
void arImageManager::EvictLeastRecentlyUsedTexture() {
    TextureEntry& entry = textureCache.front();
    textureStats.bytesEvicted += TextureBytes(entry.width, entry.height, entry.bytesPerTexel);
    DeleteTexture(&entry);
}

void arImageManager::DeleteTexture(TextureEntry* entry) {
    textureStats.bytesInUse -= TextureBytes(entry->width, entry->height, entry->bytesPerTexel);
    if (entry->slot >= 0) textureSlots[entry->slot] = 0;
    textureCache.erase(textureCache.iterator_to(*entry));
    delete entry;
}

void arImageManager::ReleaseSource(arImageSource* source) {
    FreeImageData(source);
    for (auto it = textureCache.begin(); it != textureCache.end();) {
        // The iterator moves on before the entry can be deleted, since deleting it would leave the
        // iterator pointing at freed memory.
        TextureEntry& entry = *it++;
        if (entry.source == source) DeleteTexture(&entry);
    }
}

void arImageManager::FreeBuffers() {
    delete[] loadBuffer;
    // Lets GetLoadBuffer allocate again later and keeps a second call from deleting the buffer
    // twice.
    loadBuffer = nullptr;
    for (const RecycledBuffer& recycled : recycledBuffers) delete[] recycled.buffer;
    recycledBuffers.Clear();
}

// Takes the smaller of the two limits. 16384 and 4096 give 4096, while 16384 and 8192 give 8192,
// which is warned about and replaced by 2048.
int arImageManager::LargestImageSize(int maxTextureSize, int maxImageSizeSetting) {
    int size = maxTextureSize > maxImageSizeSetting ? maxImageSizeSetting : maxTextureSize;
    if (size == 2048 || size == 4096) return size;
    hostConsole->DWarning("Invalid value '%i' for st_maxImageSize. Only 2048 or 4096 supported. Defaulting to 2048.",
                          size);
    return 2048;
}

int arImageManager::ChooseLargestImageSize() {
    return LargestImageSize(LargestTextureSize(), st_maxImageSize.GetInteger());
}

int arImageManager::LargestTextureSize() {
    // Needs a current GL context; the zero is what remains if the query writes nothing.
    GLint maxTextureSize = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    return maxTextureSize;
}

veFramebuffer* arImageManager::AcquireLargeScratchFramebuffer(int size) {
    // Square, with the same name for any size.
    veFramebufferDesc description{size, size, FB_FORMAT_RGBA8, 0, 0, 3, false, false, 0};
    return hostFramebufferManager->Acquire("_tilewright_largescratch", description);
}

}  // namespace arSurfaceTree
