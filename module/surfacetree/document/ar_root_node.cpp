#include "surfacetree/document/ar_root_node.h"

#include "lib/ve_lexer.h"
#include "tool/host_services.h"
#include "tool/ar_surface_tree_system.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arRootNode, arNode)

namespace {

using arProperties::arMetaDataPair;
using arProperties::arPropertyInfo;
using arProperties::PT_FLOAT;
using arProperties::PT_STRING;

const arMetaDataPair modelBrowsing[] = {
    {"showBrowseButton", ""},
    {"browseFilter", "lwo|ase|obj|model|modelb|surface;Model files (.*lwo,*.ase,*.obj,*.model,*.modelb,*.surface)"},
    {"browseTitle", "Choose a terrain model"},
    {"browseInitialPath", "/models/terrain/"},
    {"browsePreview", ""},
    {"relativePath", ""},
    {nullptr, nullptr}};

const arMetaDataPair overlayBrowsing[] = {
    {"showBrowseButton", ""},           {"browseFilter", "tga;Targa Files (*.tga)"},
    {"browseTitle", "Choose an overlay texture"}, {"browseInitialPath", "/masks/"},
    {"browsePreview", ""},              {"relativePath", ""},
    {nullptr, nullptr}};

const arMetaDataPair alphaSlider[] = {
    {"range", "0.01|1.0|"}, {"step", "0.01"}, {"numeric", ""}, {"useredit", ""}, {nullptr, nullptr}};

const arMetaDataPair detailBrowsing[] = {
    {"showBrowseButton", ""},           {"browseFilter", "tga;Targa Files (*.tga)"},
    {"browseTitle", "Choose a detail texture"}, {"browseInitialPath", "/textures/"},
    {"browsePreview", ""},              {"relativePath", ""},
    {nullptr, nullptr}};

arPropertyInfo modelNameInfo("edit", PT_STRING, "The model used as the base of the tree.", "Properties/Model",
                             "modelName", modelBrowsing);
arPropertyInfo stModelNameInfo("edit", PT_STRING, "The model used for generation of the Broadmap grid.",
                               "Properties/ST Model", "stModelName", modelBrowsing);
arPropertyInfo overlayImageInfo("edit", PT_STRING, "The model used for generation of the Broadmap grid.",
                                "Editor/Overlay Image", "overlayImage", overlayBrowsing);
arPropertyInfo overlayImageAlphaInfo("slider", PT_FLOAT, "Alpha for drawing the overlay image.",
                                     "Editor/Overlay Image Alpha", "overlayImageAlpha", alphaSlider);
arPropertyInfo detailTextureInfos[arRootNode::numDetailTextures] = {
    {"edit", PT_STRING, "Detail texture type 0.", "Properties/Detail Textures/Detail Texture 0", "detailTexture0",
     detailBrowsing},
    {"edit", PT_STRING, "Detail texture type 1.", "Properties/Detail Textures/Detail Texture 1", "detailTexture1",
     detailBrowsing},
    {"edit", PT_STRING, "Detail texture type 2.", "Properties/Detail Textures/Detail Texture 2", "detailTexture2",
     detailBrowsing},
    {"edit", PT_STRING, "Detail texture type 3.", "Properties/Detail Textures/Detail Texture 3", "detailTexture3",
     detailBrowsing},
};

}  // namespace

arRootNode::arRootNode() {
    SetName("Root");
    BindNodeProperties();
    modelName.AddListener(this, &arRootNode::OnModelNameChanged);
}

arRootNode::arRootNode(const arRootNode& source)
    : arNode(source),
      modelName(source.modelName),
      stModelName(source.stModelName),
      overlayImage(source.overlayImage),
      overlayImageAlpha(source.overlayImageAlpha),
      detailTextures{source.detailTextures[0], source.detailTextures[1], source.detailTextures[2],
                     source.detailTextures[3]},
      terrain(source.terrain),
      surfaceTypeNames(source.surfaceTypeNames),
      detailTextureNames(source.detailTextureNames) {
    BindNodeProperties();
    modelName.AddListener(this, &arRootNode::OnModelNameChanged);
}

arRootNode::~arRootNode() {
    arSurfaceTreeSystem& system = arSurfaceTreeSystem::Get();
    if (system.currentRoot == this) system.currentRoot = nullptr;
}

void arRootNode::BindNodeProperties() {
    arProperties::arPropertyTable& table = GetNodeProperties();
    BindProperty(table, modelNameInfo, modelName, modelNameReference);
    BindProperty(table, stModelNameInfo, stModelName, stModelNameReference);
    BindProperty(table, overlayImageInfo, overlayImage, overlayImageReference);
    BindProperty(table, overlayImageAlphaInfo, overlayImageAlpha, overlayImageAlphaReference);
    for (int i = 0; i < numDetailTextures; ++i)
        BindProperty(table, detailTextureInfos[i], detailTextures[i], detailTextureReferences[i]);
}

int arRootNode::FindName(const veList<veStr>& names, const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int i = 0; i < names.Num(); ++i)
        if (names[i].Icmp(name) == 0) return i;
    return -1;
}

void arRootNode::AddName(veList<veStr>& names, const char* name) {
    if (name != nullptr && name[0] != '\0' && FindName(names, name) < 0) names.Append(name);
}

bool arRootNode::LoadTree(const char* fileName, bool osPath) {
    if (NumChildren() > 0) return false;
    veStr name(fileName);
    name.DefaultFileExtension("sft");
    veLexer lexer(treeLexerFlags);
    if (!lexer.LoadFile(name, osPath)) return false;
    return ReadTree(lexer);
}

bool arRootNode::ReadTree(veLexer& lexer) {
    if (NumChildren() > 0) return false;
    if (!ReadHeader(lexer)) return false;
    veToken token;
    if (lexer.ReadToken(token) && token != typeInfo.GetName()) lexer.UnreadToken(token);
    if (!Load(lexer) || !PostLoadWalk()) return false;
    arSurfaceTreeSystem::Get().currentRoot = this;
    return true;
}

bool arRootNode::ReadHeader(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadToken(token) || token != "version") {
        lexer.Error("arRootNode::LoadTree : missing version tag");
        return false;
    }
    int version = lexer.ReadToken(token) && token.type == TT_NUMBER ? token.GetIntValue() : 0;
    if (version != treeVersion) {
        hostConsole->Printf("arRootNode::LoadTree: wrong version on %s (%i should be %i)\n", lexer.GetFileName(),
                            version, treeVersion);
        return false;
    }
    auto handler = [this, &lexer](const veToken& keyword) { return ReadHeaderKey(lexer, keyword); };
    return arReadKeywordBlock(lexer, "arRootNode::LoadTree", handler);
}

arKeyword arRootNode::ReadHeaderKey(veLexer& lexer, const veToken& keyword) {
    if (keyword.Icmp("overlayImageAlpha") == 0) {
        // Stored as read: the editor's slider range does not apply to files.
        float alpha = lexer.ParseFloat();
        if (!lexer.HadError()) overlayImageAlpha.Set(alpha);
        return arKeyword::Taken;
    }
    arProperties::arPropertyValue<veStr>* value = HeaderString(keyword);
    if (value == nullptr) return arKeyword::Unknown;
    veToken text;
    if (lexer.ReadToken(text)) value->Set(text);
    return arKeyword::Taken;
}

arProperties::arPropertyValue<veStr>* arRootNode::HeaderString(const char* keyword) {
    const struct {
        const char* keyword;
        arProperties::arPropertyValue<veStr>* value;
    } keys[] = {
        {"model", &modelName},
        {"stmodel", &stModelName},
        {"detailTexture0", &detailTextures[0]},
        {"detailTexture1", &detailTextures[1]},
        {"detailTexture2", &detailTextures[2]},
        {"detailTexture3", &detailTextures[3]},
        {"overlayImage", &overlayImage},
    };
    for (const auto& key : keys)
        if (veStr::Icmp(keyword, key.keyword) == 0) return key.value;
    return nullptr;
}

void arRootNode::OnModelNameChanged(const veStr& oldName, const veStr& newName) {
    if (!terrain.Gather(hostModelManager->FindModel(newName)))
        hostConsole->Warning("Couldn't load mesh: '%s'", newName.c_str());
}

}  // namespace arSurfaceTree
