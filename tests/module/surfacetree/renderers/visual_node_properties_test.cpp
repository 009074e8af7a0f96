// arNode_Visual and arImageRenderer as editable objects: the properties they
// register, their editor metadata, the blend that blendStr selects, and the
// surface types they collect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/surfacetree/renderers/renderer_test_support.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_gl_blend.h"
#include "surfacetree/document/ar_root_node.h"

using namespace arSurfaceTree;
using arProperties::arPropertyInfo;

namespace {

// The metadata of the property name at the editor path.
const arPropertyInfo* FindInfo(const char* name, const char* uiPath) {
    // The list is reached through a static call, so no renderer is needed. Name and path must both
    // match, and the first entry that matches both is returned.
    for (const arPropertyInfo* info = arPropertyInfo::GetFirst(); info != nullptr; info = info->GetNext())
        if (veStr::Cmp(info->GetName(), name) == 0 && veStr::Cmp(info->GetUIPath(), uiPath) == 0) return info;
    // Running off the end of the list gives null, which most callers assert on before they read
    // the entry.
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so each one starts with a fresh renderer at its
// default values and a change in one test can't reach the next.
class VisualNodePropertiesTest : public twRendererTest {
protected:
    // Made once the surface tree system has started, as the compile makes its tree.
    void SetUp() override {
        twRendererTest::SetUp();
        renderer.reset(arImageRenderer::Create());
    }
    void TearDown() override {
        // The member would otherwise be destroyed with the fixture, after the base class has torn
        // down. Releasing it here lets the renderer go while what SetUp started is still up.
        renderer.reset();
        twRendererTest::TearDown();
    }

    // Owns the raw pointer that Create returns; it is set only between SetUp and TearDown.
    std::unique_ptr<arImageRenderer> renderer;
};

TEST_F(VisualNodePropertiesTest, PropertiesAreRegisteredByNameInOrder) {
    // The table hands names back in lower case, while the editor metadata below spells them in
    // mixed case. The position counts too: a property added in the middle shifts each one after it
    // and fails the comparisons from there on.
    const std::vector<std::string> names = {"color",
                                            "texscale",
                                            "inversealpha",
                                            "rampwidth",
                                            "alpha",
                                            "texrotation",
                                            "clamptoedge",
                                            "surfacetype",
                                            "surfacetypethreshold",
                                            "propagatedistribution",
                                            "distributionpatterntexscale",
                                            "distributionpatternrotation",
                                            "blendstr",
                                            "blendparms",
                                            "detailtexturetype",
                                            "texmaskrotation",
                                            "uvtype",
                                            "projectionangle"};
    const arProperties::arPropertyTable& table = renderer->GetProperties();
    // This has to stop the test on a mismatch, because the loop runs to the table's size and would
    // read past the end of names if the table were longer.
    ASSERT_EQ(table.Num(), int(names.size()));
    for (int i = 0; i < table.Num(); ++i) EXPECT_EQ(table.GetName(i), names[size_t(i)]);

    // Typed lookups by name, in any letter case.
    ASSERT_NE(table.Get<float>("surfaceTypeThreshold"), nullptr);
    EXPECT_FLOAT_EQ(table.Get<float>("SURFACETYPETHRESHOLD")->Get(), 0.5f);
    // The addresses are compared, not the values: the table refers to the renderer's own property,
    // so a change made through either is seen through both.
    EXPECT_EQ(table.Get<veVec4>("blendParms"), &renderer->BlendParms());
    // The spelling differs from the registered name, so the lookup gives null and logs a warning
    // that quotes the name as it was asked for.
    EXPECT_EQ(table.Get<float>("surfaceTypeTreshhold"), nullptr);
    EXPECT_TRUE(Warned("Property 'surfaceTypeTreshhold' of type 'float' not found"));
    // The name exists here, but not as an int. The type is part of the lookup, so a wrong type
    // fails just as an unknown name does.
    EXPECT_EQ(table.Get<int>("alpha"), nullptr);
    EXPECT_TRUE(Warned("Property 'alpha' of type 'int' not found"));
}

TEST_F(VisualNodePropertiesTest, EditorMetadata) {
    const arPropertyInfo* rotation = FindInfo("texRotation", "Properties/Texture Properties/Rotation");
    ASSERT_NE(rotation, nullptr);
    EXPECT_STREQ(rotation->GetWidget(), "edit");
    EXPECT_STREQ(rotation->GetTypeName(), "float");
    // The range is one text with a bar after each bound: minimum 0, maximum 359.
    EXPECT_STREQ(rotation->FindMetaData("range"), "0|359|");
    EXPECT_STREQ(rotation->FindMetaData("step"), "1");
    // An entry describes a property without belonging to one object; FindInstance looks for the
    // matching property in the given renderer.
    EXPECT_NE(rotation->FindInstance(renderer.get()), nullptr);

    const arPropertyInfo* alpha = FindInfo("alpha", "Properties/Color Properties/Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(alpha->GetWidget(), "slider");
    EXPECT_STREQ(alpha->FindMetaData("range"), "0.01|1.0|");
    EXPECT_STREQ(alpha->FindMetaData("useredit"), "");
    EXPECT_STREQ(alpha->GetDescription(),
                 "Opacity of the entire output, after all other masks are applied. [ 0.0 - 1.0 ]");

    const arPropertyInfo* color = FindInfo("color", "Properties/Color Properties/Color");
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(color->GetWidget(), "color");
    EXPECT_STREQ(color->GetTypeName(), "vec3");

    // The threshold's metadata is keyed apart from the property it describes.
    const arPropertyInfo* threshold = FindInfo("surfaceTypeTreshhold", "Properties/Surface Type Properties/Threshold");
    ASSERT_NE(threshold, nullptr);
    EXPECT_STREQ(threshold->GetWidget(), "slider");
    // The entry's name is not one the renderer registers (its table has surfacetypethreshold), so
    // the entry is found by FindInfo but leads to no property.
    EXPECT_EQ(threshold->FindInstance(renderer.get()), nullptr);

    EXPECT_STREQ(FindInfo("surfaceType", "Properties/Surface Type Properties/Type")->FindMetaData("declIdentifier"),
                 "surfaceType");
    const arPropertyInfo* parms = FindInfo("blendParms", "Properties/Blend Parameters");
    ASSERT_NE(parms, nullptr);
    EXPECT_STREQ(parms->FindMetaData("componentNames"), "Parm 0,Parm 1,Parm 2,Parm 3");
    EXPECT_STREQ(parms->FindMetaData("numeric"), "");
    EXPECT_STREQ(parms->GetTypeName(), "vec4");
    EXPECT_STREQ(FindInfo("detailTextureType", "Properties/Detail Texture Type")->GetTypeName(), "int");

    const arPropertyInfo* blend = FindInfo("blendStr", "Properties/Blend");
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(blend->GetWidget(), "choice");
    // The choices come as the first extra pair, their labels parted by bars. Each label looked up
    // below is in turn a key whose value is the text for blendStr, so choosing "Multiply
    // (d*(s*1.6))" stands for multiply_s16.
    EXPECT_STREQ(blend->GetExtraMetaData()[0].value,
                 "Blend|Add|Multiply (d*(s*1.6))|Multiply (d*s)|HeightMap|Perturbate Normals|");
    EXPECT_STREQ(blend->GetMetaData().GetString("Multiply (d*(s*1.6))"), "multiply_s16");
    EXPECT_STREQ(blend->GetMetaData().GetString("Perturbate Normals"), "perturbateNormals");
    // Six pairs, as many as there are labels in the choices text above.
    EXPECT_EQ(blend->GetMetaData().GetNumKeyVals(), 6);

    const arPropertyInfo* uvType = FindInfo("uvType", "Properties/Image Renderer/UV Type");
    ASSERT_NE(uvType, nullptr);
    // Unlike the blend's list, this one has no bar after its last label, and the comparison is
    // exact.
    EXPECT_STREQ(uvType->FindMetaData("choices"), "From Mesh|Parallel Top Down|Parallel Side");
    EXPECT_STREQ(uvType->GetMetaData().GetString("Parallel Top Down"), "parallelTopDown");
    const arPropertyInfo* angle = FindInfo("projectionAngle", "Properties/Image Renderer/Projection Angle");
    ASSERT_NE(angle, nullptr);
    EXPECT_STREQ(angle->GetDescription(), "Direction to sideways project from. [ Angle ]");
    EXPECT_STREQ(angle->FindMetaData("range"), "0|359|");
}

TEST_F(VisualNodePropertiesTest, BlendStrSelectsTheDeclaration) {
    // Nothing has set blendStr yet: a new renderer already has a declaration, the one named
    // "blend".
    ASSERT_NE(renderer->GetBlend(), nullptr);
    EXPECT_STREQ(renderer->GetBlend()->GetName(), "blend");

    // The editor's path: the property by name from its text.
    EXPECT_TRUE(renderer->SetPropertyFromText("blendStr", "multiply"));
    EXPECT_STREQ(renderer->GetBlend()->GetName(), "multiply");
    EXPECT_FALSE(renderer->GetBlend()->IsDefault());
}

TEST_F(VisualNodePropertiesTest, MissingBlendBecomesDefaultAlphaBlending) {
    renderer->BlendStr().Set("noSuchBlend");
    arDeclBlend* blend = renderer->GetBlend();
    ASSERT_NE(blend, nullptr);
    // The default declaration keeps the name that was asked for, so the name alone doesn't show
    // that the blend was missing; IsDefault does.
    EXPECT_STREQ(blend->GetName(), "noSuchBlend");
    EXPECT_TRUE(blend->IsDefault());
    // The cast gives null for any other kind of operation, so the assert below also checks that
    // the default is a GL blend.
    auto* operation = dynamic_cast<arGLBlend*>(blend->GetBlendOp());
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetStateWord(), 0x65u);  // source alpha, one minus source alpha
}

TEST_F(VisualNodePropertiesTest, BlankBlendWarnsOnceAndKeepsTheBlendBefore) {
    renderer->BlendStr().Set("add");
    arDeclBlend* before = renderer->GetBlend();
    renderer->BlendStr().Set("");
    // The same pointer as before: a blank string leaves the "add" declaration selected instead of
    // clearing it or falling back to the default.
    EXPECT_EQ(renderer->GetBlend(), before);
    renderer->BlendStr().Set("");  // unchanged: no second warning
    // Two blank sets but one warning, since the second doesn't change the value. The assert also
    // guards the index on the next line.
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_EQ(console.warnings[0], "arNode_Visual::OnBlendStrChanged: node '<UNKNOWN NODE>' has a blank blend string");

    // So far the renderer had no tree node, hence the placeholder name in the warning. With a node
    // attached, the warning carries the node's name.
    arNode node;
    node.SetName("meadow");
    renderer->SetTreeNode(&node);
    // The string is still blank from above, so setting it blank again would be no change and give
    // no warning. A real value has to come in between.
    renderer->BlendStr().Set("blend");
    renderer->BlendStr().Set("");
    EXPECT_EQ(console.warnings.back(), "arNode_Visual::OnBlendStrChanged: node 'meadow' has a blank blend string");
    // The node is a local and is destroyed when the test body ends, while the renderer lives until
    // TearDown; detaching it keeps the renderer from holding a dangling pointer.
    renderer->SetTreeNode(nullptr);
}

TEST_F(VisualNodePropertiesTest, SurfaceTypesAreCollectedOnceInAnyLetterCase) {
    struct Layer {
        const char* surfaceType;
        float threshold;
    };
    // Traced in order: Rock is added, grass is left out at threshold 0, the blank name is left
    // out, rock repeats Rock in another case, and sand is added at 0.1. Two names remain.
    const Layer layers[] = {{"Rock", 0.5f}, {"grass", 0.0f}, {"", 0.5f}, {"rock", 0.9f}, {"sand", 0.1f}};
    arRootNode root;
    for (const Layer& layer : layers) {
        // Each painter is gone at the end of its round, but the names are read after the loop, so
        // the root's list must not depend on the painters.
        std::unique_ptr<arImageRenderer> painter(arImageRenderer::Create());
        painter->SurfaceType().Set(layer.surfaceType);
        painter->SurfaceTypeThreshold().Set(layer.threshold);
        painter->CollectSurfaceTypes(root);
    }
    ASSERT_EQ(root.SurfaceTypeNames().Num(), 2);
    // The first spelling met is the one kept; the later "rock" doesn't replace it.
    EXPECT_STREQ(root.SurfaceTypeNames()[0], "Rock");
    EXPECT_STREQ(root.SurfaceTypeNames()[1], "sand");
}

}  // namespace
