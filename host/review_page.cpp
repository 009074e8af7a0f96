/*
 * Builds the review page of one map as a single HTML string; it opens no file itself.
 * ReviewPageHTML escapes the texts of the map in a copy and hands that to Page, which joins the
 * head, the grid over the whole Broadmap, the list of blocks and the optional sections. Which
 * links and pictures appear follows from the states and flags that the caller filled in. The
 * functions under Page insert the map's strings as they get them, so they rely on the escaping
 * having come first.
 */
#include "host/review_page.h"

#include <string>

#include "api/output_names.h"

const char* const reviewPageFormat = R"(With `--preview`, `<map>_review.html` beside the blocks: one self-contained
HTML page (no network; its pictures are the previews beside it) with the whole
Broadmap under a grid of block coordinates, each block's diffuse colour and lit
normals with a link to its full-resolution crop, the surface types with their
legend and the detail mask. Blocks that are missing, or older than the tree,
are marked.)";

namespace {

// The rules for cells and blocks hang on the class names that StateName returns, so a state
// renamed there must be renamed here too.
const char* const style = R"(
body { font: 14px sans-serif; background: #1d1f21; color: #ddd; margin: 16px; }
h1, h2 { font-weight: normal; }
a { color: #8ab4f8; }
.map { position: relative; display: inline-block; line-height: 0; }
.map img { display: block; max-width: 90vw; }
.grid { position: absolute; inset: 0; display: grid; }
.cell { border: 1px solid rgba(255, 255, 255, 0.7); line-height: 1.2; position: relative; }
.cell span { position: absolute; left: 4px; top: 4px; background: rgba(0, 0, 0, 0.6); padding: 1px 4px; }
.cell.missing { background: repeating-linear-gradient(45deg, #400 0 8px, #200 8px 16px); }
.cell.stale { background: rgba(255, 200, 0, 0.25); }
.blocks { display: grid; gap: 12px; }
.block { background: #2a2c2e; padding: 8px; }
.block img { width: 192px; height: 192px; display: inline-block; }
.block.missing { color: #f77; }
.block.stale h3 { color: #fc6; }
img.broken { outline: 3px solid red; }
.wide img { max-width: 90vw; }
)";

// Marks pictures that do not load, so that they show, and counts them for a
// checker on the body's data-broken-images.
const char* const brokenImageCheck = R"(
window.addEventListener('load', function () {
  var broken = 0;
  document.querySelectorAll('img').forEach(function (image) {
    if (!image.complete || image.naturalWidth === 0) { image.classList.add('broken'); broken++; }
  });
  document.body.dataset.brokenImages = String(broken);
});
)";

// The block's file of that kind beside the page.
std::string BlockFile(const twReviewMap& map, veOutputName::Kind kind, const twReviewBlock& block) {
    return veOutputName{kind, map.name, block.bx, block.by}.Format();
}

// Row first, then column: the block at row 1, column 2 reads "1, 2".
std::string Coordinates(const twReviewBlock& block) {
    return std::to_string(block.bx) + ", " + std::to_string(block.by);
}

// The word is both the CSS class and the label that people read. The default branch takes MISSING,
// and it also gives a value outside the enum a result.
const char* StateName(twReviewBlock::State state) {
    switch (state) {
    case twReviewBlock::WRITTEN: return "written";
    case twReviewBlock::STALE: return "stale";
    default: return "missing";
    }
}

// Serves the rows as well as the columns: 4 gives "repeat(4, 1fr)", four equal shares, so the
// cells divide the picture at whatever size the browser shows it.
std::string GridColumns(int count) { return "repeat(" + std::to_string(count) + ", 1fr)"; }

// The cells carry no position of their own: the browser fills the grid row by row in the order of
// map.blocks. One block too few or out of order would put the cells after it over the wrong part
// of the picture.
std::string WholeMap(const twReviewMap& map) {
    std::string html = "<h2>Broadmap</h2>\n<div class=\"map\"><img src=\"" +
                       veOutputName{veOutputName::BROADMAP_PREVIEW, map.name}.Format() +
                       "\" alt=\"the whole Broadmap\">\n<div class=\"grid\" style=\"grid-template-columns: " +
                       GridColumns(map.columns) + "; grid-template-rows: " + GridColumns(map.rows) + "\">\n";
    for (const twReviewBlock& block : map.blocks) {
        std::string label = Coordinates(block);
        // A written block shows its coordinates alone; a stale one at row 0, column 3 reads "0, 3
        // stale".
        if (block.state != twReviewBlock::WRITTEN) label += " " + std::string(StateName(block.state));
        html += "<div class=\"cell " + std::string(StateName(block.state)) + "\"><span>" + label + "</span></div>\n";
    }
    return html + "</div></div>\n";
}

// Uses the same number of columns as the grid over the map, so a block stands at the same place in
// both.
std::string Blocks(const twReviewMap& map) {
    std::string html =
        "<h2>Blocks</h2>\n<div class=\"blocks\" style=\"grid-template-columns: " + GridColumns(map.columns) + "\">\n";
    for (const twReviewBlock& block : map.blocks) {
        html += "<div class=\"block " + std::string(StateName(block.state)) + "\"><h3>Block " + Coordinates(block);
        if (block.state != twReviewBlock::WRITTEN) html += " (" + std::string(StateName(block.state)) + ")";
        html += "</h3>\n";
        // A stale block still has pictures to show. For a missing one, img elements would load
        // nothing and brokenImageCheck would count them as broken.
        if (block.state != twReviewBlock::MISSING) {
            html += "<img src=\"" + BlockFile(map, veOutputName::BLOCK_DIFFUSE_PREVIEW, block) +
                    "\" alt=\"diffuse\" title=\"diffuse\">\n";
            html += "<img src=\"" + BlockFile(map, veOutputName::BLOCK_LOCAL_PREVIEW, block) +
                    "\" alt=\"lit normals\" title=\"normals, lit from the upper left\">\n<p>";
            // The crop is tracked apart from the block's state, so its link can be left out while
            // the others stand.
            if (block.hasCrop)
                html +=
                    "<a href=\"" + BlockFile(map, veOutputName::BLOCK_CROP, block) + "\">full-resolution crop</a> · ";
            // The Targa files are only linked, since browsers do not commonly draw that format in
            // an img.
            html += "<a href=\"" + BlockFile(map, veOutputName::BLOCK_DIFFUSE, block) + "\">diffuse</a> · <a href=\"" +
                    BlockFile(map, veOutputName::BLOCK_LOCAL, block) + "\">normals</a> (Targa)</p>\n";
        } else {
            html += "<p>no block file</p>\n";
        }
        html += "</div>\n";
    }
    return html + "</div>\n";
}

// The text with the characters that HTML gives meaning written as references.
std::string Escaped(const std::string& text) {
    std::string escaped;
    // One pass over the input, so the ampersand of a reference just added is not escaped again:
    // "R&D" becomes "R&amp;D". An apostrophe passes unchanged, which is enough because the
    // attributes on this page stand in double quotes.
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Style and script are written into the page itself, which keeps it to one file. The script can
// stand in the head, before any img exists, because it waits for the window's load event.
std::string Page(const twReviewMap& map) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + map.name +
                       " review</title>\n<style>" + style + "</style>\n<script>" + brokenImageCheck +
                       "</script>\n</head>\n<body>\n<h1>Map " + map.name + "</h1>\n";
    html += WholeMap(map) + Blocks(map);
    if (map.hasSurfaceTypes)
        html += "<h2>Surface types</h2>\n<div class=\"wide\"><img src=\"" +
                veOutputName{veOutputName::SURFACE_TYPE_PICTURE, map.name}.Format() +
                "\" alt=\"surface types with their legend\"></div>\n";
    // The picture shown is the opaque one, as transparency would hide the colours wherever alpha
    // is low; the mask with its alpha is only linked.
    if (!map.detailMask.empty())
        html += "<h2>Detail mask</h2>\n<p>Red, green and blue weigh detail textures 0 to 2; <a href=\"" +
                map.detailMask + "\">the mask with its alpha</a> (texture 3).</p>\n<div class=\"wide\"><img src=\"" +
                map.detailMaskRGB + "\" alt=\"detail mask\"></div>\n";
    return html + "</body>\n</html>\n";
}

}  // namespace

// Escapes once for every use on the page, in text and in attributes. The browser turns the
// references in an attribute back into characters, so a link still names the real file. The
// caller's map stays unchanged.
std::string ReviewPageHTML(const twReviewMap& map) {
    twReviewMap escaped = map;
    escaped.name = Escaped(map.name);
    escaped.detailMask = Escaped(map.detailMask);
    escaped.detailMaskRGB = Escaped(map.detailMaskRGB);
    return Page(escaped);
}
