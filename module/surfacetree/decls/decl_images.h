#pragma once
// Image blocks inside declarations (road template stages, stamp materials).
class veLexer;

namespace arSurfaceTree {

class arImage;

// Reads "image <properties class> { ... }" into a new image and returns it with
// the one reference the caller now holds; null, with nothing kept, when the
// block fails (a lexer error or the image's own warning says why).
arImage* LoadImageBlock(veLexer& lexer);

}  // namespace arSurfaceTree
