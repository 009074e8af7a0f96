/*
 * Parses one stage of a road template. Parse walks the block token by token and hands each keyword
 * to ParseKeyword, which stores simple values itself and passes images, ranges and choices to a
 * helper. The first failure ends the stage, and the caller discards it.
 */
#include "surfacetree/decls/ar_road_template_stage.h"

#include <utility>

#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "surfacetree/decls/decl_images.h"
#include "surfacetree/decls/decl_lexer.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

bool arRoadTemplateStage::Parse(veLexer& lexer) {
    veToken token;
    if (!lexer.ExpectAnyToken(token)) return false;
    while (token != "}") {
        if (!ParseKeyword(lexer, token) || !lexer.ExpectAnyToken(token)) return false;
    }
    // Filled in after the loop, since only then is it known that no blend was set. Find makes a
    // missing "blend" from its default without the warning FindNamedDecl would give.
    if (!blend) blend = declBlendType.Find("blend");
    return true;
}

bool arRoadTemplateStage::ParseKeyword(veLexer& lexer, const veToken& keyword) {
    if (keyword.Icmp("diffuse") == 0) return ParseImage(lexer, IMAGE_DIFFUSE);
    if (keyword.Icmp("local") == 0) return ParseImage(lexer, IMAGE_LOCAL);
    if (keyword.Icmp("distribution") == 0) return ParseImage(lexer, IMAGE_DISTRIBUTION);
    if (keyword.Icmp("offset") == 0) return ParseOffset(lexer);
    if (keyword.Icmp("uvType") == 0) return ParseUvType(lexer);
    if (keyword.Icmp("texScale") == 0) return ParseTexScale(lexer);
    if (keyword.Icmp("inverseAlpha") == 0) {
        inverseAlpha = 1;
    } else if (keyword.Icmp("blend") == 0) {
        // Must be alive during the lookup below, as the warning about a missing blend takes its
        // file and line from the current reading place.
        arUtility::arReadingPlace place(lexer);
        blend = static_cast<arDeclBlend*>(FindNamedDecl(declBlendType.GetTypeIndex(), "blend", ReadNameOnLine(lexer)));
    } else if (keyword.Icmp("surfaceType") == 0) {
        surfaceType = ReadNameOnLine(lexer);
    } else if (keyword.Icmp("surfaceTypeThreshold") == 0) {
        surfaceTypeThreshold = lexer.ParseFloat();
    } else if (keyword.Icmp("texRotation") == 0) {
        texRotation = lexer.ParseFloat();
    } else if (keyword.Icmp("detailTexture") == 0) {
        detailTexture = ReadNameOnLine(lexer);
    } else {
        lexer.Error("arRoadTemplateStage::Parse : Unknown keyword '%s'", keyword.c_str());
        return false;
    }
    // ParseFloat hands back only a number, so a bad value shows up in the lexer's error state
    // alone. A missing name raises no error in ReadNameOnLine.
    return !lexer.HadError();
}

bool arRoadTemplateStage::ParseImage(veLexer& lexer, int slot) {
    arImage* image = LoadImageBlock(lexer);
    if (!image) return false;
    // Set comes before Release: the reference from LoadImageBlock is this method's own and must
    // last until the slot has taken the image.
    images[slot].Set(image);
    image->Release();  // the slot holds it now
    return true;
}

bool arRoadTemplateStage::ParseOffset(veLexer& lexer) {
    float range[2];
    if (!lexer.Parse1DMatrix(2, range)) {
        lexer.Error("arRoadTemplateStage::Parse : Bad parameter for 'offset' keyword");
        return false;
    }
    // Keeps the first value no greater than the second: "( 1 -1 )" is stored as (-1, 1).
    if (range[0] > range[1]) std::swap(range[0], range[1]);
    offset = veVec2(range[0], range[1]);
    return true;
}

bool arRoadTemplateStage::ParseUvType(veLexer& lexer) {
    // The value must stand on the keyword's line; otherwise the name is empty, matches neither
    // choice and fails the stage.
    veStr name = ReadNameOnLine(lexer);
    if (name.Icmp("following") == 0) {
        uvType = UV_FOLLOWING;
    } else if (name.Icmp("tiling") == 0) {
        uvType = UV_TILING;
    } else {
        lexer.Error("arRoadTemplateStage::Parse : Unknown uvType '%s'", name.c_str());
        return false;
    }
    return true;
}

bool arRoadTemplateStage::ParseTexScale(veLexer& lexer) {
    float scale[2] = {texScale.x, texScale.y};
    if (!lexer.Parse1DMatrix(2, scale)) {
        lexer.Error("arRoadTemplateStage::Parse : Bad parameter for 'texScale' keyword");
        return false;
    }
    texScale = veVec2(scale[0], scale[1]);
    return true;
}

}  // namespace arSurfaceTree
