#pragma once
// arDynamicBlockManagerBase: a pool of fixed-size items carved from large
// blocks. Freed items go on a free list for reuse; blocks go back to the heap
// only through Compact, FreeAllBlocks and Shutdown. Every pool with state is
// entered in a process-wide list, through which all pools can be reported or
// shut down together. Not locked: pools are used from the host thread only.
#include <cstddef>

#include "lib/ve_list.h"

namespace arUtility {

class arDynamicBlockManagerBase {
public:
    virtual ~arDynamicBlockManagerBase();
    arDynamicBlockManagerBase(const arDynamicBlockManagerBase&) = delete;
    arDynamicBlockManagerBase& operator=(const arDynamicBlockManagerBase&) = delete;

    // The pool's name in reports.
    virtual const char* GetName() const = 0;

    // Creates the pool state (no blocks) and enters the pool in the process-wide
    // list. Allocate does it on first use.
    void Init();
    // Frees every block, drops the state and leaves the process-wide list.
    void Shutdown();
    bool IsInitialised() const { return state != nullptr; }

    // Storage for one item, aligned for the item type; construction is the caller's.
    void* Allocate();
    // Puts an item back on the free list; null is ignored.
    void Release(void* storage);
    // Returns every block whose items are all free to the heap; the bytes freed.
    int Compact();
    // Frees every block; only valid when no item is alive.
    void FreeAllBlocks();

    // Prints the name and the free and total bytes of the items.
    void PrintStats() const;
    // Adds the item count to totalItems and the free item count to freeItems.
    void AccumulateStats(int& totalItems, int& freeItems) const;

    // Bytes one item takes in a block: its free-list link and its storage.
    int GetItemSize() const { return int(itemSize); }
    int GetItemsPerBlock() const { return itemsPerBlock; }
    int NumBlocks() const;
    int NumItems() const;
    int NumUsed() const;

    // The pools that have state, in the order they were initialised.
    static const veList<arDynamicBlockManagerBase*>& GetPools();

protected:
    arDynamicBlockManagerBase(size_t storageSize, size_t storageAlignment, int itemsPerBlock);

private:
    struct Item {
        Item* next;
    };
    struct State {
        char* blocks = nullptr;  // the newest block; each ends with the previous one's address
        Item* free = nullptr;
        int total = 0;
        int used = 0;
    };

    void AddBlock();
    Item* ItemAt(char* block, int index) const { return reinterpret_cast<Item*>(block + size_t(index) * itemSize); }
    char*& PreviousBlock(char* block) const {
        return *reinterpret_cast<char**>(block + size_t(itemsPerBlock) * itemSize);
    }
    void DeleteBlock(char* block) const;
    // Keeps on the free list only the items that lie outside the given blocks.
    void UnlinkFreeItems(const veList<char*>& sortedBlocks);

    static veList<arDynamicBlockManagerBase*>& Pools();

    State* state = nullptr;
    size_t storageOffset;  // from an item to its storage
    size_t itemSize;
    size_t alignment;
    int itemsPerBlock;
};

}  // namespace arUtility
