/*
 * Checks a pool that cuts fixed-size items out of larger blocks and keeps the released ones in a
 * free list for reuse. Most tests use a fixture whose pool is new for each test, so exact counts
 * of blocks and items can be expected. The later tests go through a class whose new and delete
 * draw on a pool shared by the whole class, and there counts are compared with a starting value.
 * Compacting gives back blocks with no live item, while shutting down also takes the pool off the
 * global list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/recording_console.h"
#include "utility/ar_pool_allocator.h"

using arUtility::arDynamicBlockManager;
using arUtility::arDynamicBlockManagerBase;
using arUtility::arPoolAllocator;

namespace {

struct ControlPointSized {
    float values[20];
};

// Used as a template argument, which must be an array with a fixed address and cannot be a string
// literal. It is also the name PrintStats prints.
const char testPoolName[] = "testPool";

class PoolTest : public ::testing::Test {
protected:
    // Items per block.
    static constexpr int N = 256;

    // Returns the items in the order they were handed out, which lets a test work out the block of
    // each: the first N come from the first block, the next N from the second.
    std::vector<void*> AllocateMany(int count) {
        std::vector<void*> items;
        for (int i = 0; i < count; ++i) items.push_back(pool.Allocate());
        return items;
    }

    arDynamicBlockManager<ControlPointSized, testPoolName, N> pool;
};

TEST_F(PoolTest, BlocksAreMadeWhenTheFreeListRunsOut) {
    EXPECT_FALSE(pool.IsInitialised());
    // Each item carries one pointer in front of its data, so the step between items is larger than
    // the type.
    EXPECT_EQ(pool.GetItemSize(), int(sizeof(void*) + sizeof(ControlPointSized)));
    std::vector<void*> items = AllocateMany(1);
    EXPECT_EQ(pool.NumBlocks(), 1);
    EXPECT_EQ(pool.NumItems(), N);
    // Together with the first item this uses up the block exactly, so the next allocation is the
    // one that needs a second block.
    AllocateMany(N - 1);
    EXPECT_EQ(pool.NumBlocks(), 1);
    AllocateMany(1);
    EXPECT_EQ(pool.NumBlocks(), 2);
    EXPECT_EQ(pool.NumItems(), 2 * N);
    EXPECT_EQ(pool.NumUsed(), N + 1);
}

TEST_F(PoolTest, ItemsAreHandedOutFromTheBlockEndAndReused) {
    std::vector<void*> items = AllocateMany(2);
    // The first item lies above the second by one item size, because a new block is handed out
    // from its end downwards.
    EXPECT_EQ(static_cast<char*>(items[0]) - static_cast<char*>(items[1]), pool.GetItemSize());
    pool.Release(items[0]);
    // The item released last is the first to be handed out again.
    EXPECT_EQ(pool.Allocate(), items[0]);
}

TEST_F(PoolTest, ReleasingNullChangesNothing) {
    AllocateMany(3);
    pool.Release(nullptr);
    EXPECT_EQ(pool.NumUsed(), 3);
    EXPECT_EQ(pool.NumItems(), N);
}

// Three blocks are made: the first is emptied, the second keeps one live item and the third has
// one. Compact can free just the first, which is N items' worth of bytes, and a second call finds
// nothing more.
TEST_F(PoolTest, CompactFreesOnlyBlocksWithoutLiveItems) {
    std::vector<void*> first = AllocateMany(N);
    std::vector<void*> second = AllocateMany(N);
    std::vector<void*> third = AllocateMany(1);
    for (void* item : first) pool.Release(item);
    for (int i = 1; i < N; ++i) pool.Release(second[size_t(i)]);  // second[0] stays alive

    EXPECT_EQ(pool.Compact(), N * pool.GetItemSize());
    EXPECT_EQ(pool.NumBlocks(), 2);
    EXPECT_EQ(pool.NumItems(), 2 * N);
    EXPECT_EQ(pool.NumUsed(), 2);
    EXPECT_EQ(pool.Compact(), 0);

    // The free list holds only items of the kept blocks, all usable again.
    std::vector<void*> again = AllocateMany(2 * N - 2);
    // Two kept blocks hold 2 * N items, of which two are live, so 2 * N - 2 allocations fill them
    // exactly. A third block here would mean that free items were lost in compacting.
    EXPECT_EQ(pool.NumBlocks(), 2);
    for (void* item : again)
        for (void* freed : first) ASSERT_NE(item, freed);
}

TEST_F(PoolTest, PrintStatsReportsFreeAndTotalBytes) {
    twRecordingConsole console;
    AllocateMany(1);
    pool.PrintStats();
    int size = pool.GetItemSize();
    std::string printed;
    // The report is compared as one text, so it does not matter in how many pieces it was printed.
    for (const std::string& text : console.prints) printed += text;
    EXPECT_EQ(printed, "\ntestPool\n===================\nBase Block Memory " + std::to_string(255 * size) +
                           " bytes free, " + std::to_string(256 * size) + " bytes total\n");
    // AccumulateStats adds to what it is given, so both start at zero. It counts items, where the
    // printed report counts bytes.
    int total = 0, free = 0;
    pool.AccumulateStats(total, free);
    EXPECT_EQ(total, 256);
    EXPECT_EQ(free, 255);
}

TEST_F(PoolTest, PoolsAreListedWhileTheyHaveState) {
    auto listed = [this] { return arDynamicBlockManagerBase::GetPools().FindIndex(&pool) >= 0; };
    EXPECT_FALSE(listed());
    AllocateMany(1);
    EXPECT_TRUE(listed());
    // Freeing the blocks empties the pool but leaves it initialised and listed. Shutdown is what
    // removes it from the list.
    pool.FreeAllBlocks();
    EXPECT_EQ(pool.NumItems(), 0);
    EXPECT_EQ(pool.NumUsed(), 0);
    EXPECT_TRUE(listed());
    pool.Shutdown();
    EXPECT_FALSE(pool.IsInitialised());
    EXPECT_FALSE(listed());
}

// A pooled class, and a derived class too large for its pool.
struct PooledPoint : public arPoolAllocator<PooledPoint, arUtility::arPoolAllocator_DefaultIdentifier, 4> {
    // Needed because a LargerPoint is deleted below through a pointer to PooledPoint.
    virtual ~PooledPoint() = default;
    double x = 1, y = 2;
};
struct LargerPoint : public PooledPoint {
    double z = 3;
};

TEST(PoolAllocatorTest, ClassObjectsComeFromTheClassPool) {
    auto& pool = PooledPoint::Pool();
    EXPECT_STREQ(pool.GetName(), "arPoolAllocator");
    // The class pool is static and may already hold objects from elsewhere, so the checks are
    // relative to this count.
    int used = pool.NumUsed();
    std::vector<PooledPoint*> points;
    // Five objects are one more than the four of a block, so the pool has to grow on the way.
    for (int i = 0; i < 5; ++i) points.push_back(new PooledPoint);
    EXPECT_EQ(pool.NumUsed(), used + 5);
    EXPECT_EQ(points[4]->y, 2);

    PooledPoint* larger = new LargerPoint;  // from the general heap
    EXPECT_EQ(pool.NumUsed(), used + 5);
    // The delete must go to the same heap as the new. Had it gone to the pool, the count of used
    // items would have dropped.
    delete larger;
    EXPECT_EQ(pool.NumUsed(), used + 5);

    for (PooledPoint* point : points) delete point;
    EXPECT_EQ(pool.NumUsed(), used);
    delete[] new PooledPoint[3];  // arrays use the general heap
    EXPECT_EQ(pool.NumUsed(), used);
}

struct alignas(32) WideItem {
    float lanes[8];
};

TEST(PoolAllocatorTest, StorageIsAlignedForTheItemType) {
    // With three items per block, seven allocations reach into a third block. This tests both the
    // start of a block and the spacing inside it, where the pointer in front of each item could
    // upset the alignment.
    arDynamicBlockManager<WideItem, arUtility::arPoolAllocator_DefaultIdentifier, 3> pool;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.Allocate()) % 32, 0u);
}

}  // namespace
