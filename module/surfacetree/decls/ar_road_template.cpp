/*
 * Defines the road template declaration type, the reference text of its format, and the parser
 * that turns a template's text into a list of stages. The parser handles only the braces between
 * stages; each stage reads its own keywords through its closing brace. The list owns the stages as
 * raw pointers, and FreeData deletes them.
 */
#include "surfacetree/decls/ar_road_template.h"

#include <memory>

#include "surfacetree/decls/decl_lexer.h"

namespace arSurfaceTree {

arDeclInfo declRoadTemplateInfo(DECL_TYPE_MAKES_DEFAULTS, "roadTemplate");
veDeclTypeTemplate<arRoadTemplate, declRoadTemplateInfo> declRoadTemplateType;

// A raw string, so quotes and line breaks stand as written. The keyword table mirrors
// arRoadTemplateStage::ParseKeyword: a keyword added or renamed there needs its row here.
const char* const roadTemplateDeclFormat =
    R"(Files `tilewright/roadtemplates/*.rtl`, type word `roadTemplate`. A template
says how a road (`arRoad`) is painted: as stages drawn one after the other
along the road's strip. Many roads may share one template; `_default` has no
stages and paints nothing.

```
[roadTemplate] NAME {
    {
        diffuse image CLASS { ... }
        local image CLASS { ... }
        distribution image CLASS { ... }
        uvType following
        offset ( -1 1 )
        texScale ( 1 1 )
        texRotation 0
        inverseAlpha
        blend NAME
        surfaceType NAME
        surfaceTypeThreshold 0.5
        detailTexture NAME
    }
    { ...the next stage... }
}
```

| keyword | value | meaning |
|---|---|---|
| `diffuse`, `local`, `distribution` | an image block (an image source class and its block, as in a tree) | the stage's colour, normals and mask |
| `uvType` | `following` or `tiling` | `following` (the default) lays the images along the road, across it from its left edge to its right; `tiling` tiles them over the terrain |
| `offset` | `( a b )` | the range across the road the stage covers, in road half-widths (−1 left edge, 1 right edge); default `( 0 0 )` |
| `texScale` | `( x y )` | repetitions of the images; default `( 1 1 )` |
| `texRotation` | degrees | rotation of the images; default 0 |
| `inverseAlpha` | the keyword alone | inverts the distribution |
| `blend` | a name on the keyword's line | the blend declaration; `blend` when none is named |
| `surfaceType`, `surfaceTypeThreshold` | a name; a number (0.5) | the surface type the stage writes where its distribution passes the threshold |
| `detailTexture` | a name on the keyword's line | the detail texture of the stage's channel of the detail mask |

A keyword a stage does not know fails the template, which then behaves as
`_default`. A template a road names that no file defines warns with the
tree's file and line.)";

arRoadTemplate::~arRoadTemplate() { FreeData(); }

// Parse only appends, so this must run before an object is parsed again, or the old stages stay in
// front of the new ones.
void arRoadTemplate::FreeData() { stages.DeleteContents(); }

bool arRoadTemplate::Parse(const char* text, int length) {
    veLexer lexer(declLexerFlags);
    // This consumes the template's own "{". The next token is therefore a stage's "{" or the
    // template's "}"; for the default definition it is "}" at once, which gives no stages and
    // succeeds.
    if (!LoadDeclText(lexer, *this, text, length)) return false;
    veToken token;
    if (!lexer.ExpectAnyToken(token)) return false;
    while (token != "}") {
        if (token != "{") {
            lexer.Error("arRoadTemplate::Parse : Unknown keyword '%s'", token.c_str());
            return false;
        }
        // Held by a unique_ptr until it has parsed completely, so a stage that fails is freed and
        // never reaches the list.
        auto stage = std::make_unique<arRoadTemplateStage>();
        if (!stage->Parse(lexer)) return false;
        stages.Append(stage.release());
        if (!lexer.ExpectAnyToken(token)) return false;
    }
    return true;
}

}  // namespace arSurfaceTree
