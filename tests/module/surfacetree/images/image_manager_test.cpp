// The image manager: memory and texture caches under their budgets, recycled
// buffers, the load buffer, the largest image size, and its start-up and
// shutdown with the surface tree system.
#include <cstring>
#include <memory>
#include <vector>

#include "gl/ar_gl_table.h"
#include "services/host_services.h"
#include "support/host_test.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_dynamic_texture.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

constexpr size_t KiB = 1024;

// An owner of pixel buffers in the memory cache, nothing more.
class testPixelOwner : public arImageSource {
public:
    AR_CLASS_TYPE(testPixelOwner)

    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    int GetComponents() const override { return 1; }

    // Keeps what AllocImageData returns in texture, so GetTexture gives the buffer until this
    // owner is evicted or released; the tests recognise an eviction by the null there.
    uint8_t* Take(size_t size) { return texture = arImageManager::Get().AllocImageData(this, size); }

protected:
    bool FillTexture() override { return false; }
};
AR_REGISTER_TYPE(testPixelOwner, arImageSource)

class ImageManagerTest : public twHostTest {
protected:
    ImageManagerTest() : twHostTest({}, twRenderers) {}

    arImageManager& Manager() { return arImageManager::Get(); }
    const arImageMemoryStats& Memory() { return Manager().GetMemoryStats(); }
    const arImageTextureStats& Textures() { return Manager().GetTextureStats(); }
};

// The budget is 1 MiB, or 1024 KiB. a and b together hold 800 KiB and fit; 400 more would make
// 1200, so one has to go, and later 800 + 300 = 1100 is again too much.
TEST_F(ImageManagerTest, MemoryCacheEvictsTheLeastRecentlyUsedAndRecyclesItsBuffer) {
    SetVariable("st_imageCacheSize", "1");
    testPixelOwner a, b, c, d;
    uint8_t* bufferOfA = a.Take(400 * KiB);
    uint8_t* bufferOfB = b.Take(400 * KiB);
    // Without this, a would be the older of the two and would be evicted in place of b.
    Manager().Touch(&a);
    // Over budget: b, the least recently used, goes, and its buffer serves c.
    EXPECT_EQ(c.Take(400 * KiB), bufferOfB);
    EXPECT_EQ(a.GetTexture(), bufferOfA);
    EXPECT_EQ(b.GetTexture(), nullptr);
    EXPECT_EQ(Memory().bytesInUse, 800 * KiB);
    EXPECT_EQ(Memory().bytesReleased, 400 * KiB);
    EXPECT_EQ(Memory().bytesRecycled, 400 * KiB);
    EXPECT_EQ(Memory().peakBytesInUse, 800 * KiB);

    // Over budget again: now a is the least recently used.
    EXPECT_EQ(d.Take(300 * KiB), bufferOfA);
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_NE(c.GetTexture(), nullptr);
    // 800 - 400 + 300: d counts with the 300 KiB it asked for, though a's buffer was allocated
    // with 400.
    EXPECT_EQ(Memory().bytesInUse, 700 * KiB);
    EXPECT_EQ(Memory().bytesRecycled, 700 * KiB);
    EXPECT_EQ(Manager().NumRecycledBuffers(), 0);
}

// A request takes the smallest waiting buffer that is large enough, whatever the order of release;
// the sizes are therefore not sorted.
TEST_F(ImageManagerTest, RecycledBuffersAreTakenBestFit) {
    testPixelOwner owners[3], next;
    uint8_t* buffers[3];
    const size_t sizes[3] = {500 * KiB, 350 * KiB, 400 * KiB};
    for (int i = 0; i < 3; ++i) buffers[i] = owners[i].Take(sizes[i]);
    for (testPixelOwner& owner : owners) owner.ReleaseTexture();
    EXPECT_EQ(Memory().bytesInUse, 0u);

    EXPECT_EQ(next.Take(360 * KiB), buffers[2]);  // 400 fits best
    next.ReleaseTexture();                        // given back as 360
    EXPECT_EQ(next.Take(300 * KiB), buffers[1]);  // 350 now fits best
    next.ReleaseTexture();
    uint8_t* fresh = next.Take(600 * KiB);  // none is large enough
    for (uint8_t* buffer : buffers) EXPECT_NE(fresh, buffer);
    // 360 + 300: the request for 600 was served with new memory and adds nothing.
    EXPECT_EQ(Memory().bytesRecycled, 660 * KiB);
}

// With no budget, a request evicts what the cache holds but is itself served, so the newest entry
// is the one that remains.
TEST_F(ImageManagerTest, ZeroBudgetEmptiesTheMemoryCacheBeforeEveryAllocation) {
    SetVariable("st_imageCacheSize", "0");
    testPixelOwner a, b;
    a.Take(KiB);
    b.Take(4 * KiB);  // larger than the whole budget, still served
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_NE(b.GetTexture(), nullptr);
    EXPECT_EQ(Manager().NumMemoryEntries(), 1);
}

// Requests up to and including loadBufferSize share one static buffer, so a second caller gets the
// same address and overwrites what the first put there. A larger request gets another buffer,
// which has to be given back through FreeLoadBuffer.
TEST_F(ImageManagerTest, LoadBufferIsStaticUpTo16MiB) {
    uint8_t* small = Manager().GetLoadBuffer(100);
    EXPECT_EQ(Manager().GetLoadBuffer(arImageManager::loadBufferSize), small);
    uint8_t* large = Manager().GetLoadBuffer(arImageManager::loadBufferSize + 1);
    EXPECT_NE(large, small);
    memset(large, 1, arImageManager::loadBufferSize + 1);
    Manager().FreeLoadBuffer(large);
    Manager().FreeLoadBuffer(small);  // the static buffer stays
    EXPECT_EQ(Manager().GetLoadBuffer(1), small);
}

// A dynamic texture of width × height RGBA texels, all of one value.
std::unique_ptr<arDynamicTexture> Texture(int width, int height, uint8_t value = 0) {
    auto texture = std::make_unique<arDynamicTexture>();
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(width) * height * 4]);
    memset(pixels.get(), value, size_t(width) * height * 4);
    texture->SetPixels(width, height, 4, std::move(pixels));
    return texture;
}

// The budget is 2 MiB and each texture takes 512 × 256 × 4 bytes, 512 KiB. Three make 1536 KiB and
// stay; a fourth would make exactly 2048, which already counts as too much.
TEST_F(ImageManagerTest, TextureCacheEvictsTheLeastRecentlyBoundAndRebindsWithoutUpload) {
    SetVariable("st_imageCacheVidMemSize", "2");
    const float all[4] = {0, 0, 1, 1};
    std::vector<std::unique_ptr<arDynamicTexture>> textures;
    for (int i = 0; i < 4; ++i) textures.push_back(Texture(512, 256));  // 512 KiB each
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(textures[i]->PageIn(all, 0, 4));
    ASSERT_TRUE(textures[0]->PageIn(all, 0, 4));  // only binds: 0 is now the most recent
    EXPECT_EQ(Textures().bytesUploaded, 3 * 512 * KiB);

    ASSERT_TRUE(textures[3]->PageIn(all, 0, 4));  // 2 MiB would be reached: 1 goes
    EXPECT_EQ(Manager().NumTextureEntries(), 3);
    EXPECT_EQ(Textures().bytesEvicted, 512 * KiB);
    EXPECT_EQ(Textures().bytesInUse, 3 * 512 * KiB);

    uint64_t uploaded = Textures().bytesUploaded;
    ASSERT_TRUE(textures[0]->PageIn(all, 0, 4));
    EXPECT_EQ(Textures().bytesUploaded, uploaded);
    // 1 was evicted, so its 512 KiB are uploaded again, and 2, now the texture bound longest ago,
    // has to make room.
    ASSERT_TRUE(textures[1]->PageIn(all, 0, 4));
    EXPECT_EQ(Textures().bytesUploaded, uploaded + 512 * KiB);
    // Room is made before a new texture is counted, so the peak stays at three.
    EXPECT_EQ(Textures().peakBytesInUse, 3 * 512 * KiB);
}

// The last two arguments of PageIn are part of what identifies a cache entry: (0, 4) and (0, 5)
// make two entries, and the second (0, 4) finds the first again.
TEST_F(ImageManagerTest, EachOptionPairHasItsOwnTexture) {
    auto texture = Texture(4, 4);
    const float all[4] = {0, 0, 1, 1};
    ASSERT_TRUE(texture->PageIn(all, 0, 4));
    ASSERT_TRUE(texture->PageIn(all, 0, 5));
    ASSERT_TRUE(texture->PageIn(all, 0, 4));
    EXPECT_EQ(Manager().NumTextureEntries(), 2);
    Manager().ReleaseSource(texture.get());
    EXPECT_EQ(Manager().NumTextureEntries(), 0);
    EXPECT_EQ(Textures().bytesInUse, 0u);
}

// The texture bound to unit 0, read back in format.
std::vector<uint8_t> BoundTexels(int width, int height, GLenum format, int bytesPerTexel) {
    std::vector<uint8_t> texels(size_t(width) * height * bytesPerTexel);
    // GL pads rows to 4 bytes by default. A row of 5 RGB texels has 15 bytes and would be stored
    // as 16, which would shift the later rows and write past the end of texels.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Rows of 5 texels have 5, 15 and 20 bytes. The first two are no multiple of 4, GL's default row
// alignment, so an upload with that default would read the rows after the first from the wrong
// place.
TEST_F(ImageManagerTest, RowsOfOddLengthUploadIntact) {
    struct Case {
        int bytesPerTexel;
        GLenum format;
    } cases[] = {{1, GL_LUMINANCE}, {3, GL_RGB}, {4, GL_RGBA}};
    for (const Case& c : cases) {
        const int width = 5, height = 3;
        size_t size = size_t(width) * height * c.bytesPerTexel;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
        // 17 is odd, so the values repeat only after 256 bytes; the largest image has 60, and a
        // shifted row therefore shows.
        for (size_t i = 0; i < size; ++i) pixels[i] = uint8_t(i * 17 + 3);
        std::vector<uint8_t> expected(pixels.get(), pixels.get() + size);
        arDynamicTexture texture;
        ASSERT_TRUE(texture.SetPixels(width, height, c.bytesPerTexel, std::move(pixels)));
        const float all[4] = {0, 0, 1, 1};
        ASSERT_TRUE(texture.PageIn(all, 1, 4));
        EXPECT_EQ(BoundTexels(width, height, c.format, c.bytesPerTexel), expected) << c.bytesPerTexel;
    }
}

// The smaller of the two sizes is the candidate, and the warning quotes it: for 16384 and 3000 it
// is 3000, which is neither 2048 nor 4096, so the result is 2048 with a warning.
TEST_F(ImageManagerTest, LargestImageSizeIsTheSmallerOfGLAndSetting) {
    struct Case {
        int maxTextureSize, setting, expected;
        bool warned;
    } cases[] = {
        {8192, 4096, 4096, false}, {16384, 2048, 2048, false}, {4096, 8192, 4096, false},
        {16384, 3000, 2048, true}, {1024, 2048, 2048, true},
    };
    for (const Case& c : cases) {
        console.Clear();
        EXPECT_EQ(arImageManager::LargestImageSize(c.maxTextureSize, c.setting), c.expected);
        int size = c.maxTextureSize > c.setting ? c.setting : c.maxTextureSize;
        std::string warning = "Invalid value '" + std::to_string(size) +
                              "' for st_maxImageSize. Only 2048 or 4096 supported. Defaulting to 2048.";
        EXPECT_EQ(Warned(warning), c.warned) << c.setting;
    }
}

// Constructing a compile context takes no scratch framebuffer; the first LargeScratchFramebuffer
// call does, and a later call returns the same one. Its size matches
// imageOptions.largestImageSize, which is set as the system starts, hence the restart after the
// variable changes.
TEST_F(ImageManagerTest, TheScratchFramebufferIsAcquiredOnFirstUseAndHeldWhileTheCompileLasts) {
    arRootNode tree;
    {
        arCompileContext compile(tree, arCompileSettings());
        EXPECT_FALSE(compile.HoldsLargeScratchFramebuffer());
        veFramebuffer* scratch = compile.LargeScratchFramebuffer();
        ASSERT_NE(scratch, nullptr);
        EXPECT_TRUE(compile.HoldsLargeScratchFramebuffer());
        EXPECT_EQ(compile.LargeScratchFramebuffer(), scratch);
        EXPECT_EQ(scratch->GetWidth(), 2048);
        EXPECT_EQ(scratch->GetNumColorAttachments(), 3);
        EXPECT_EQ(imageOptions.largestImageSize, 2048);
    }

    SetVariable("st_maxImageSize", "4096");
    RestartSystem();
    EXPECT_EQ(imageOptions.largestImageSize, 4096);
    {
        arCompileContext compile(tree, arCompileSettings());
        ASSERT_NE(compile.LargeScratchFramebuffer(), nullptr);
        EXPECT_EQ(compile.LargeScratchFramebuffer()->GetHeight(), 4096);
    }

    arSurfaceTreeSystem::Shutdown();
    EXPECT_EQ(imageOptions.largestImageSize, -1);
    // Starting with false leaves the size at -1, the value found after Shutdown, so code that
    // reads it has to expect -1.
    arSurfaceTreeSystem::Startup(false);
    EXPECT_EQ(imageOptions.largestImageSize, -1);
}

}  // namespace
