// arNode_Visual: fields, properties with their editor metadata, the file
// block in and out, and the blend lookup. The rendering passes are in
// ar_node_visual_passes.cpp.
#include "surfacetree/renderers/ar_node_visual.h"

#include <atomic>

#include "api/ve_file.h"
#include "draw/ar_render_programs.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_root_node.h"

namespace arSurfaceTree {

// Keeps, loads, saves and copies the settings that painting layers share. One static table of
// property rows gives each listed field its editor metadata, default, file keyword and file form,
// so reading and writing go through that table while image keywords are matched to the slots
// first. The blend pointer is derived state: a listener on blendStr looks the declaration up
// whenever the name changes, which is why OnCreate and OnCopy attach it before the base class
// fills in the properties. Slots share images by counted references.
AR_REGISTER_TYPE(arNode_Visual, arNodeRenderer)
AR_DESCRIBE_FILE_LINES(arNode_Visual, R"(The visual block, the first block of every renderer: what all painting
layers share. Beside the keywords below it holds the node's images, one line
each, an image keyword, the word `image`, an image source class and that
class's block:

```
{
    diffuse image arTextureTGA_Properties { name "textures/demo/rock_d.tga" }
    distribution image arGeometryBased_Properties { resolution 1024 maxSlope 90 0 }
    texScale ( 10 10 )
    blend "blend"
}
```

Image keywords: `heightmap`, `diffuse` (the colour), `local` (the normals),
`distribution` (where the layer lies, its red channel), `distributionPattern`
(multiplies the distribution, tiled by `distributionPatternTexScale`),
`globalMask` (multiplies the distribution, once over the map) and
`projectionPattern` (multiplies the distribution of a parallel projection). A
slot without an image reads as white: full coverage, no tint. `blend` names
a blend declaration (see Blends); `blendParms` are its four parameters.)")

const char* const arNode_Visual::blendChoiceNames[numBlendChoices][2] = {
    {"Blend", "blend"},
    {"Add", "add"},
    {"Multiply (d*(s*1.6))", "multiply_s16"},
    {"Multiply (d*s)", "multiply"},
    {"HeightMap", "heightmap"},
    {"Perturbate Normals", "perturbateNormals"},
};

namespace {

using arProperties::arMetaDataPair;
namespace arFileForms = arProperties::arFileForms;

// Whole degrees from 0 to 359, since 360 would repeat 0. The pair of null pointers closes the
// list, here and in the arrays below.
const arMetaDataPair rotationMetaData[] = {{"range", "0|359|"}, {"step", "1"}, {"numeric", ""}, {nullptr, nullptr}};
// Shared by alpha, rampWidth and surfaceTypeThreshold, so a change of range or step here changes
// all three sliders.
const arMetaDataPair sliderMetaData[] = {
    {"range", "0.01|1.0|"}, {"step", "0.01"}, {"numeric", ""}, {"useredit", ""}, {nullptr, nullptr}};
const arMetaDataPair surfaceTypeMetaData[] = {{"declIdentifier", "surfaceType"}, {nullptr, nullptr}};
// The choices are the display names of blendChoiceNames, in the same order and each ended by a
// bar. A blend added to or renamed in one place needs the same change in the other, because
// FillBlendChoices stores the declaration names under those display names.
const arMetaDataPair blendMetaData[] = {
    {"choices", "Blend|Add|Multiply (d*(s*1.6))|Multiply (d*s)|HeightMap|Perturbate Normals|"}, {nullptr, nullptr}};
// One component name for each of the four numbers of the veVec4, in order.
const arMetaDataPair blendParmsMetaData[] = {
    {"numeric", ""}, {"componentNames", "Parm 0,Parm 1,Parm 2,Parm 3"}, {nullptr, nullptr}};
const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};

// The slot names, also the image keywords; the merged distribution is made
// while rendering and is neither written nor read.
const char* const slotNames[MAX_IMAGE_SLOTS] = {
    "heightmap",  "diffuse",           "local", "distribution", "merged_distribution", "distributionPattern",
    "globalMask", "projectionPattern",
};

// Asked by both LoadKeyword and SaveImages, so the two agree on the slots a file holds. The word
// merged_distribution in a file therefore matches no slot, has no property row either, and is
// reported as unknown.
bool IsFileSlot(int slot) { return slot != IMAGE_MERGED_DISTRIBUTION; }

// Skips a braced block whose "{" is the next token; nothing when it is not.
void SkipBracedBlock(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadToken(token)) return;
    if (token != "{") {
        // The token goes back so that the caller's block reader still sees it as the next keyword
        // or closing brace.
        lexer.UnreadToken(token);
        return;
    }
    // Counts nesting from the brace already read: for { a { b } } the depth goes 1, 2, 1, 0 and
    // the loop stops just past the last brace. It also stops when the tokens run out, so an
    // unclosed block cannot loop forever.
    for (int depth = 1; depth > 0 && lexer.ReadToken(token);) {
        if (token == "{") ++depth;
        if (token == "}") --depth;
    }
}

// Callers put line breaks into the text themselves. SaveImages passes a keyword and a space
// without one, so that what the image writes follows on the same line.
void WriteLine(veFile& file, const char* text) { arTextUtilities::Write(&file, text, true); }

}  // namespace

// In the order editors list the metadata; bound and written in the orders after the rows.
const arProperties::arPropertyRows<arNode_Visual> arNode_Visual::propertyRows{
    {
        {"texScale",
         {"edit", "Number of repetitions of the rendered output. [ xScale, yScale ]",
          "Properties/Texture Properties/Scale"},
         &arNode_Visual::texScale,
         veVec2(1, 1),
         "texScale",
         arFileForms::vector<veVec2>},
        {"texMaskRotation",
         {"edit", "Rotation of the propagation mask. [ Angle ]", "Properties/Texture Properties/Mask Rotation"},
         &arNode_Visual::texMaskRotation,
         0.0f,
         "maskRotation",
         arFileForms::number},
        {"texRotation",
         {"edit", "Rotation of the rendered output.", "Properties/Texture Properties/Rotation", rotationMetaData},
         &arNode_Visual::texRotation,
         0.0f,
         "rotation",
         arFileForms::number},
        {"clampToEdge",
         {"check", "Clamp mode for the images. Useful for rotated items that don't repeat.",
          "Properties/Texture Properties/Clamp to Edge"},
         &arNode_Visual::clampToEdge,
         false,
         "clamp",
         arFileForms::flag},
        {"color",
         {"color", "Color modulation of the rendered output. [ R, G, B ].", "Properties/Color Properties/Color"},
         &arNode_Visual::color,
         veVec3(1, 1, 1),
         "color",
         arFileForms::vector<veVec3>},
        {"alpha",
         {"slider", "Opacity of the entire output, after all other masks are applied. [ 0.0 - 1.0 ]",
          "Properties/Color Properties/Alpha", sliderMetaData},
         &arNode_Visual::alpha,
         1.0f,
         "alpha",
         arFileForms::number},
        {"inverseAlpha",
         {"check", "The operation used to blend the distribution map.", "Properties/Color Properties/Inverse Alpha"},
         &arNode_Visual::inverseAlpha,
         false,
         "inverseAlpha",
         arFileForms::flag},
        {"rampWidth",
         {"slider", "Can be used to make blends sharper (tightens the ramp). [ 0.01 - 1.0 ]",
          "Properties/Color Properties/Ramp Width", sliderMetaData},
         &arNode_Visual::rampWidth,
         1.0f,
         "rampWidth",
         arFileForms::number},
        {"surfaceType",
         {"edit", "Sets the surface type for this node.", "Properties/Surface Type Properties/Type",
          surfaceTypeMetaData},
         &arNode_Visual::surfaceType,
         "",
         "surfaceType",
         arFileForms::quoted},
        // Editors find this metadata by its misspelt key, so it describes no instance.
        {"surfaceTypeThreshold",
         {"slider", "Threshold for applying surface type, based on final distribution value. [ 0.0 - 1.0 ]",
          "Properties/Surface Type Properties/Threshold", sliderMetaData, "surfaceTypeTreshhold"},
         &arNode_Visual::surfaceTypeThreshold,
         0.5f,
         "surfaceTypeThreshold",
         arFileForms::number},
        {"propagateDistribution",
         {"check", "Propagate distribution mask to children.", "Properties/Propagate Distribution"},
         &arNode_Visual::propagateDistribution,
         false,
         "propagateDistribution",
         arFileForms::flag},
        {"distributionPatternTexScale",
         {"edit", "Number of repetitions of the distribution pattern. [ xScale, yScale ]",
          "Properties/Distribution Pattern Texture Scale"},
         &arNode_Visual::distributionPatternTexScale,
         veVec2(1, 1),
         "distributionPatternTexScale",
         arFileForms::vector<veVec2>},
        {"distributionPatternRotation",
         {"edit", "Rotation of the distribution pattern. [ Angle ]",
          "Properties/Distribution Pattern Texture Rotation"},
         &arNode_Visual::distributionPatternRotation,
         0.0f,
         "distributionPatternRotation",
         arFileForms::number},
        {"blendStr",
         {"choice", "Sets the blend mode of this node.", "Properties/Blend", blendMetaData},
         &arNode_Visual::blendStr,
         "blend",
         "blend",
         arFileForms::quoted},
        {"blendParms",
         {"edit", "Generic Blend Parameters [ parm0, parm1, parm2, parm3 ]", "Properties/Blend Parameters",
          blendParmsMetaData},
         &arNode_Visual::blendParms,
         veVec4(0, 0, 0, 0),
         "blendParms",
         arFileForms::vector<veVec4>},
        {"detailTextureType",
         {"edit", "Maps to detail texture in the root node", "Properties/Detail Texture Type", numericMetaData},
         &arNode_Visual::detailTextureType,
         0,
         "detailTextureType",
         arFileForms::integer},
        {"rotationCenter",
         {nullptr, "Read and written back, but without effect: the rotations turn about the texture's centre."},
         &arNode_Visual::rotationCenter,
         veVec2(0.5f, 0.5f),
         "rotationCenter",
         arFileForms::vector<veVec2>},
    },
    {"color", "texScale", "inverseAlpha", "rampWidth", "alpha", "texRotation", "clampToEdge", "surfaceType",
     "surfaceTypeThreshold", "propagateDistribution", "distributionPatternTexScale", "distributionPatternRotation",
     "blendStr", "blendParms", "detailTextureType", "texMaskRotation"},
    {"alpha", "color", "texScale", "inverseAlpha", "rampWidth", "texRotation", "texMaskRotation", "rotationCenter",
     "surfaceType", "surfaceTypeThreshold", "propagateDistribution", "distributionPatternTexScale",
     "distributionPatternRotation", "clampToEdge", "blendStr", "blendParms", "detailTextureType"},
};

namespace {

// Adds the pairs from display name to declaration name to the metadata, for example "Multiply
// (d*s)" to "multiply".
void FillBlendChoices(arProperties::arPropertyInfo& blendStrInfo) {
    veDict& choices = blendStrInfo.GetMetaData();
    // The metadata belongs to the static table that all renderers share, so the first display name
    // being present means an earlier OnCreate has already added the pairs.
    if (choices.FindKey(arNode_Visual::blendChoiceNames[0][0]) != nullptr) return;
    for (const auto& choice : arNode_Visual::blendChoiceNames) choices.Set(choice[0], choice[1]);
}

}  // namespace

// No slot starts with a null image, so a new renderer's slots can be used without a null check
// until someone sets one to null.
arNode_Visual::arNode_Visual() {
    for (arImageSlot& slot : slots) {
        arImage* empty = arImage::Create();
        // Set takes a reference of its own, so the one that came from Create has to be given back
        // or the image would never be freed.
        slot.Set(empty);
        empty->Release();  // the slot holds it now
    }
}

// The fields missing from this list start afresh: the copy draws a new identity, and its
// remembered coverage, kept distribution and shared key are at their defaults, so it cannot take
// the source's cached results for its own.
arNode_Visual::arNode_Visual(const arNode_Visual& source)
    : arWithPropertyRows(source), treeNode(source.treeNode), blend(source.blend), applyTexScale(source.applyTexScale) {
    // Slots cannot be copied as a whole, since a plain copy of the pointer would skip the
    // reference count. Set adds the reference, and the rectangles are then copied value by value.
    for (int i = 0; i < MAX_IMAGE_SLOTS; ++i) {
        const arImageSlot& from = source.slots[i];
        slots[i].Set(from.image);
        slots[i].useTexCoordRectangle = from.useTexCoordRectangle;
        slots[i].texCoordRectangle[0] = from.texCoordRectangle[0];
        slots[i].texCoordRectangle[1] = from.texCoordRectangle[1];
        for (int j = 0; j < 4; ++j) slots[i].pixelRectangle[j] = from.pixelRectangle[j];
    }
}

arNode_Visual::~arNode_Visual() = default;

// Runs as the initializer of the identity member, so both constructors get a number. The counter
// is atomic, which keeps numbers distinct even when renderers are made on several threads. The
// first number given is 1, which leaves 0 unused.
uint64_t arNode_Visual::NewIdentity() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// The order matters: with the listener in place first, setting blendStr to its default "blend" in
// the base call also finds the declaration. Attached afterwards, it would miss that change and the
// blend pointer would stay null.
void arNode_Visual::OnCreate() {
    FillBlendChoices(propertyRows.Info("blendStr"));
    LookUpProgramsAndWatchBlend();
    arWithPropertyRows::OnCreate();
}

// The listener is attached to the copy's own blendStr before the base class copies the values. The
// blend choices need no filling here, as they sit in the shared table and not in the instance.
void arNode_Visual::OnCopy(const arClass& source) {
    LookUpProgramsAndWatchBlend();
    arWithPropertyRows::OnCopy(source);
}

void arNode_Visual::LookUpProgramsAndWatchBlend() {
    arRenderPrograms::LookUp();
    blendStr.AddListener(this, &arNode_Visual::OnBlendStrChanged);
}

// Keeps the blend pointer in step with the name. A blank name only warns and returns, so the blend
// found before stays in use.
void arNode_Visual::OnBlendStrChanged(const veStr& oldValue, const veStr& newValue) {
    if (newValue.IsEmpty()) {
        hostConsole->Warning("arNode_Visual::OnBlendStrChanged: node '%s' has a blank blend string", NodeName());
        return;
    }
    // Without the blend type registered there is no host to ask.
    blend = static_cast<arDeclBlend*>(FindNamedDecl(declBlendType.GetTypeIndex(), "blend", newValue));
}

// A newly created renderer has no tree node until SetTreeNode is called, so warnings raised before
// that carry the placeholder.
const char* arNode_Visual::NodeName() const {
    return treeNode != nullptr ? treeNode->GetName().c_str() : "<UNKNOWN NODE>";
}

// The block reader hands over one keyword at a time. LoadKeyword is virtual, so a subclass that
// overrides it sees the keyword first.
bool arNode_Visual::Load(veLexer& lexer) {
    return arReadKeywordBlock(lexer, "arNode_Visual::Load",
                              [this, &lexer](const veToken& keyword) { return LoadKeyword(lexer, keyword); });
}

arKeyword arNode_Visual::LoadKeyword(veLexer& lexer, const veToken& keyword) {
    // The whole word is compared, without regard to case: "Diffuse" selects slot 1, and
    // "distributionPattern" is not mistaken for "distribution". Words that name no slot go on to
    // the property rows.
    for (int slot = 0; slot < MAX_IMAGE_SLOTS; ++slot)
        if (IsFileSlot(slot) && keyword.Icmp(slotNames[slot]) == 0) return LoadImage(lexer, slot);
    return propertyRows.Read(*this, keyword, lexer) ? arKeyword::Taken : arKeyword::Unknown;
}

// Returns Taken even when no image was loaded, because the keyword itself was known; the slot then
// keeps the image it had. When a keyword occurs twice, the later image that loads replaces the
// earlier one.
arKeyword arNode_Visual::LoadImage(veLexer& lexer, int slot) {
    arImage* image = arImage::Create();
    if (image->Load(lexer)) {
        SetImage(slot, image);
    } else if (!lexer.HadError()) {
        // An image whose class could not be made leaves its block unread.
        SkipBracedBlock(lexer);
    }
    // Gives back the local reference on every path. After a successful load the slot's own
    // reference keeps the image alive.
    image->Release();
    return arKeyword::Taken;
}

// Indents twice, once for the braces and once more for their contents. The closing brace and both
// unindents also run after a failed image, so the caller gets the file back at the indentation it
// had.
bool arNode_Visual::Save(veFile& file) const {
    arTextUtilities::Indent(&file);
    WriteLine(file, "{\n");
    arTextUtilities::Indent(&file);
    bool saved = SaveImages(file);
    if (saved) propertyRows.Write(*this, file);
    arTextUtilities::Unindent(&file);
    WriteLine(file, "}\n");
    arTextUtilities::Unindent(&file);
    // Checks the file's state at the end because the single text writes report nothing here.
    return saved && file.Good();
}

bool arNode_Visual::SaveImages(veFile& file) const {
    for (int slot = 0; slot < MAX_IMAGE_SLOTS; ++slot) {
        const arImage* image = slots[slot].image;
        // An image without properties has no source to name, so its slot is left out of the file.
        if (!IsFileSlot(slot) || image == nullptr || image->GetImageProperties() == nullptr) continue;
        WriteLine(file, veStr::Formatted("%s ", slotNames[slot]));
        // Stops at the first failure; the keyword and any earlier images have been written by
        // then, so the file is incomplete when this returns false.
        if (!image->Save(file)) return false;
    }
    return true;
}

void arNode_Visual::CollectSurfaceTypes(arRootNode& root) {
    // A threshold of 0 keeps the surface type out of the root's list; the default of 0.5 lets it
    // in.
    if (surfaceTypeThreshold.Get() > 0) root.AddSurfaceType(surfaceType.Get());
}

}  // namespace arSurfaceTree
