/*
 * Keeps one stamp file loaded to match a file name property and paints its stamps over an area's
 * layers. A change of the name reaches LoadStampFile through a listener, and copying a node calls
 * it directly. The collect methods register what the stamps' materials refer to, which the
 * rasteriser later looks up in the tree. Render lets the rasteriser draw into its own framebuffer,
 * then copies the drawn pixels back into the area.
 */
#include "surfacetree/renderers/ar_stamp_node.h"

#include <algorithm>
#include <utility>

#include "api/host_render.h"
#include "api/ve_file.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_imprint_file.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_stamp_rasterizer.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arStampNode, arNode_Visual)
AR_DESCRIBE_FILE_LINES(arStampNode, R"(Puts the stamps of an Imprint file onto the Broadmap, over the layers
painted before it. Its own block must be there; any keyword but `stampFile`
fails the load:

```
renderer arStampNode {
    { }
    { stampFile "maps/demo.imprint" }
}
```)")

namespace {

const arProperties::arMetaDataPair stampFileNameMetaData[] = {
    {"showBrowseButton", ""},
    {"browseFilter", "imprint;Stamp files (*.imprint)"},
    {"browseTitle", "Choose a stamp file"},
    {"browseInitialPath", "/tilewright/imprints/"},
    {"relativePath", ""},
    {nullptr, nullptr},
};

// The file name after "stampFile": a name or a quoted string; anything else
// (a brace, or the end of the text) is a missing name and fails the block.
bool ReadFileName(veLexer& lexer, veStr& value) {
    veToken token;
    if (!lexer.ReadToken(token) || token.type == TT_PUNCTUATION) {
        lexer.Error("arStampNode::Load : stampFile without a file name");
        return false;
    }
    value = token;
    return true;
}

// Names are written quoted, so a path with slashes reads back as one token.
constexpr arProperties::arFileForm<veStr> fileNameForm{&ReadFileName, &arProperties::arFileForms::WriteQuoted};

const char* const defaultExtension = "imprint";

// Gives the rasteriser's framebuffer back however the rendering ends.
class arRasterizerHold {
public:
    explicit arRasterizerHold(arStampRasterizer& rasterizer) : rasterizer(rasterizer) {}
    // Initialise refuses to run while a framebuffer is still held, so a return without this
    // release would make the rasteriser's next use fail.
    ~arRasterizerHold() { rasterizer.Release(); }
    arRasterizerHold(const arRasterizerHold&) = delete;
    arRasterizerHold& operator=(const arRasterizerHold&) = delete;

private:
    arStampRasterizer& rasterizer;
};

}  // namespace

// Save and ReadStampBlock both work from this table, so a keyword added here is written and read
// without changes to either.
const arProperties::arPropertyRows<arStampNode> arStampNode::propertyRows{{
    {"stampFileName",
     {"edit", "Stamp file name.", "Image Properties/Stamp File", stampFileNameMetaData},
     &arStampNode::stampFileName,
     "",
     "stampFile",
     fileNameForm},
}};

// The name and the file start out default-made: a unique_ptr cannot be copied, and OnCopy fills
// both later.
arStampNode::arStampNode(const arStampNode& source) : arWithPropertyRows(source) {}

// Defined here because unique_ptr needs the complete arImprintFile to delete it, and the header
// only declares that class.
arStampNode::~arStampNode() = default;

void arStampNode::OnCreate() {
    WatchFileName();
    arWithPropertyRows::OnCreate();
}

void arStampNode::OnCopy(const arClass& source) {
    WatchFileName();
    arWithPropertyRows::OnCopy(source);
    // Loads outright, so the copy has its stamps whether or not copying the name called the
    // listener. If it did, the same file is loaded again and replaces the first.
    LoadStampFile(stampFileName.Get());
}

void arStampNode::WatchFileName() { stampFileName.AddListener(this, &arStampNode::OnStampFileNameChanged); }

// Uses newName and not the property, so it does not matter whether the property already holds the
// new value.
void arStampNode::OnStampFileNameChanged(const veStr& oldName, const veStr& newName) { LoadStampFile(newName); }

void arStampNode::LoadStampFile(const veStr& name) {
    // Dropped before the name is tested, so clearing the name also clears the stamps. Pointers
    // obtained from GetStampFile are invalid from here on.
    stampFile.reset();
    if (name.IsEmpty()) return;
    veStr fileName(name);
    // Only the local copy gets the extension, so the property keeps the name as given: "maps/demo"
    // opens "maps/demo.imprint" but is saved as "maps/demo".
    fileName.DefaultFileExtension(defaultExtension);
    // A non-null stampFile does not mean that loading succeeded, which is why Render also asks
    // IsLoaded.
    stampFile = std::make_unique<arImprintFile>(fileName);
}

bool arStampNode::Save(veFile& file) const {
    if (!arNode_Visual::Save(file)) return false;
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, "{\n", true);
    // The second level is for the rows inside the braces; both levels are taken back before
    // returning, so the caller's indentation is unchanged.
    arTextUtilities::Indent(&file);
    propertyRows.Write(*this, file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    arTextUtilities::Unindent(&file);
    return file.Good();
}

bool arStampNode::Load(veLexer& lexer) {
    if (!arNode_Visual::Load(lexer)) return false;
    veToken token;
    if (!lexer.ReadToken(token) || token != "{") {
        lexer.Error("arStampNode::Load : '{' not found, found '%s'", token.c_str());
        return false;
    }
    return ReadStampBlock(lexer);
}

bool arStampNode::ReadStampBlock(veLexer& lexer) {
    veToken token;
    while (lexer.ReadToken(token)) {
        if (token == "}") return true;
        if (!propertyRows.Read(*this, token, lexer)) {
            lexer.Error("arStampNode::Load : unknown keyword '%s'", token.c_str());
            return false;
        }
        // Catches a known keyword with a bad value: ReadFileName reports its failure to the lexer.
        if (lexer.HadError()) return false;
    }
    lexer.Error("arStampNode::Load : EOF without closing brace");
    return false;
}

void arStampNode::CollectSurfaceTypes(arRootNode& root) {
    if (stampFile == nullptr) return;
    for (const arImprint* stamp : stampFile->GetStamps()) {
        const arDeclStampMaterial* material = stamp->material;
        if (material != nullptr && material->GetSurfaceTypeThreshold() > 0)
            root.AddSurfaceType(material->GetSurfaceType());
    }
}

// For the detail mask destination the rasteriser skips stamps whose detail texture the tree does
// not know, so the textures have to be registered before that is drawn.
void arStampNode::CollectDetailTextures(arRootNode& root) {
    if (stampFile == nullptr) return;
    for (const arImprint* stamp : stampFile->GetStamps())
        if (stamp->material != nullptr) root.AddDetailTexture(stamp->material->GetDetailTexture());
}

bool arStampNode::Render(arRenderTargets& targets) {
    int destination = targets.destination;
    // Tested before the stamp file, so a node without stamps fails only for destinations it would
    // paint.
    if (destination == DESTINATION_HEIGHTMAP || destination == DESTINATION_LOCAL) return true;
    if (stampFile == nullptr || !stampFile->IsLoaded()) return false;
    arStampRasterizer& rasterizer = targets.context->StampRasterizer();
    // True selects compile mode: the results get no smaller mip levels, and the surface type and
    // detail mask programs are looked up.
    if (!rasterizer.Initialise(targets.size, true)) return false;
    // Made only after Initialise succeeds. It also fails when the framebuffer is already held, and
    // releasing then would take it from its holder.
    arRasterizerHold hold(rasterizer);
    arStampParameters parameters;
    // The rasteriser reads the area's own textures as layers but draws into its own framebuffer,
    // so they stay unchanged until the copies below.
    parameters.diffuseLayer = targets.framebuffer->GetColorTexture(targets.outputAttachment);
    parameters.localLayer = targets.framebuffer->GetColorTexture(targets.localAttachment);
    std::copy(targets.rectangle, targets.rectangle + 4, parameters.rectangle);
    parameters.stampScale = targets.scale;
    parameters.destination = destination;
    parameters.flags = targets.flags;
    // Where no stamp draws, the area's layers stay as they are.
    if (!rasterizer.Rasterise(parameters, *stampFile)) return true;

    const arPixelRect& drawn = rasterizer.DrawnPixels();
    // The outputs belong to the rasteriser's framebuffer, so they must be copied before hold
    // releases it on return.
    CopyIntoArea(targets, *rasterizer.DiffuseOutput(), targets.outputAttachment, drawn);
    if (destination == DESTINATION_DIFFUSE)
        CopyIntoArea(targets, *rasterizer.LocalOutput(), targets.localAttachment, drawn);
    return true;
}

void arStampNode::CopyIntoArea(arRenderTargets& targets, veTexture& result, int accumulation,
                               const arPixelRect& drawn) {
    arRenderGuard guard;
    guard.BindTexture(0, result);
    arScreenPass copy(guard, *targets.framebuffer, accumulation, targets.size, targets.size, nullptr);
    // Turns two corners into a corner and a size: x0 = 10 and x1 = 74 give a width of 64. The quad
    // still spans the whole area, so texels keep their places and only the drawn part is written.
    guard.RestrictTo(drawn.x0, drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0);
    // DrawStamp leaves the last stamp's colour current, which could tint this copy, drawn without
    // a program.
    gl.glColor4f(1, 1, 1, 1);
    arUnitCoordinates whole;
    arScreenPass::DrawQuad(&whole, 1);
}

}  // namespace arSurfaceTree
