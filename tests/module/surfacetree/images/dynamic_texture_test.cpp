// Dynamic textures: pixels handed over by code, always resident whole, never shared.
#include <cstring>
#include <memory>

#include "support/host_test.h"
#include "surfacetree/images/ar_dynamic_texture.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_manager.h"

using namespace arSurfaceTree;

namespace {

// The caller owns the buffer, and passing the result straight to SetPixels hands that ownership
// on. A different value per call lets a test tell which upload a texel came from.
std::unique_ptr<uint8_t[]> Pixels(size_t size, uint8_t value) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
    memset(pixels.get(), value, size);
    return pixels;
}

class DynamicTextureTest : public twHostTest {
protected:
    DynamicTextureTest() : twHostTest({}, twRenderers) {}

    const arImageTextureStats& Textures() { return arImageManager::Get().GetTextureStats(); }
    static constexpr float all[4] = {0, 0, 1, 1};
};

TEST_F(DynamicTextureTest, EveryImageGetsItsOwnSource) {
    arImage* first = arImage::Create();
    arImage* second = arImage::Create();
    first->SetSourceType("arDynamicTexture_Properties");
    second->SetSourceType("arDynamicTexture_Properties");
    ASSERT_NE(first->GetSource(), nullptr);
    EXPECT_NE(first->GetSource(), second->GetSource());
    first->Release();
    second->Release();
}

TEST_F(DynamicTextureTest, AnyRequestMakesTheWholeImageResidentOnce) {
    arDynamicTexture texture;
    EXPECT_FALSE(texture.PageIn(all, 0, 4));  // no pixels yet
    ASSERT_TRUE(texture.SetPixels(8, 4, 3, Pixels(8 * 4 * 3, 9)));
    // A quarter of the width and height is asked for, yet the paged width below has to be the full
    // 8.
    const float part[4] = {0.5f, 0.5f, 0.75f, 0.75f};
    ASSERT_TRUE(texture.PageIn(part, 0, 4));
    EXPECT_TRUE(texture.IsWholeImage());
    EXPECT_EQ(texture.GetPagedWidth(), 8);
    EXPECT_EQ(texture.GetBytesPerTexel(), 3);
    // 8 x 4 texels of 3 bytes make 96 bytes. The second request, for a 2 x 2 region, must leave
    // the total at 96, which shows that resident pixels are not uploaded again.
    EXPECT_EQ(Textures().bytesUploaded, 8u * 4 * 3);
    ASSERT_TRUE(texture.PageInRegion(1, 1, 2, 2, 0, 4));
    EXPECT_EQ(Textures().bytesUploaded, 8u * 4 * 3);
}

TEST_F(DynamicTextureTest, NewPixelsOfTheSameSizeAreUploaded) {
    arDynamicTexture texture;
    ASSERT_TRUE(texture.SetPixels(4, 4, 4, Pixels(64, 1)));
    ASSERT_TRUE(texture.PageIn(all, 0, 4));
    ASSERT_TRUE(texture.SetPixels(4, 4, 4, Pixels(64, 2)));
    // Equal dimensions must not let the old upload stand: SetPixels drops the resident texels, so
    // there is nothing to read until the next PageIn.
    EXPECT_EQ(texture.GetTexture(), nullptr);
    ASSERT_TRUE(texture.PageIn(all, 0, 4));
    EXPECT_EQ(texture.GetTexture()[0], 2);
    // Two uploads of 4 x 4 x 4 = 64 bytes.
    EXPECT_EQ(Textures().bytesUploaded, 128u);
}

TEST_F(DynamicTextureTest, PixelsItCannotShowAreRefused) {
    arDynamicTexture texture;
    ASSERT_TRUE(texture.SetPixels(2, 2, 1, Pixels(4, 7)));
    // Three refusals follow: two bytes per texel, a width of zero and a null buffer. None may
    // disturb the 2 x 2 image of one component set before, which is why its components and paging
    // are checked at the end.
    EXPECT_FALSE(texture.SetPixels(2, 2, 2, Pixels(8, 7)));
    EXPECT_FALSE(texture.SetPixels(0, 2, 4, Pixels(8, 7)));
    EXPECT_FALSE(texture.SetPixels(2, 2, 4, nullptr));
    EXPECT_TRUE(Warned("arDynamicTexture::SetPixels : can't show 2 x 2 texels of 2 bytes"));
    EXPECT_EQ(texture.GetComponents(), 1);
    EXPECT_TRUE(texture.PageIn(all, 0, 4));
}

}  // namespace
