/*
 * Reads and writes the text block of one stamp. Load begins at the brace because its caller has
 * already consumed the class name to create the object, whereas Save writes that name itself.
 * Keywords may come in any order; a repeated one overwrites the earlier value and an absent one
 * leaves its field as it was.
 */
#include "surfacetree/decls/ar_imprint.h"

#include "api/ve_file.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

// Registration lets arImprintFile create the class from the name in the file.
AR_REGISTER_CLASS(arImprint, arSerializable)

namespace {

// Decimals of the origin and colour components in the file.
constexpr int componentDecimals = 6;

void WriteLine(veFile& file, const char* text) { arTextUtilities::Write(&file, text, true); }

}  // namespace

bool arImprint::Load(veLexer& lexer) {
    if (!lexer.ExpectTokenString("{")) return false;
    veToken token;
    // An unknown keyword is skipped token by token, its value included, so a closing brace inside
    // such a value would end the block.
    while (lexer.ReadToken(token)) {
        if (token == "}") return true;
        if (token.Icmp("origin") == 0) {
            if (!lexer.Parse1DMatrix(2, &origin.x)) lexer.Error("Error parsing origin");
        } else if (token.Icmp("color") == 0) {
            if (!lexer.Parse1DMatrix(4, &color.x)) lexer.Error("Error parsing color");
        } else if (token.Icmp("angle") == 0) {
            angle = lexer.ParseFloat();
        } else if (token.Icmp("scale") == 0) {
            scale = lexer.ParseFloat();
        } else if (token.Icmp("material") == 0) {
            LoadMaterial(lexer);
        } else if (token.Icmp("flags") == 0) {
            flags = lexer.ParseInt();
        }
        if (lexer.HadError()) return false;
    }
    // ReadToken also returns false after a lexer error, which has then been reported already.
    if (!lexer.HadError()) lexer.Error("Unexpected end of file");
    return false;
}

void arImprint::LoadMaterial(veLexer& lexer) {
    veToken name;
    // Refusing punctuation keeps a material keyword without a name from swallowing the closing
    // brace.
    if (!lexer.ReadToken(name) || name.type == TT_PUNCTUATION) {
        lexer.Error("Error parsing material");
        return;
    }
    arUtility::arReadingPlace place(lexer);
    material =
        static_cast<arDeclStampMaterial*>(FindNamedDecl(declStampMaterialType.GetTypeIndex(), "stamp material", name));
}

bool arImprint::Save(veFile& file) const {
    // GetType gives the object's own class, so a derived stamp is written under the name that
    // recreates it.
    WriteLine(file, GetType().GetName());
    arTextUtilities::Write(&file, " {\n", false);
    arTextUtilities::Indent(&file);
    WriteLine(file,
              veStr::Formatted("origin\t\t( %s )\n", FixedComponentsText(&origin.x, 2, componentDecimals).c_str()));
    WriteLine(file, veStr::Formatted("color\t\t( %s )\n", FixedComponentsText(&color.x, 4, componentDecimals).c_str()));
    WriteLine(file, FloatStringFormat("angle\t\t%f\n", double(angle)));
    WriteLine(file, FloatStringFormat("scale\t\t%f\n", double(scale)));
    WriteLine(file, veStr::Formatted("material\t\"%s\"\n", material != nullptr ? material->GetName() : ""));
    WriteLine(file, veStr::Formatted("flags\t\t%d\n", flags));
    arTextUtilities::Unindent(&file);
    WriteLine(file, "}\n");
    return true;
}

}  // namespace arSurfaceTree
