/*
 * Builds the Markdown reference of the file formats as one string, from three kinds of source: the
 * property tables of the registered classes, the blend files on disk, and format texts held as
 * constants by other headers. The class part looks types up by name and prints one keyword table
 * for each class that has keywords; the blend part scans each file line by line and sorts its
 * blends by who chooses them. Classes and files are sorted first, so that the same input gives the
 * same text. A keyword without a description or a blend without a comment throws, which stops the
 * whole reference.
 */
#include "tools/formats/formats_reference.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "compiler/ar_block_writer.h"
#include "compiler/ar_detail_texture.h"
#include "compiler/ar_surface_type_file.h"
#include "host/decls/material_decl.h"
#include "host/decls/render_program_decl.h"
#include "host/decls/table_decl.h"
#include "host/manifest.h"
#include "host/preview_writer.h"
#include "host/review_page.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_imprint_file.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "utility/ar_class.h"
#include "utility/ar_property_rows_description.h"

namespace {

using arUtility::arTypeInfo;

// The text ends with a line break and each section starts with another, which leaves the blank
// line Markdown wants before a heading.
const char* const introduction = R"(# File formats

This reference is generated from the code by `build/formats_reference base docs/formats.md`
(the test `FormatsReferenceIsCurrent` fails when it is stale): the keywords of
every class come from the class's own property table, the blends from
`base/tilewright/blends/`, and the rest from the text kept beside the code that
reads or writes each file. A default is shown as a tree file writes it; "not
written" means the line is left out (a flag that is not set).

Every text format is read by the same lexer: `//` and `/* */` comments,
`"quoted"` or bare tokens, numbers, and braces. Keywords of the tree's blocks
are compared without regard to case; an unknown one is warned about with the
file and line (`twhost ... tilewright -check` lists every such problem).
)";

// A bare '|' would end the cell and a line break would end the table row, so "a|b" becomes "a\|b"
// and a break becomes a space.
std::string CellText(const std::string& text) {
    std::string cell;
    for (char c : text) {
        if (c == '|') cell += '\\';
        cell += c == '\n' ? ' ' : c;
    }
    return cell;
}

std::string CodeCell(const std::string& text) { return text.empty() ? "not written" : "`" + CellText(text) + "`"; }

// The tables a class's keywords come from, from the base's down, those the
// base itself reaches left out.
std::vector<const arProperties::arPropertyRowsDescription*> TablesBelow(const arTypeInfo& type, const arTypeInfo& base) {
    std::vector<const arProperties::arPropertyRowsDescription*> tables;
    const arProperties::arPropertyRowsDescription* baseTable = base.GetPropertyRows();
    // The walk goes upwards and inserts at the front: for a type C under B under base it visits C,
    // then B, and returns B's table before C's. It ends at null if base is not an ancestor.
    for (const arTypeInfo* at = &type; at != nullptr && at != &base; at = at->GetSuper()) {
        const arProperties::arPropertyRowsDescription* table = at->GetPropertyRows();
        // Tables are compared by address, so one that several classes of the chain report is
        // listed once, and one shared with the base not at all.
        if (table != nullptr && table != baseTable && std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.insert(tables.begin(), table);
    }
    return tables;
}

void WriteKeywordTable(std::ostream& out, const char* className,
                       const std::vector<const arProperties::arPropertyRowsDescription*>& tables) {
    bool header = false;
    for (const auto* table : tables)
        for (int i = 0; i < table->NumRows(); ++i) {
            arProperties::arRowDescription row = table->DescribeRow(i);
            if (row.keyword == nullptr) continue;  // a line the class's own text describes
            // Failing here keeps a keyword from reaching the reference with an empty meaning; the
            // message names the class and the row to fix.
            if (row.description == nullptr)
                throw std::runtime_error(std::string(className) + ": the row '" + row.name +
                                         "' has no description to say what it means");
            // Written with the first row that has a keyword, so a class without keywords gets no
            // empty table, and the rows of all its tables run on under one header.
            if (!header) out << "\n| keyword | value | default | meaning |\n|---|---|---|---|\n";
            header = true;
            out << "| `" << row.keyword << "` | " << CellText(row.form.c_str()) << " | "
                << (row.defaultIsMade ? "chosen anew each time" : CodeCell(row.defaultLine.c_str())) << " | " << CellText(row.description) << " |\n";
        }
}

// With a null base only the table the type itself reports is written; with a base, the tables of
// the classes between the two are gathered as well, and the base's keywords are left to its own
// section.
void WriteClass(std::ostream& out, const arTypeInfo& type, const arTypeInfo* base) {
    out << "\n### " << type.GetName() << "\n";
    if (type.GetFileLines() != nullptr) out << "\n" << type.GetFileLines() << "\n";
    std::vector<const arProperties::arPropertyRowsDescription*> tables;
    if (base == nullptr) {
        if (type.GetPropertyRows() != nullptr) tables.push_back(type.GetPropertyRows());
    } else {
        tables = TablesBelow(type, *base);
    }
    WriteKeywordTable(out, type.GetName(), tables);
}

// The name must be that of a registered type, since the result is dereferenced at once.
const arTypeInfo& Type(const char* name) { return *arTypeInfo::FindType(name, false); }

// The creatable classes below base (not base itself), by name.
std::vector<const arTypeInfo*> ClassesBelow(const arTypeInfo& base) {
    std::vector<const arTypeInfo*> classes;
    for (int i = 0; i < arTypeInfo::NumTypes(); ++i) {
        const arTypeInfo& type = arTypeInfo::GetType(i);
        // A class left out because it cannot be created still has its keywords shown: TablesBelow
        // passes through it for each class derived from it.
        if (&type != &base && type.IsType(base) && arUtility::arClass::IsCreatable(type.GetName()))
            classes.push_back(&type);
    }
    // Sorting frees the output from the order in which types are registered. One side is made a
    // std::string so that the names are compared as text and not as pointers.
    std::sort(classes.begin(), classes.end(),
              [](const arTypeInfo* a, const arTypeInfo* b) { return std::string(a->GetName()) < b->GetName(); });
    return classes;
}

void WriteTree(std::ostream& out) {
    out << "\n## Surface tree (`maps/*.sft`)\n";
    WriteClass(out, Type("arRootNode"), nullptr);
    WriteClass(out, Type("arNode"), nullptr);

    out << "\n## Renderer classes\n\nThe visual block comes first in every renderer; each class then adds its own "
           "block.\n";
    // The visual block is written once by itself and then passed as the base, so its keywords are
    // not repeated under every renderer. The image sources below follow the same pattern.
    const arTypeInfo& visual = Type("arNode_Visual");
    WriteClass(out, visual, nullptr);
    for (const arTypeInfo* renderer : ClassesBelow(visual)) WriteClass(out, *renderer, &visual);
    WriteClass(out, Type("arControlPoint"), nullptr);

    out << "\n## Image sources\n\nThe image source classes an image block names; each takes the keywords of "
           "`arImageProperties` and its own.\n";
    const arTypeInfo& properties = Type("arImageProperties");
    WriteClass(out, properties, nullptr);
    for (const arTypeInfo* source : ClassesBelow(properties)) WriteClass(out, *source, &properties);
}

// A blend declaration of a file in the data folder: its name, the comment
// lines above it and what its body does.
struct BlendEntry {
    // An empty operation also marks an entry whose body ReadBlendFile has not yet summed up.
    std::string name, comment, operation;
};

std::string Trimmed(const std::string& text) {
    // Carriage returns count as blanks, so a file with Windows line ends reads the same as one
    // without.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// What a blend body does, in short: its modifiers and its GL blend factors or its program.
std::string Operation(const std::string& body) {
    static const std::regex factors(R"(blend\s*\{\s*(GL_\w+)\s*,\s*(GL_\w+)\s*\})");
    static const std::regex program(R"(program\s+(\S+))");
    std::string operation;
    // The modifiers come out in this fixed order, whatever their order in the body, and \b keeps a
    // longer word that contains one from matching. A body with heightMap and blend { GL_ONE,
    // GL_ONE } gives `heightMap` `GL_ONE, GL_ONE`.
    for (const char* modifier : {"colorMod", "heightMap", "normalMod"})
        if (std::regex_search(body, std::regex(std::string("\\b") + modifier + "\\b")))
            operation += std::string("`") + modifier + "` ";
    std::smatch match;
    // Explicit blend factors win: a program is named only when the body has none.
    if (std::regex_search(body, match, factors))
        operation += "`" + match[1].str() + ", " + match[2].str() + "`";
    else if (std::regex_search(body, match, program))
        operation += "program `" + match[1].str() + "`";
    return operation;
}

std::vector<BlendEntry> ReadBlendFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<BlendEntry> entries;
    std::string line, comment, body;
    int depth = 0;
    while (std::getline(file, line)) {
        std::string text = Trimmed(line);
        // Successive comment lines outside a body are joined with spaces into one description.
        // Comments inside a body do not come here; they are cut off below.
        if (depth == 0 && text.rfind("//", 0) == 0) {
            comment += (comment.empty() ? "" : " ") + Trimmed(text.substr(2));
            continue;
        }
        // Any other text at depth 0 starts a declaration, so the opening brace must stand on the
        // line of the name: a "{" alone on the next line would count as a new blend without a
        // comment and throw.
        if (depth == 0 && !text.empty()) {
            std::istringstream words(text);
            std::string name;
            words >> name;
            std::string declared;
            // The type word is optional: "blend add {" and "add {" both give the name add, while
            // "blend {" declares a blend that is itself called blend.
            if (name == "blend" && words >> declared && declared != "{") name = declared;
            if (comment.empty())
                throw std::runtime_error(path.string() + ": the blend '" + name +
                                         "' has no comment above it to say what it does");
            entries.push_back({name, comment, ""});
            comment.clear();
            body.clear();
        }
        // A blank line parts a comment from what follows, so a heading at the top of a file is not
        // taken for the first blend's description.
        if (text.empty()) comment.clear();
        size_t code = text.find("//");
        std::string statement = text.substr(0, code);
        // Braces are counted after the comment is cut, so one inside a comment cannot upset the
        // depth.
        for (char c : statement) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        body += statement + "\n";
        // Back at depth 0 the body is complete, which for a declaration on a single line happens
        // on that same line.
        if (depth == 0 && !entries.empty() && entries.back().operation.empty()) entries.back().operation = Operation(body);
    }
    return entries;
}

bool Lists(const char* const* names, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return true;
    return false;
}

void WriteBlends(std::ostream& out, const std::string& baseFolder) {
    out << "\n## Blends\n\nThe blends of `base/tilewright/blends/`. A node names one of the first kind with its "
           "`blend` keyword; the renderers choose the built-in ones themselves, for the local image, the heightmap "
           "and the parallel projections. The form of a blend declaration is under Declarations.\n\n"
           "| blend | chosen by | operation | what it does |\n|---|---|---|---|\n";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(baseFolder + "/tilewright/blends"))
        if (entry.path().extension() == ".blend") files.push_back(entry.path());
    // A directory iterator gives its entries in no set order, so without the sort the table could
    // change from one machine to another.
    std::sort(files.begin(), files.end());
    const char* choices[arSurfaceTree::arNode_Visual::numBlendChoices];
    // The second entry in each row of blendChoiceNames is the one compared with the declared blend
    // names below.
    for (int i = 0; i < arSurfaceTree::arNode_Visual::numBlendChoices; ++i)
        choices[i] = arSurfaceTree::arNode_Visual::blendChoiceNames[i][1];
    for (const auto& path : files)
        for (const BlendEntry& blend : ReadBlendFile(path)) {
            // The choices of the keyword are tested first, so a name that is also built in is
            // shown as chosen by the keyword; a name in neither set gets the last text.
            const char* chosenBy =
                Lists(choices, arSurfaceTree::arNode_Visual::numBlendChoices, blend.name) ? "`blend` keyword"
                : arSurfaceTree::arCompileContext::IsBuiltInBlendName(blend.name.c_str())
                    ? "built in"
                    : "`blend` keyword (not offered by editors)";
            out << "| `" << blend.name << "` | " << chosenBy << " | " << CellText(blend.operation) << " | "
                << CellText(blend.comment) << " |\n";
        }
}

// The text goes out as it stands, without the escaping of table cells, so it may hold Markdown of
// its own.
void WriteSection(std::ostream& out, const char* title, const char* text) {
    out << "\n### " << title << "\n\n" << text << "\n";
}

// Unlike the classes, these kinds are not enumerated: a new kind of declaration appears in the
// reference only when a line is added here. The same goes for the output files below.
void WriteDeclarations(std::ostream& out) {
    out << "\n## Declarations\n\nDeclaration files hold any number of declarations, each `[type] name { body }`; "
           "the type word may be left out where the folder's type applies. A declaration is looked for in the game "
           "folders, then in `base/`.\n";
    WriteSection(out, "blend", arSurfaceTree::blendDeclFormat);
    WriteSection(out, "roadTemplate", arSurfaceTree::roadTemplateDeclFormat);
    WriteSection(out, "stampMaterial", arSurfaceTree::stampMaterialDeclFormat);
    WriteSection(out, "Imprint files", arSurfaceTree::imprintFileFormat);
    WriteSection(out, "renderProgram", renderProgramDeclFormat);
    WriteSection(out, "renderBinding", renderBindingDeclFormat);
    WriteSection(out, "table", tableDeclFormat);
    WriteSection(out, "material", materialDeclFormat);
}

void WriteOutputs(std::ostream& out) {
    out << "\n## Output files\n\nEvery output is written under the save folder (`--save`, default `out/`), under "
           "a temporary name first and renamed when complete.\n";
    WriteSection(out, "Broadmap blocks", arSurfaceTree::blockFilesFormat);
    WriteSection(out, "Surface-type map", surfaceTypeFileFormat);
    WriteSection(out, "Detail textures", detailTextureFilesFormat);
    WriteSection(out, "Previews", previewFilesFormat);
    WriteSection(out, "Review page", reviewPageFormat);
    WriteSection(out, "Manifest", manifestFormat);
}

}  // namespace

// Only the blends are read from baseFolder. The text is built in memory and returned whole, so an
// exception from any section leaves the caller with no partial reference.
std::string FormatsReference(const std::string& baseFolder) {
    std::ostringstream out;
    out << introduction;
    WriteTree(out);
    WriteBlends(out, baseFolder);
    WriteDeclarations(out);
    WriteOutputs(out);
    return out.str();
}
