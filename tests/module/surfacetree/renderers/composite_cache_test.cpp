// arCompositeCache on real GL: an entry is found while its pixel versions
// hold, a stale entry is redrawn in its own framebuffer, and beyond the budget
// the least recently used entries give way, whatever their sizes.
#include <gtest/gtest.h>

#include "api/host_render.h"
#include "support/host_test.h"
#include "surfacetree/renderers/ar_composite_cache.h"

namespace {

using arSurfaceTree::arCompositeCache;

class CompositeCacheTest : public twHostTest {
protected:
    CompositeCacheTest() : twHostTest({}, twGL) {}

    static constexpr int side = 64;
    static constexpr int64_t entryBytes = int64_t(side) * side * 4;

    arCompositeCache::arKey Key(int part, uint64_t imageVersion, int size = side) {
        return {1, part, 1, 0, size, {7, imageVersion}};
    }
};

TEST_F(CompositeCacheTest, KeepsEachCompositeUntilItsPixelsChangeOrTheBudgetPushesItOut) {
    arCompositeCache cache(side, 2 * entryBytes);
    veFramebuffer* first = cache.Make(Key(0, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), side);
    EXPECT_EQ(cache.Find(Key(0, 1)), first->GetColorTexture(0));

    // The image was paged in again: the kept composite no longer holds, and
    // drawing it anew reuses its framebuffer.
    EXPECT_EQ(cache.Find(Key(0, 2)), nullptr);
    EXPECT_EQ(cache.Make(Key(0, 2)), first);
    EXPECT_EQ(cache.Find(Key(0, 1)), nullptr);

    veFramebuffer* second = cache.Make(Key(1, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The first is used after the second: the second gives way to a third,
    // which is drawn in its framebuffer.
    EXPECT_NE(cache.Find(Key(0, 2)), nullptr);
    EXPECT_EQ(cache.Make(Key(2, 1)), second);
    EXPECT_EQ(cache.Find(Key(1, 1)), nullptr);
    EXPECT_NE(cache.Find(Key(0, 2)), nullptr);
    EXPECT_NE(cache.Find(Key(2, 1)), nullptr);
}

TEST_F(CompositeCacheTest, HoldsOneCompositeEvenWhenTheBudgetIsSmaller) {
    arCompositeCache cache(side, entryBytes / 2);
    veFramebuffer* only = cache.Make(Key(0, 1));
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(cache.Make(Key(1, 1)), only);
    EXPECT_EQ(cache.Find(Key(0, 1)), nullptr);
    EXPECT_NE(cache.Find(Key(1, 1)), nullptr);
}

TEST_F(CompositeCacheTest, CountsEachEntryBySize) {
    // Room for one side² entry: four of a quarter of its area fit beside
    // nothing else, and a side² one then pushes them all out.
    arCompositeCache cache(side, entryBytes);
    for (int part = 0; part < 4; ++part) {
        veFramebuffer* small = cache.Make(Key(part, 1, side / 2));
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->GetWidth(), side / 2);
    }
    for (int part = 0; part < 4; ++part) EXPECT_NE(cache.Find(Key(part, 1, side / 2)), nullptr);
    // The same composite at another size is another entry.
    EXPECT_EQ(cache.Find(Key(0, 1)), nullptr);
    ASSERT_NE(cache.Make(Key(4, 1)), nullptr);
    for (int part = 0; part < 4; ++part) EXPECT_EQ(cache.Find(Key(part, 1, side / 2)), nullptr);
    EXPECT_NE(cache.Find(Key(4, 1)), nullptr);
}

}  // namespace
