#pragma once
// Text conversions that bring files written in older formats up to the current
// one (version 5). They work on the raw text — plain, case-sensitive search and
// replace, plus one structural rewrite of old road blocks — never on a loaded
// tree, so a file converts even when parts of it would not load.
#include "lib/ve_str.h"

namespace arSurfaceTree {

// A surface tree file. A text without the line "version 5" gets it in place of
// its first line, its old block names renamed (node, texture, rocky, noise,
// marble, geometryBased, imageRenderer, windingProjector, road, and the
// misspelt surfaceTypeTreshold) and its first node turned into the root
// block. Every text then has its old road blocks rewritten. Converting a
// converted text again changes nothing.
veStr ConvertSurfaceTreeText(const veStr& text);

// A road template file: the old image block names renamed.
veStr ConvertRoadTemplateText(const veStr& text);

// Rewrites each old road block — "connectables {" holding arConnectable_Road
// blocks with a template and old control points — as the template line and
// one list of current control points. Parse errors are reported by a lexer
// named "roadConversion"; the block is then replaced by what was converted.
void RewriteOldRoadBlocks(veStr& text);

}  // namespace arSurfaceTree
