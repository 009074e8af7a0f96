/*
 * Reads a versioned tree file into the top node and keeps the document's settings together with
 * the terrain gathered from its model. LoadTree opens the file and passes the lexer to ReadTree,
 * which takes the header, the root's node block and the PostLoad walk in that order. Header keys
 * go through propertyRows, the one table that also serves defaults, copying and binding. A changed
 * modelName sets off its listener, so the terrain is gathered while the header is read, before
 * there are any layers. A root takes one tree: once it has children, both loading methods refuse.
 */
#include "surfacetree/document/ar_root_node.h"

#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arRootNode, arNode)
AR_DESCRIBE_FILE_LINES(arRootNode, R"(A tree file (`maps/<name>.sft`) is text: a versioned header, then the root
node's block, which holds the layer nodes (`arNode`) in the order they paint,
later nodes over earlier ones and children over their parent.

```
version 5
{
    model "models/terrain/demo.obj"
    detailTexture0 "textures/detail/grass.tga"
}
arRootNode "Root" {
    visible 1
    arNode "grass" { ... }
}
```

`version` and its number must come first; another version is refused. The
header's keywords, below, are compared without regard to case; the word
`arRootNode` may be left out. Text after the root's closing brace is warned
about and ignored.)")

namespace {

using arProperties::arElement;
using arProperties::arMetaDataPair;
namespace arFileForms = arProperties::arFileForms;

// Shared by the rows for the terrain model and the Broadmap grid's model, so a change here shows
// in both.
const arMetaDataPair modelBrowsing[] = {
    {"showBrowseButton", ""},
    {"browseFilter", "lwo|ase|obj|model|modelb|surface;Model files (.*lwo,*.ase,*.obj,*.model,*.modelb,*.surface)"},
    {"browseTitle", "Choose a terrain model"},
    {"browseInitialPath", "/models/terrain/"},
    {"browsePreview", ""},
    {"relativePath", ""},
    {nullptr, nullptr}};

const arMetaDataPair overlayBrowsing[] = {{"showBrowseButton", ""},
                                          {"browseFilter", "tga;Targa Files (*.tga)"},
                                          {"browseTitle", "Choose an overlay texture"},
                                          {"browseInitialPath", "/masks/"},
                                          {"browsePreview", ""},
                                          {"relativePath", ""},
                                          {nullptr, nullptr}};

const arMetaDataPair alphaSlider[] = {
    {"range", "0.01|1.0|"}, {"step", "0.01"}, {"numeric", ""}, {"useredit", ""}, {nullptr, nullptr}};

const arMetaDataPair detailBrowsing[] = {{"showBrowseButton", ""},
                                         {"browseFilter", "tga;Targa Files (*.tga)"},
                                         {"browseTitle", "Choose a detail texture"},
                                         {"browseInitialPath", "/textures/"},
                                         {"browsePreview", ""},
                                         {"relativePath", ""},
                                         {nullptr, nullptr}};

}  // namespace

// Keyed by their header keys; the header is read, never written, by this system.
const arProperties::arPropertyRows<arRootNode> arRootNode::propertyRows{{
    {"modelName",
     {"edit", "The model used as the base of the tree.", "Properties/Model", modelBrowsing},
     &arRootNode::modelName,
     "<none>",
     "model",
     arFileForms::quoted},
    {"stModelName",
     {"edit", "The model used for generation of the Broadmap grid.", "Properties/ST Model", modelBrowsing},
     &arRootNode::stModelName,
     "",
     "stmodel",
     arFileForms::quoted},
    {"overlayImage",
     {"edit", "The model used for generation of the Broadmap grid.", "Editor/Overlay Image", overlayBrowsing},
     &arRootNode::overlayImage,
     "",
     "overlayImage",
     arFileForms::quoted},
    // Stored as read: the editor's slider range does not apply to files.
    {"overlayImageAlpha",
     {"slider", "Alpha for drawing the overlay image.", "Editor/Overlay Image Alpha", alphaSlider},
     &arRootNode::overlayImageAlpha,
     0.0f,
     "overlayImageAlpha",
     arFileForms::number},
    {"detailTexture0",
     {"edit", "Detail texture type 0.", "Properties/Detail Textures/Detail Texture 0", detailBrowsing},
     arElement<&arRootNode::detailTextures, 0>(),
     "",
     "detailTexture0",
     arFileForms::quoted},
    {"detailTexture1",
     {"edit", "Detail texture type 1.", "Properties/Detail Textures/Detail Texture 1", detailBrowsing},
     arElement<&arRootNode::detailTextures, 1>(),
     "",
     "detailTexture1",
     arFileForms::quoted},
    {"detailTexture2",
     {"edit", "Detail texture type 2.", "Properties/Detail Textures/Detail Texture 2", detailBrowsing},
     arElement<&arRootNode::detailTextures, 2>(),
     "",
     "detailTexture2",
     arFileForms::quoted},
    {"detailTexture3",
     {"edit", "Detail texture type 3.", "Properties/Detail Textures/Detail Texture 3", detailBrowsing},
     arElement<&arRootNode::detailTextures, 3>(),
     "",
     "detailTexture3",
     arFileForms::quoted},
}};

arRootNode::arRootNode() {
    SetName("Root");
    // A virtual call inside a constructor reaches this class's version, so an override in a
    // subclass would not run here.
    BindNodeProperties();
    propertyRows.Reset(*this);
    modelName.AddListener(this, &arRootNode::OnModelNameChanged);
}

arRootNode::arRootNode(const arRootNode& source)
    : arNode(source),
      terrain(source.terrain),
      surfaceTypeNames(source.surfaceTypeNames),
      detailTextureNames(source.detailTextureNames) {
    // The values are copied while no listener is attached: the terrain has already been copied
    // above, and a listener would gather it from the model again. Binding and listening belong to
    // the single object, so the copy sets up its own.
    propertyRows.Copy(*this, source);
    BindNodeProperties();
    modelName.AddListener(this, &arRootNode::OnModelNameChanged);
}

arRootNode::~arRootNode() = default;

void arRootNode::BindNodeProperties() { propertyRows.Bind(*this, GetNodeProperties()); }

// A linear search that returns the first match; null is treated like an empty name.
int arRootNode::FindName(const veList<veStr>& names, const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int i = 0; i < names.Num(); ++i)
        if (names[i].Icmp(name) == 0) return i;
    return -1;
}

// Names are only appended here, so indexes already handed out stay valid. Adding "Grass", "rock"
// and "grass" gives a list of two, and "grass" is then found at index 0.
void arRootNode::AddName(veList<veStr>& names, const char* name) {
    if (name != nullptr && name[0] != '\0' && FindName(names, name) < 0) names.Append(name);
}

bool arRootNode::LoadTree(const char* fileName, bool osPath) {
    // Checked here as well as in ReadTree, so that a root already filled does not even open the
    // file.
    if (NumChildren() > 0) return false;
    veStr name(fileName);
    name.DefaultFileExtension("sft");
    veLexer lexer(treeLexerFlags);
    if (!lexer.LoadFile(name, osPath)) return false;
    return ReadTree(lexer);
}

// A failed read is not undone: settings, terrain and any children read so far stay in the root. If
// children were added, another read into the same root is refused, so a retry needs a new root.
bool arRootNode::ReadTree(veLexer& lexer) {
    if (NumChildren() > 0) return false;
    // Lives for the whole read, so that warnings raised without a lexer, as in
    // arNode::CreateRenderer, can still name the file and line.
    arUtility::arReadingPlace place(lexer);
    if (!ReadHeader(lexer)) return false;
    veToken token;
    // Load expects to stand before the node's name. When the class name was left out, the token
    // just read is that name and has to go back.
    if (lexer.ReadToken(token) && token != typeInfo.GetName()) lexer.UnreadToken(token);
    if (!Load(lexer)) return false;
    // A closing brace too many (a node's opening line deleted) ends the root
    // early: what follows it would be dropped without a word.
    if (lexer.ReadToken(token))
        lexer.Warning("arRootNode::LoadTree : text after the root node's closing brace, from '%s' on, is ignored",
                      token.c_str());
    // Runs last because a renderer's PostLoad may rely on the complete tree; one failure fails the
    // whole read.
    if (!PostLoadWalk()) return false;
    return true;
}

bool arRootNode::ReadHeader(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadToken(token) || token != "version") {
        lexer.Error("arRootNode::LoadTree : missing version tag");
        return false;
    }
    // Compared by its full value and shown as read, so that no large number wraps to the version.
    bool isNumber = lexer.ReadToken(token) && token.type == TT_NUMBER;
    // 5 and 5.0 both pass, while 5.5 is refused. So is 4294967301, which would become 5 if cut to
    // 32 bits. A missing or non-numeric version is reported as "0".
    if (!isNumber || token.GetDoubleValue() != treeVersion) {
        hostConsole->Warning("arRootNode::LoadTree: wrong version on %s (%s should be %i)", lexer.GetFileName(),
                             isNumber ? token.c_str() : "0", treeVersion);
        return false;
    }
    // The table finds the row for the key and reads its value; a key without a row is passed back
    // as Unknown, not as a failure.
    auto handler = [this, &lexer](const veToken& keyword) {
        return propertyRows.Read(*this, keyword, lexer) ? arKeyword::Taken : arKeyword::Unknown;
    };
    return arReadKeywordBlock(lexer, "arRootNode::LoadTree", handler);
}

// Gather accepts a null model and clears the terrain before anything else, so a name that cannot
// be loaded leaves the terrain empty and not that of the previous model. This only warns: a tree
// whose model is missing still loads.
void arRootNode::OnModelNameChanged(const veStr& oldName, const veStr& newName) {
    if (!terrain.Gather(hostModelManager->FindModel(newName)))
        hostConsole->Warning("Couldn't load mesh: '%s'", newName.c_str());
}

}  // namespace arSurfaceTree
