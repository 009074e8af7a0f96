// arNode_Visual: fields, properties with their editor metadata, the file
// block in and out, and the blend lookup. The rendering passes are in
// ar_node_visual_passes.cpp.
#include "surfacetree/renderers/ar_node_visual.h"

#include "api/ve_file.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_render_programs.h"
#include "tool/host_services.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arNode_Visual, arEditable)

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
using arProperties::arPropertyInfo;

const arMetaDataPair rotationMetaData[] = {{"range", "0|359|"}, {"step", "1"}, {"numeric", ""}, {nullptr, nullptr}};
const arMetaDataPair sliderMetaData[] = {
    {"range", "0.01|1.0|"}, {"step", "0.01"}, {"numeric", ""}, {"useredit", ""}, {nullptr, nullptr}};
const arMetaDataPair surfaceTypeMetaData[] = {{"declIdentifier", "surfaceType"}, {nullptr, nullptr}};
const arMetaDataPair blendMetaData[] = {
    {"choices", "Blend|Add|Multiply (d*(s*1.6))|Multiply (d*s)|HeightMap|Perturbate Normals|"}, {nullptr, nullptr}};
const arMetaDataPair blendParmsMetaData[] = {
    {"numeric", ""}, {"componentNames", "Parm 0,Parm 1,Parm 2,Parm 3"}, {nullptr, nullptr}};
const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};

// The editor metadata of the properties, in the order editors list them.
arPropertyInfo texScaleInfo("edit", arProperties::PT_VEC2,
                            "Number of repetitions of the rendered output. [ xScale, yScale ]",
                            "Properties/Texture Properties/Scale", "texScale");
arPropertyInfo texMaskRotationInfo("edit", arProperties::PT_FLOAT, "Rotation of the propagation mask. [ Angle ]",
                                   "Properties/Texture Properties/Mask Rotation", "texMaskRotation");
arPropertyInfo texRotationInfo("edit", arProperties::PT_FLOAT, "Rotation of the rendered output.",
                               "Properties/Texture Properties/Rotation", "texRotation", rotationMetaData);
arPropertyInfo clampToEdgeInfo("check", arProperties::PT_BOOL,
                               "Clamp mode for the images. Useful for rotated items that don't repeat.",
                               "Properties/Texture Properties/Clamp to Edge", "clampToEdge");
arPropertyInfo colorInfo("color", arProperties::PT_VEC3, "Color modulation of the rendered output. [ R, G, B ].",
                         "Properties/Color Properties/Color", "color");
arPropertyInfo alphaInfo("slider", arProperties::PT_FLOAT,
                         "Opacity of the entire output, after all other masks are applied. [ 0.0 - 1.0 ]",
                         "Properties/Color Properties/Alpha", "alpha", sliderMetaData);
arPropertyInfo inverseAlphaInfo("check", arProperties::PT_BOOL, "The operation used to blend the distribution map.",
                                "Properties/Color Properties/Inverse Alpha", "inverseAlpha");
arPropertyInfo rampWidthInfo("slider", arProperties::PT_FLOAT,
                             "Can be used to make blends sharper (tightens the ramp). [ 0.01 - 1.0 ]",
                             "Properties/Color Properties/Ramp Width", "rampWidth", sliderMetaData);
arPropertyInfo surfaceTypeInfo("edit", arProperties::PT_STRING, "Sets the surface type for this node.",
                               "Properties/Surface Type Properties/Type", "surfaceType", surfaceTypeMetaData);
// Keyed with this spelling, unlike the property itself ("surfaceTypeThreshold"):
// editors find the metadata by this key, and no instance binds it.
arPropertyInfo surfaceTypeThresholdInfo(
    "slider", arProperties::PT_FLOAT,
    "Threshold for applying surface type, based on final distribution value. [ 0.0 - 1.0 ]",
    "Properties/Surface Type Properties/Threshold", "surfaceTypeTreshhold", sliderMetaData);
arPropertyInfo propagateDistributionInfo("check", arProperties::PT_BOOL, "Propagate distribution mask to children.",
                                         "Properties/Propagate Distribution", "propagateDistribution");
arPropertyInfo distributionPatternTexScaleInfo("edit", arProperties::PT_VEC2,
                                               "Number of repetitions of the distribution pattern. [ xScale, yScale ]",
                                               "Properties/Distribution Pattern Texture Scale",
                                               "distributionPatternTexScale");
arPropertyInfo distributionPatternRotationInfo("edit", arProperties::PT_FLOAT,
                                               "Rotation of the distribution pattern. [ Angle ]",
                                               "Properties/Distribution Pattern Texture Rotation",
                                               "distributionPatternRotation");
arPropertyInfo blendStrInfo("choice", arProperties::PT_STRING, "Sets the blend mode of this node.", "Properties/Blend",
                            "blendStr", blendMetaData);
arPropertyInfo blendParmsInfo("edit", arProperties::PT_VEC4, "Generic Blend Parameters [ parm0, parm1, parm2, parm3 ]",
                              "Properties/Blend Parameters", "blendParms", blendParmsMetaData);
arPropertyInfo detailTextureTypeInfo("edit", arProperties::PT_INT, "Maps to detail texture in the root node",
                                     "Properties/Detail Texture Type", "detailTextureType", numericMetaData);

// The slot names, also the image keywords; the merged distribution is made
// while rendering and is neither written nor read.
const char* const slotNames[MAX_IMAGE_SLOTS] = {
    "heightmap", "diffuse", "local", "distribution", "merged_distribution", "distributionPattern", "globalMask",
    "projectionPattern",
};

bool IsFileSlot(int slot) { return slot != IMAGE_MERGED_DISTRIBUTION; }

void FillBlendChoices() {
    veDict& choices = blendStrInfo.GetMetaData();
    if (choices.FindKey(arNode_Visual::blendChoiceNames[0][0]) != nullptr) return;
    for (const auto& choice : arNode_Visual::blendChoiceNames) choices.Set(choice[0], choice[1]);
}

// A vector's components at five decimals without trailing zeros or point,
// separated by single blanks.
template <typename Vector>
veStr ComponentsText(const Vector& vector) {
    veStr text;
    for (int i = 0; i < Vector::Dimension; ++i) {
        veStr component = veStr::Formatted("%.5f", double(vector[i]));
        component.StripTrailing('0');
        component.StripTrailing('.');
        if (i > 0) text += ' ';
        text += component;
    }
    return text;
}

// Skips a braced block whose "{" is the next token; nothing when it is not.
void SkipBracedBlock(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadToken(token)) return;
    if (token != "{") {
        lexer.UnreadToken(token);
        return;
    }
    for (int depth = 1; depth > 0 && lexer.ReadToken(token);) {
        if (token == "{") ++depth;
        if (token == "}") --depth;
    }
}

void WriteLine(veFile& file, const char* text) { arTextUtilities::Write(&file, text, true); }

}  // namespace

arNode_Visual::arNode_Visual() {
    for (arImageSlot& slot : slots) {
        arImage* empty = arImage::Create();
        slot.Set(empty);
        empty->Release();  // the slot holds it now
    }
}

arNode_Visual::arNode_Visual(const arNode_Visual& source)
    : arEditable(source),
      texScale(source.texScale),
      color(source.color),
      alpha(source.alpha),
      texRotation(source.texRotation),
      rotationCenter(source.rotationCenter),
      texMaskRotation(source.texMaskRotation),
      inverseAlpha(source.inverseAlpha),
      rampWidth(source.rampWidth),
      clampToEdge(source.clampToEdge),
      surfaceType(source.surfaceType),
      surfaceTypeThreshold(source.surfaceTypeThreshold),
      propagateDistribution(source.propagateDistribution),
      distributionPatternTexScale(source.distributionPatternTexScale),
      distributionPatternRotation(source.distributionPatternRotation),
      blendStr(source.blendStr),
      blendParms(source.blendParms),
      detailTextureType(source.detailTextureType),
      treeNode(source.treeNode),
      blend(source.blend),
      applyTexScale(source.applyTexScale) {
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

void arNode_Visual::OnCreate() {
    FillBlendChoices();
    arRenderPrograms::LookUp();
    BindProperties();
    blendStr.Set("blend");
}

void arNode_Visual::OnCopy(const arClass& source) {
    arRenderPrograms::LookUp();
    BindProperties();
}

void arNode_Visual::BindProperties() {
    arProperties::arPropertyReference* reference = references;
    BindProperty(colorInfo, color, *reference++);
    BindProperty(texScaleInfo, texScale, *reference++);
    BindProperty(inverseAlphaInfo, inverseAlpha, *reference++);
    BindProperty(rampWidthInfo, rampWidth, *reference++);
    BindProperty(alphaInfo, alpha, *reference++);
    BindProperty(texRotationInfo, texRotation, *reference++);
    BindProperty(clampToEdgeInfo, clampToEdge, *reference++);
    BindProperty(surfaceTypeInfo, surfaceType, *reference++);
    const char* thresholdName = "surfaceTypeThreshold";
    (reference++)->Bind(GetProperties().Register(thresholdName, surfaceTypeThreshold), thresholdName);
    BindProperty(propagateDistributionInfo, propagateDistribution, *reference++);
    BindProperty(distributionPatternTexScaleInfo, distributionPatternTexScale, *reference++);
    BindProperty(distributionPatternRotationInfo, distributionPatternRotation, *reference++);
    BindProperty(blendStrInfo, blendStr, *reference++);
    BindProperty(blendParmsInfo, blendParms, *reference++);
    BindProperty(detailTextureTypeInfo, detailTextureType, *reference++);
    BindProperty(texMaskRotationInfo, texMaskRotation, *reference++);
    blendStr.AddListener(this, &arNode_Visual::OnBlendStrChanged);
}

void arNode_Visual::OnBlendStrChanged(const veStr& oldValue, const veStr& newValue) {
    if (newValue.IsEmpty()) {
        hostConsole->Warning("arNode_Visual::OnBlendStrChanged: node '%s' has a blank blend string", NodeName());
        return;
    }
    // Without the blend type registered there is no host to ask.
    blend = declBlendType.GetTypeIndex() >= 0 ? declBlendType.Find(newValue, true) : nullptr;
}

const char* arNode_Visual::NodeName() const { return treeNode != nullptr ? treeNode->GetName().c_str() : "<UNKNOWN NODE>"; }

bool arNode_Visual::Load(veLexer& lexer) {
    return arReadKeywordBlock(lexer, "arNode_Visual::Load",
                              [this, &lexer](const veToken& keyword) { return LoadKeyword(lexer, keyword); });
}

arKeyword arNode_Visual::LoadKeyword(veLexer& lexer, const veToken& keyword) {
    using Float = arProperties::arPropertyValue<float> arNode_Visual::*;
    using Flag = arProperties::arPropertyValue<bool> arNode_Visual::*;
    using Vec2 = arProperties::arPropertyValue<veVec2> arNode_Visual::*;
    static const struct { const char* keyword; Float value; } floats[] = {
        {"rampWidth", &arNode_Visual::rampWidth},
        {"alpha", &arNode_Visual::alpha},
        {"rotation", &arNode_Visual::texRotation},
        {"maskRotation", &arNode_Visual::texMaskRotation},
        {"surfaceTypeThreshold", &arNode_Visual::surfaceTypeThreshold},
        {"distributionPatternRotation", &arNode_Visual::distributionPatternRotation},
    };
    static const struct { const char* keyword; Flag value; } flags[] = {
        {"inverseAlpha", &arNode_Visual::inverseAlpha},
        {"propagateDistribution", &arNode_Visual::propagateDistribution},
        {"clamp", &arNode_Visual::clampToEdge},
    };
    static const struct { const char* keyword; Vec2 value; } pairs[] = {
        {"texScale", &arNode_Visual::texScale},
        {"distributionPatternTexScale", &arNode_Visual::distributionPatternTexScale},
    };

    for (int slot = 0; slot < MAX_IMAGE_SLOTS; ++slot)
        if (IsFileSlot(slot) && keyword.Icmp(slotNames[slot]) == 0) return LoadImage(lexer, slot);
    for (const auto& entry : floats)
        if (keyword.Icmp(entry.keyword) == 0) {
            float value = lexer.ParseFloat();
            if (!lexer.HadError()) (this->*entry.value).Set(value);
            return arKeyword::Taken;
        }
    for (const auto& entry : flags)
        if (keyword.Icmp(entry.keyword) == 0) {
            (this->*entry.value).Set(true);
            return arKeyword::Taken;
        }
    for (const auto& entry : pairs)
        if (keyword.Icmp(entry.keyword) == 0) {
            veVec2 value;
            if (lexer.Parse1DMatrix(2, &value.x)) (this->*entry.value).Set(value);
            return arKeyword::Taken;
        }
    if (keyword.Icmp("rotationCenter") == 0) {
        veVec2 value;
        if (lexer.Parse1DMatrix(2, &value.x)) rotationCenter = value;
        return arKeyword::Taken;
    }
    if (keyword.Icmp("color") == 0) {
        veVec3 value;
        if (lexer.Parse1DMatrix(3, &value.x)) color.Set(value);
        return arKeyword::Taken;
    }
    if (keyword.Icmp("blendParms") == 0) {
        veVec4 value;
        if (lexer.Parse1DMatrix(4, &value.x)) blendParms.Set(value);
        return arKeyword::Taken;
    }
    if (keyword.Icmp("surfaceType") == 0 || keyword.Icmp("blend") == 0) {
        veToken value;
        if (lexer.ReadToken(value)) (keyword.Icmp("blend") == 0 ? blendStr : surfaceType).Set(value);
        return arKeyword::Taken;
    }
    if (keyword.Icmp("detailTextureType") == 0) {
        int value = lexer.ParseInt();
        if (!lexer.HadError()) detailTextureType.Set(value);
        return arKeyword::Taken;
    }
    return arKeyword::Unknown;
}

arKeyword arNode_Visual::LoadImage(veLexer& lexer, int slot) {
    arImage* image = arImage::Create();
    if (image->Load(lexer)) {
        SetImage(slot, image);
    } else if (!lexer.HadError()) {
        // An image whose class could not be made leaves its block unread.
        SkipBracedBlock(lexer);
    }
    image->Release();
    return arKeyword::Taken;
}

bool arNode_Visual::Save(veFile& file) const {
    arTextUtilities::Indent(&file);
    WriteLine(file, "{\n");
    arTextUtilities::Indent(&file);
    for (int slot = 0; slot < MAX_IMAGE_SLOTS; ++slot) {
        const arImage* image = slots[slot].image;
        if (!IsFileSlot(slot) || image == nullptr || image->GetImageProperties() == nullptr) continue;
        WriteLine(file, veStr::Formatted("%s ", slotNames[slot]));
        image->Save(file);
    }
    SaveProperties(file);
    arTextUtilities::Unindent(&file);
    WriteLine(file, "}\n");
    arTextUtilities::Unindent(&file);
    return true;
}

void arNode_Visual::SaveProperties(veFile& file) const {
    WriteLine(file, FloatStringFormat("alpha %f\n", double(alpha.Get())));
    WriteLine(file, veStr::Formatted("color ( %s )\n", ComponentsText(color.Get()).c_str()));
    WriteLine(file, veStr::Formatted("texScale ( %s )\n", ComponentsText(texScale.Get()).c_str()));
    if (inverseAlpha.Get()) WriteLine(file, "inverseAlpha\n");
    WriteLine(file, FloatStringFormat("rampWidth %f\n", double(rampWidth.Get())));
    WriteLine(file, FloatStringFormat("rotation %f\n", double(texRotation.Get())));
    WriteLine(file, FloatStringFormat("maskRotation %f\n", double(texMaskRotation.Get())));
    WriteLine(file, veStr::Formatted("rotationCenter ( %s )\n", ComponentsText(rotationCenter).c_str()));
    WriteLine(file, FloatStringFormat("surfaceType \"%s\"\n", surfaceType.Get().c_str()));
    WriteLine(file, FloatStringFormat("surfaceTypeThreshold %f\n", double(surfaceTypeThreshold.Get())));
    if (propagateDistribution.Get()) WriteLine(file, "propagateDistribution\n");
    WriteLine(file, veStr::Formatted("distributionPatternTexScale ( %s )\n",
                                     ComponentsText(distributionPatternTexScale.Get()).c_str()));
    WriteLine(file, FloatStringFormat("distributionPatternRotation %f\n", double(distributionPatternRotation.Get())));
    if (clampToEdge.Get()) WriteLine(file, "clamp\n");
    WriteLine(file, FloatStringFormat("blend \"%s\"\n", blendStr.Get().c_str()));
    WriteLine(file, veStr::Formatted("blendParms ( %s )\n", ComponentsText(blendParms.Get()).c_str()));
    WriteLine(file, FloatStringFormat("detailTextureType %d\n", detailTextureType.Get()));
}

void arNode_Visual::CollectSurfaceTypes(arRootNode& root) {
    if (surfaceTypeThreshold.Get() > 0) root.AddSurfaceType(surfaceType.Get());
}

}  // namespace arSurfaceTree
