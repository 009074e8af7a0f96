/*
 * Hands out fixed-size pieces of storage cut from larger blocks and takes them back for reuse.
 * Free items form a linked list threaded through the items themselves, and the blocks form a
 * second list. Allocate pops an item, adding a block when none is free, and Release pushes it
 * back. Memory returns to the system only through Compact, which drops wholly free blocks, or
 * through Shutdown, which drops all of them. Pools with live state are also kept in a shared list.
 */
#include "utility/ar_dynamic_block_manager.h"
#include "utility/ar_pool_allocator.h"

#include <algorithm>
#include <new>

#include "lib/ve_lib.h"

namespace arUtility {

const char arPoolAllocator_DefaultIdentifier[] = "arPoolAllocator";

namespace {

// Rounds up to the next multiple: 13 with multiple 8 gives 20 / 8 * 8 = 16.
size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

// Each item is a header followed by its storage, padded so that neighbours in a block stay
// aligned. With an 8-byte header, 20 bytes of storage and alignment 16, the offset is 16 and the
// item size is 36 rounded up to 48.
arDynamicBlockManagerBase::arDynamicBlockManagerBase(size_t storageSize, size_t storageAlignment, int itemsPerBlock)
    : storageOffset(RoundUp(sizeof(Item), storageAlignment)),
      alignment(std::max(storageAlignment, alignof(Item))),
      itemsPerBlock(itemsPerBlock > 0 ? itemsPerBlock : 1) {
    itemSize = RoundUp(storageOffset + storageSize, alignment);
}

arDynamicBlockManagerBase::~arDynamicBlockManagerBase() { Shutdown(); }

veList<arDynamicBlockManagerBase*>& arDynamicBlockManagerBase::Pools() {
    // Never destroyed: pools may shut down while statics are being torn down.
    static auto* pools = new veList<arDynamicBlockManagerBase*>(16);
    return *pools;
}

const veList<arDynamicBlockManagerBase*>& arDynamicBlockManagerBase::GetPools() { return Pools(); }

// Safe to repeat: an existing state returns early, so a pool is listed once.
void arDynamicBlockManagerBase::Init() {
    if (state != nullptr) return;
    state = new State;
    Pools().Append(this);
}

// Storage still handed out becomes invalid here. A later Allocate starts the pool afresh through
// Init.
void arDynamicBlockManagerBase::Shutdown() {
    if (state == nullptr) return;
    FreeAllBlocks();
    delete state;
    state = nullptr;
    Pools().Remove(this);
}

void* arDynamicBlockManagerBase::Allocate() {
    Init();
    if (state->free == nullptr) AddBlock();
    Item* item = state->free;
    state->free = item->next;
    ++state->used;
    return reinterpret_cast<char*>(item) + storageOffset;
}

// The storage must come from this pool's Allocate, since the header is found by stepping back
// storageOffset bytes. After Shutdown the call does nothing, as the blocks are already gone.
void arDynamicBlockManagerBase::Release(void* storage) {
    if (storage == nullptr || state == nullptr) return;
    Item* item = reinterpret_cast<Item*>(static_cast<char*>(storage) - storageOffset);
    item->next = state->free;
    state->free = item;
    --state->used;
}

void arDynamicBlockManagerBase::AddBlock() {
    // The extra pointer's worth of bytes leaves room for the link to the previous block.
    char* block = static_cast<char*>(
        ::operator new(size_t(itemsPerBlock) * itemSize + sizeof(char*), std::align_val_t(alignment)));
    PreviousBlock(block) = state->blocks;
    state->blocks = block;
    // Pushed in address order, so items are handed out from the block's end.
    for (int i = 0; i < itemsPerBlock; ++i) {
        Item* item = ItemAt(block, i);
        item->next = state->free;
        state->free = item;
    }
    state->total += itemsPerBlock;
}

// Memory from the aligned operator new has to be freed with the same alignment value.
void arDynamicBlockManagerBase::DeleteBlock(char* block) const {
    ::operator delete(block, std::align_val_t(alignment));
}

// Frees the blocks that have no item in use and returns the bytes their items took; blocks with
// even one used item stay, as items cannot move.
int arDynamicBlockManagerBase::Compact() {
    if (state == nullptr) return 0;
    // Count the free items of each block: blocks sorted by address, each free
    // item found by binary search.
    veList<char*> blocks(16);
    for (char* block = state->blocks; block != nullptr; block = PreviousBlock(block)) blocks.Append(block);
    std::sort(blocks.begin(), blocks.end());
    veList<int> freeCounts(16);
    freeCounts.SetNum(blocks.Num());
    std::fill(freeCounts.begin(), freeCounts.end(), 0);
    for (Item* item = state->free; item != nullptr; item = item->next) {
        char* address = reinterpret_cast<char*>(item);
        // The owner is the last block starting at or below the item. With blocks at 1000 and 5000,
        // an item at 1480 makes upper_bound find 5000, and one step back gives 1000.
        auto owner = std::upper_bound(blocks.begin(), blocks.end(), address) - 1;
        ++freeCounts[int(owner - blocks.begin())];
    }
    veList<char*> unused(16);
    for (int i = 0; i < blocks.Num(); ++i)
        if (freeCounts[i] == itemsPerBlock) unused.Append(blocks[i]);
    if (unused.IsEmpty()) return 0;

    // Must come before the blocks are deleted: the free list's links lie inside them.
    UnlinkFreeItems(unused);
    for (char** link = &state->blocks; *link != nullptr;) {
        char* block = *link;
        if (std::binary_search(unused.begin(), unused.end(), block)) {
            *link = PreviousBlock(block);
            DeleteBlock(block);
        } else {
            link = &PreviousBlock(block);
        }
    }
    // Two blocks of 100 items at 48 bytes each give 9600; the block links are not counted.
    int freedItems = unused.Num() * itemsPerBlock;
    state->total -= freedItems;
    return freedItems * int(itemSize);
}

void arDynamicBlockManagerBase::UnlinkFreeItems(const veList<char*>& sortedBlocks) {
    size_t blockBytes = size_t(itemsPerBlock) * itemSize;
    // Walking by the address of the link lets the first item be removed like any other.
    for (Item** link = &state->free; *link != nullptr;) {
        char* address = reinterpret_cast<char*>(*link);
        auto owner = std::upper_bound(sortedBlocks.begin(), sortedBlocks.end(), address);
        // Here an item may belong to a block that is being kept, so the nearest block below it
        // counts only if the address also falls within its item bytes.
        bool inUnusedBlock = owner != sortedBlocks.begin() && address < *(owner - 1) + blockBytes;
        if (inUnusedBlock)
            *link = (*link)->next;
        else
            link = &(*link)->next;
    }
}

void arDynamicBlockManagerBase::FreeAllBlocks() {
    if (state == nullptr) return;
    while (state->blocks != nullptr) {
        char* block = state->blocks;
        // The link is stored in the block, so it is read before the block is deleted.
        state->blocks = PreviousBlock(block);
        DeleteBlock(block);
    }
    *state = State();
}

void arDynamicBlockManagerBase::PrintStats() const {
    veLib::console->Printf("\n%s\n", GetName());
    veLib::console->Printf("===================\n");
    veLib::console->Printf("Base Block Memory %i bytes free, %i bytes total\n",
                           (NumItems() - NumUsed()) * GetItemSize(), NumItems() * GetItemSize());
}

void arDynamicBlockManagerBase::AccumulateStats(int& totalItems, int& freeItems) const {
    totalItems += NumItems();
    freeItems += NumItems() - NumUsed();
}

int arDynamicBlockManagerBase::NumBlocks() const {
    int count = 0;
    for (char* block = state != nullptr ? state->blocks : nullptr; block != nullptr; block = PreviousBlock(block))
        ++count;
    return count;
}

// A pool without state, before its first use or after Shutdown, counts as zero items.
int arDynamicBlockManagerBase::NumItems() const { return state != nullptr ? state->total : 0; }

int arDynamicBlockManagerBase::NumUsed() const { return state != nullptr ? state->used : 0; }

}  // namespace arUtility
