#include "surfacetree/decls/decl_images.h"

#include <memory>

#include "surfacetree/images/ar_image.h"

namespace arSurfaceTree {

namespace {

struct arImageRelease {
    void operator()(arImage* image) const { image->Release(); }
};

}  // namespace

arImage* LoadImageBlock(veLexer& lexer) {
    // Held so that a lexer error raised inside the block cannot leak the image.
    std::unique_ptr<arImage, arImageRelease> image(arImage::Create());
    if (!image->Load(lexer)) return nullptr;
    return image.release();
}

}  // namespace arSurfaceTree
