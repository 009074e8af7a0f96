// arImageRenderer::ChooseBlend: which blend draws a node, by destination, the
// node's blend and its modifiers, parallel projection and projection pattern.
#include <gtest/gtest.h>

#include <string>

#include "module/surfacetree/renderers/renderer_test_support.h"
#include "surfacetree/decls/ar_decl_blend.h"

using namespace arSurfaceTree;

namespace {

// One row of the choice table: the first four fields are the arguments given to ChooseBlend and
// the last is the name of the blend it must return. Blends are held by name because the
// declarations do not exist yet when the table is built.
struct BlendCase {
    int destination;
    const char* declared;  // "colorMod", "normalMod" ... name test blends with those modifiers
    bool parallel;
    // In the rows below, the pattern changes the choice only together with parallel: {diffuse,
    // "blend", false, true} still gives "blend".
    bool projectionPattern;
    const char* chosen;  // "" for none
};

// Adds blends to the renderer fixture whose stage carries just the named modifiers, so a row can
// test one modifier without depending on the declarations of the example folder.
class BlendChoiceTest : public twRendererTest, public testing::WithParamInterface<BlendCase> {
protected:
    void SetUp() override {
        // Blends with each modifier, found in the save folder like any declaration file.
        test.WriteFile("tilewright/blends/modifiers.blend",
                       "colorModOnly { colorMod blend { GL_ONE, GL_ONE } }\n"
                       "normalModOnly { normalMod blend { GL_ONE, GL_ONE } }\n"
                       "heightMapOnly { heightMap blend { GL_ONE, GL_ONE } }\n"
                       "heightMapAndNormalMod { heightMap normalMod blend { GL_ONE, GL_ONE } }\n");
        // Comes after the write: the base brings up the host, and the file has to be in place by
        // then for its blends to be found by name.
        twRendererTest::SetUp();
    }
};

TEST_P(BlendChoiceTest, Chooses) {
    const BlendCase& c = GetParam();
    // A misspelt name in a row must end the case here; otherwise ChooseBlend would run on a null
    // blend and the row would test something else.
    arDeclBlend* declared = declBlendType.Find(c.declared, false);
    ASSERT_NE(declared, nullptr) << c.declared;
    arDeclBlend* chosen =
        arImageRenderer::ChooseBlend(Context(), c.destination, declared, c.parallel, c.projectionPattern);
    // ChooseBlend answers null when the node is not to be drawn for this destination. Null is
    // turned into "" so that both outcomes compare as text, and a failure prints the two names.
    EXPECT_STREQ(chosen != nullptr ? chosen->GetName() : "", c.chosen);
}

// Short names keep the table readable; they are ints because BlendCase stores the destination as
// one.
constexpr int heightmap = DESTINATION_HEIGHTMAP, diffuse = DESTINATION_DIFFUSE, local = DESTINATION_LOCAL,
              surfaceType = DESTINATION_SURFACE_TYPE, detail = DESTINATION_DETAIL_MASK;

// Diffuse keeps the declared blend, but one with only normalMod draws nothing unless parallel is
// set. Local uses the addNormals family, with its height map variants when the blend has
// heightMap, yet keeps normalModOnly itself. Heightmap uses the addHeightMaps family even for
// normalModOnly. A blend with only colorMod gives none for surface type and detail mask, even with
// both flags set. "add" passes through both flags unchanged.
INSTANTIATE_TEST_SUITE_P(
    ImageRenderer, BlendChoiceTest,
    testing::Values(
        BlendCase{diffuse, "blend", false, false, "blend"}, BlendCase{diffuse, "blend", false, true, "blend"},
        BlendCase{diffuse, "blend", true, false, "blendWithParallelProjection"},
        BlendCase{diffuse, "blend", true, true, "blendWithParallelProjectionAndProjectionPattern"},
        BlendCase{diffuse, "add", true, true, "add"}, BlendCase{diffuse, "normalModOnly", false, false, ""},
        BlendCase{diffuse, "normalModOnly", true, false, "blendWithParallelProjection"},
        BlendCase{diffuse, "normalModOnly", true, true, "blendWithParallelProjectionAndProjectionPattern"},
        BlendCase{diffuse, "heightMapOnly", false, true, "heightMapOnly"},
        BlendCase{diffuse, "heightMapOnly", true, false, "heightMapWithParallelProjection"},
        BlendCase{diffuse, "heightMapOnly", true, true, "heightMapWithParallelProjectionAndProjectionPattern"},
        BlendCase{local, "blend", false, true, "addNormals"},
        BlendCase{local, "blend", true, false, "addNormalsWithParallelProjection"},
        BlendCase{local, "blend", true, true, "addNormalsWithParallelProjectionAndProjectionPattern"},
        BlendCase{local, "heightMapOnly", false, false, "addNormalsWithHeightMaps"},
        BlendCase{local, "heightMapAndNormalMod", false, false, "addNormalsWithHeightMaps"},
        BlendCase{local, "heightMapOnly", true, false, "addNormalsWithHeightMapsAndParallelProjection"},
        BlendCase{local, "heightMapOnly", true, true,
                  "addNormalsWithHeightMapsAndParallelProjectionAndProjectionPattern"},
        BlendCase{local, "normalModOnly", true, true, "normalModOnly"},
        BlendCase{heightmap, "blend", false, true, "addHeightMaps"},
        BlendCase{heightmap, "normalModOnly", true, false, "addHeightMapsWithParallelProjection"},
        BlendCase{heightmap, "blend", true, true, "addHeightMapsWithParallelProjectionAndProjectionPattern"},
        BlendCase{surfaceType, "colorModOnly", false, false, ""},
        BlendCase{surfaceType, "blend", true, false, "blendWithParallelProjection"},
        BlendCase{detail, "colorModOnly", true, true, ""},
        BlendCase{detail, "heightMapOnly", true, false, "heightMapWithParallelProjection"},
        BlendCase{detail, "blend", false, false, "blend"}),
    [](const testing::TestParamInfo<BlendCase>& info) {
        const BlendCase& c = info.param;
        // gtest wants unique names made of letters, digits and underscores. The four inputs
        // together identify a row, so a new row must differ in one of them; {diffuse, "blend",
        // true, true} ends in "_blend_Parallel_Pattern". A declared name with other characters
        // would not be accepted.
        return "Destination" + std::to_string(c.destination) + "_" + c.declared + (c.parallel ? "_Parallel" : "") +
               (c.projectionPattern ? "_Pattern" : "");
    });

}  // namespace
