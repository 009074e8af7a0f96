#pragma once
// The review page of a map, "<map>_review.html": one self-contained HTML file
// (no network, its pictures the previews beside it) for judging a compile at a
// glance — the whole Broadmap under a grid of block coordinates, each block's
// diffuse colour and lit normals, the surface types with their legend, the
// detail mask, and which blocks are missing or older than the tree.
#include <string>
#include <vector>

// The page's form, for the reference of the file formats (Markdown).
extern const char* const reviewPageFormat;

struct twReviewBlock {
    int bx, by;
    enum State { WRITTEN, STALE, MISSING } state;
    bool hasCrop;  // "<map>_d_<bx>_<by>_crop.png" is there
};

struct twReviewMap {
    std::string name;  // the map's file name without folders, "demo"
    // Blocks are laid out as in the Broadmap preview: (bx, by) at row bx, column by.
    int rows = 0, columns = 0;
    std::vector<twReviewBlock> blocks;  // row by row, every cell of the grid
    bool hasSurfaceTypes = false;       // "<map>_stm_types.png" is there
    // The detail mask preview ("..._lit_detailmask.png") and its opaque
    // picture ("..._lit_detailmask_rgb.png"), relative to the page; empty when none.
    std::string detailMask, detailMaskRGB;
};

// The page's text; every picture it shows is named relative to the page.
std::string ReviewPageHTML(const twReviewMap& map);
