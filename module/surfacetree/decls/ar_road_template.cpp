#include "surfacetree/decls/ar_road_template.h"

#include <memory>

#include "surfacetree/decls/decl_lexer.h"

namespace arSurfaceTree {

arDeclInfo declRoadTemplateInfo(DECL_TYPE_MAKES_DEFAULTS, "roadTemplate");
veDeclTypeTemplate<arRoadTemplate, declRoadTemplateInfo> declRoadTemplateType;

arRoadTemplate::~arRoadTemplate() { FreeData(); }

void arRoadTemplate::FreeData() { stages.DeleteContents(); }

bool arRoadTemplate::Parse(const char* text, int length) {
    veLexer lexer(declLexerFlags);
    if (!LoadDeclText(lexer, *this, text, length)) return false;
    veToken token;
    if (!lexer.ExpectAnyToken(token)) return false;
    while (token != "}") {
        if (token != "{") {
            lexer.Error("arRoadTemplate::Parse : Unknown keyword '%s'", token.c_str());
            return false;
        }
        auto stage = std::make_unique<arRoadTemplateStage>();
        if (!stage->Parse(lexer)) return false;
        stages.Append(stage.release());
        if (!lexer.ExpectAnyToken(token)) return false;
    }
    return true;
}

}  // namespace arSurfaceTree
