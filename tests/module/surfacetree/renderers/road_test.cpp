// arRoad without drawing: its block in and out, the template and its fallback,
// the names it gathers, and the strips it drapes over a flat terrain — checked
// against the curve the road's segments are defined by, evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "module/surfacetree/renderers/road_test_support.h"
#include "support/memory_file.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_tree_conversion.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// The segment's curve at lateral offset o, by de Casteljau over the four
// positions that define it: each end moved across by -side × width/2 × o, the
// inner two along the ends' forward axes by the out and in lengths.
veVec3 SegmentPoint(const arControlPoint& a, const arControlPoint& b, float offset, float u) {
    // The four values are overwritten in place below, so nothing is allocated per sample.
    veVec3 p[4];
    // Offset -1 lands on the positive side axis. With the side axis along +y, a point at y = 512
    // with width 64 gives 512 + 32 = 544, and offset 1 gives 480.
    p[0] = a.position - a.axes[arControlPoint::SIDE] * (a.width * 0.5f * offset);
    p[3] = b.position - b.axes[arControlPoint::SIDE] * (b.width * 0.5f * offset);
    p[1] = p[0] + a.axes[arControlPoint::FORWARD] * a.outLength;
    // The in length is measured back from the end point, hence the minus where the out length has
    // a plus.
    p[2] = p[3] - b.axes[arControlPoint::FORWARD] * b.inLength;
    // Each level leaves one value fewer. Going up in i reads p[i + 1] before this level overwrites
    // it, so one array is enough; running i downwards would mix two levels.
    for (int level = 3; level > 0; --level)
        for (int i = 0; i < level; ++i) p[i] = p[i] + (p[i + 1] - p[i]) * u;
    return p[0];
}

// Adds nothing to the shared fixture, but gives the suite its name and the parameterised failure
// tests a base to derive from.
class RoadTest : public twRoadTest {};

TEST_F(RoadTest, SavesItsBlockAndLoadsItBack) {
    // The arguments of Point are x, y, z, the width, and one length used for both the out and the
    // in side, which is why the saved line further down ends in 64 50 50.
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 512, 0, 64, 50) + Point(900, 600.5f, 10, 48, 25)));
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->NumControlPoints(), 2);
    // The loader has to set the back pointer to the road on each point it reads.
    EXPECT_EQ(road->GetControlPoint(1).owner, road);
    // The text holds two sibling blocks, the visual node's and then the road's own. The search
    // finds the seam between them, and the + 3 skips the closing tab, brace and newline of the
    // first.
    std::string saved = SavedText(*road);
    // After the visual block, one level deeper than the node's renderer block.
    std::string roadBlock = saved.substr(saved.find("\t}\n\t{\n") + 3);
    // Only the part before the first point is compared, so indentation and key order are pinned
    // down without depending on the points' numbers.
    EXPECT_EQ(roadBlock.substr(0, roadBlock.find("arControlPoint")),
              "\t{\n\t\ttemplate \"test/red\"\n\t\tcontrolPoints {\n\t\t\t");
    // Each point: the class name directly followed by its data.
    EXPECT_NE(saved.find("\n\t\t\tarControlPoint( 100 512 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 64 50 50\n"),
              std::string::npos)
        << saved;
    // These seven characters close first the point list and then the road block.
    EXPECT_EQ(saved.substr(saved.size() - 7), "\t\t}\n\t}\n");

    // Comparing one saved text with the next covers all that the format writes, including the
    // second point's fractional 600.5, without naming each field.
    arRoad* again = LoadRoad(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SavedText(*again), saved);
}

TEST_F(RoadTest, WithoutATemplateItUsesTheDefaultOne) {
    // The first pair of braces is the visual node's block, empty here; the second is the road
    // block, with points but no template line.
    arRoad* road = LoadRoad("{ }\n{\n\tcontrolPoints {\n" + Point(0, 0, 0, 10, 1) + "\t}\n}");
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(road->RoadTemplateName().Get().c_str(), "_default");
    // An assertion rather than an expectation, because the next lines dereference the template.
    ASSERT_NE(road->GetTemplate(), nullptr);
    EXPECT_STREQ(road->GetTemplate()->GetName(), "_default");
    EXPECT_EQ(road->GetTemplate()->GetNumStages(), 0);
}

// The template's name is the road's one property beyond the visual node's,
// with its editor metadata; setting it, as an editor does, looks the template
// up and has the strips built again for the new template's stages.
TEST_F(RoadTest, TheTemplateNameIsAnEditablePropertyThatLooksTheTemplateUp) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 512, 0, 64, 50) + Point(900, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    const arProperties::arPropertyTable& table = road->GetProperties();
    // Sixteen properties come from the visual node, so the road's own sits last, at index 16. A
    // property added to either class changes both numbers.
    ASSERT_EQ(table.Num(), 17);
    // The table gives the name in lower case, while the property info below keeps its mixed case.
    EXPECT_EQ(std::string(table.GetName(16)), "roadtemplatename");
    const arProperties::arPropertyInfo* info = nullptr;
    // The pointer stays null if no info bears the name, which the assertion after the loop catches
    // before the metadata is read.
    for (const arProperties::arPropertyInfo* bound : road->GetPropertyInfos())
        if (veStr::Cmp(bound->GetName(), "roadTemplateName") == 0) info = bound;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetWidget(), "edit");
    EXPECT_STREQ(info->GetTypeName(), "string");
    EXPECT_STREQ(info->GetUIPath(), "Image Properties/Road Template");
    EXPECT_STREQ(info->GetDescription(), "Road template name.");
    EXPECT_STREQ(info->FindMetaData("declIdentifier"), "roadTemplate");

    // Strips are built for the old template first, so that the update after the name change has
    // something out of date to replace.
    road->UpdateGeometry(root->GetTerrain(), true, false);
    ASSERT_EQ(road->GetTemplate()->GetNumStages(), 1);
    ASSERT_TRUE(road->GetProperties().SetFromText("roadTemplateName", "test/names"));
    // The template has already changed here, before the geometry is updated again.
    EXPECT_STREQ(road->GetTemplate()->GetName(), "test/names");
    road->UpdateGeometry(root->GetTerrain(), true, false);
    // The first template has one stage, so a strip for stage 3 can only come from a rebuild with
    // the new one.
    EXPECT_NE(road->GetStrip(3, 0), nullptr);
}

TEST_F(RoadTest, ANewRoadWritesNoTemplateLine) {
    // This road is made directly and belongs to no tree, so the test owns it.
    std::unique_ptr<arRoad> road(arRoad::Create());
    road->AppendControlPoint(new arControlPoint);
    std::string saved = SavedText(*road);
    // The search covers the whole saved text, visual block included, so the word may not turn up
    // anywhere in it. Such a block loads again through the fallback to the default template.
    EXPECT_EQ(saved.find("template"), std::string::npos);
    EXPECT_NE(saved.find("\t\tcontrolPoints {\n\t\t\tarControlPoint( 0 0 0 )"), std::string::npos) << saved;
}

// A file that has failed a write, as a full disk leaves it.
class twFailedFile : public twMemoryFile {
public:
    // Writing still works as in the memory file; only the status differs. Save can therefore
    // return false only if it asks the file for its state.
    bool Good() const override { return false; }
};

TEST_F(RoadTest, RoadsAndControlPointsReportAFileThatFailed) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 512, 0, 64, 50) + Point(900, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    // Each object gets its own file, so neither result depends on what the other wrote.
    twFailedFile roadFile, pointFile;
    EXPECT_FALSE(road->Save(roadFile));
    EXPECT_FALSE(road->GetControlPoint(0).Save(pointFile));
}

TEST_F(RoadTest, ACopyHasItsOwnControlPoints) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 512, 0, 64, 50) + Point(900, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    // The cast is needed to reach the road's own methods, and the test owns the clone, which
    // stands outside the tree.
    std::unique_ptr<arRoad> copy(static_cast<arRoad*>(road->Clone()));
    ASSERT_EQ(copy->NumControlPoints(), 2);
    EXPECT_NE(&copy->GetControlPoint(0), &road->GetControlPoint(0));
    // A copied owner pointer would still name the source road, so cloning must point it at the
    // copy.
    EXPECT_EQ(copy->GetControlPoint(0).owner, copy.get());
    // Points are duplicated but the template is shared: both roads hold the same pointer.
    EXPECT_EQ(copy->GetTemplate(), road->GetTemplate());
    // Writing through the copy and reading the source shows that the two points do not share
    // storage.
    copy->GetControlPoint(0).width = 3;
    EXPECT_EQ(road->GetControlPoint(0).width, 64);
    // Only the opening is compared, since the widths, now 3 and 64, make the texts differ further
    // on.
    EXPECT_EQ(SavedText(*road).substr(0, 40), SavedText(*copy).substr(0, 40));
}

// Old road blocks brought up to date by convertSFT hold the template and the
// points without the road block's own braces.
TEST_F(RoadTest, ConvertedOldRoadBlocksLoadAsRoads) {
    veStr old =
        "version 4\n{\n\tmodel \"models/terrain/flat.obj\"\n}\nnode {\n\tname \"Root\"\n\tnode {\n"
        "\t\tname \"track\"\n\t\trenderer road {\n\t\t\t{ alpha 1 }\n\t\t\tconnectables {\n"
        "\t\t\t\tarConnectable_Road {\n\t\t\t\t\ttemplate \"test/red\"\n\t\t\t\t\tcontrolPoints {\n"
        "\t\t\t\t\t\tarControlPoint 0 ( 128 256 0 ) ( 0 0 1 ) 24 ( 200 0 0 ) 60 60 0 0\n"
        "\t\t\t\t\t\tarControlPoint 1 ( 512 384 0 ) ( 0 0 1 ) 20 ( 150 150 0 ) 80 80 0 0\n"
        "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    // Kept in a variable because the lexer reads from it and a failed read prints it.
    veStr converted = ConvertSurfaceTreeText(old);
    root = std::make_unique<arRootNode>();
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(converted.c_str(), converted.Length(), "old.sft"));
    ASSERT_TRUE(root->ReadTree(lexer)) << converted.c_str();
    ASSERT_EQ(root->NumChildren(), 1);
    // The cast gives null for any other renderer class, so the next assertion also proves that the
    // old block became an arRoad.
    auto* road = dynamic_cast<arRoad*>(root->GetChild(0)->GetRenderer());
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(road->RoadTemplateName().Get().c_str(), "test/red");
    ASSERT_EQ(road->NumControlPoints(), 2);
    EXPECT_EQ(road->GetControlPoint(1).position, veVec3(512, 384, 0));
    // The old point gives its direction as ( 150 150 0 ), which is not of unit length. Normalised,
    // x is 150 / sqrt(150² + 150²) = 1 / sqrt(2), about 0.7071.
    EXPECT_NEAR(road->GetControlPoint(1).axes[arControlPoint::FORWARD].x, 1 / std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(road->GetControlPoint(1).width, 20);
    EXPECT_EQ(road->Alpha().Get(), 1);
}

// One malformed input: the block is the text placed inside the renderer's braces, and each listed
// message must have been warned about.
struct FailureCase {
    const char* label;
    std::string block;
    std::vector<std::string> messages;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label; without it a
// failing case would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// The parameter interface is mixed in instead of deriving from TestWithParam, which would bring in
// a second testing::Test base beside the fixture's.
class RoadFailures : public RoadTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(RoadFailures, FailTheTreeWithTheirMessage) {
    const FailureCase& c = GetParam();
    // The block is wrapped in a complete tree so that the error has to travel from the road
    // through its node up to the root's result.
    std::string text = "version 5\n{\n}\narRootNode \"Root\" {\n\tarNode \"road\" {\n\t\trenderer arRoad {\n" +
                       c.block + "\n\t\t}\n\t}\n}\n";
    root = std::make_unique<arRootNode>();
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "roads.sft"));
    EXPECT_FALSE(root->ReadTree(lexer));
    // An expectation rather than an assertion, so one run reports all the messages that are
    // missing.
    for (const std::string& message : c.messages) EXPECT_TRUE(Warned(message)) << message;
}

// NoRoadBlock meets the renderer's closing brace where the second block should open. arSplinePoint
// has no creation function, so a message is wanted from each step that gives up. arRoad can be
// created but is not a point, so it is turned down by its type. In BadPointData the axes lack
// their outer parentheses, so a 0 stands where an inner one should open.
INSTANTIATE_TEST_SUITE_P(
    Blocks, RoadFailures,
    testing::Values(FailureCase{"NoRoadBlock", "{ }", {"arRoad::Load : '{' not found, found '}'"}},
                    FailureCase{"UnknownKeyword", "{ }\n{ lanes 2 }", {"arRoad::Load : unknown keyword 'lanes'"}},
                    FailureCase{"ControlPointsWithoutBrace",
                                "{ }\n{ controlPoints arControlPoint }",
                                {"expected '{' but found 'arControlPoint'"}},
                    FailureCase{"UnregisteredPointClass",
                                "{ }\n{ controlPoints { arSplinePoint ( 1 2 3 ) } }",
                                {"Type 'arSplinePoint' doesn't have a creation function defined",
                                 "Could not create class of type 'arSplinePoint'",
                                 "arRoad::Load : control point 'arSplinePoint' cannot be read"}},
                    FailureCase{"ClassThatIsNoPoint",
                                "{ }\n{ controlPoints { arRoad } }",
                                {"arRoad::Load : 'arRoad' is not a control point class"}},
                    FailureCase{"BadPointData",
                                "{ }\n{ controlPoints { arControlPoint( 1 2 3 )( 0 0 1 ) 4 5 6 } }",
                                {"expected '(' but found '0'"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(RoadTest, GathersTheStagesSurfaceTypesAndDetailTexturesOnce) {
    // The road has no points at all: the names come from the template's stages, not from any
    // strip.
    arRoad* road = LoadRoad(RoadBlock("test/names", ""));
    ASSERT_NE(road, nullptr);
    // A spelling in other case is put in first. The list must still hold one entry with this
    // spelling afterwards, so names are matched without regard to case and the first one stays.
    root->SurfaceTypeNames().Append("gRAVEL");
    road->CollectSurfaceTypes(*root);
    road->CollectDetailTextures(*root);
    const veList<veStr>& types = root->SurfaceTypeNames();
    ASSERT_EQ(types.Num(), 1);
    EXPECT_STREQ(types[0].c_str(), "gRAVEL");
    const veList<veStr>& details = root->DetailTextureNames();
    // The template has at least four stages, as other tests read its stage 3, yet just two names
    // are listed, each once.
    ASSERT_EQ(details.Num(), 2);
    EXPECT_STREQ(details[0].c_str(), "textures/detail/Gravel.tga");
    EXPECT_STREQ(details[1].c_str(), "textures/detail/mud.tga");
}

// A tile as wide as the road has length averageWidth × height / width. For a 256 × 512 image on a
// road 100 wide that is 100 × 512 / 256 = 200 units.
struct RepetitionCase {
    const char* label;
    float length, averageWidth;
    int width, height;
    int repetitions;
    // The expected return value. It is false just for the image without a size; zero length or
    // zero width still counts as measured, with one repetition.
    bool measured;
};

void PrintTo(const RepetitionCase& c, std::ostream* os) { *os << c.label; }

// Needs no road or tree, because Repetitions is called on the class itself.
class RoadRepetitions : public testing::TestWithParam<RepetitionCase> {};

TEST_P(RoadRepetitions, KeepTheTilesAspectAcrossTheAverageWidth) {
    const RepetitionCase& c = GetParam();
    // No case expects -1, so a call that leaves its output unset fails.
    int repetitions = -1;
    EXPECT_EQ(arRoad::Repetitions(c.length, c.averageWidth, c.width, c.height, repetitions), c.measured);
    EXPECT_EQ(repetitions, c.repetitions);
}

// With tiles of 200 units, 1099 / 200 = 5.495 gives 5 and 1100 / 200 = 5.5 gives 6. 90 / 200 =
// 0.45 would round to 0 and is raised to 1. The last case has a ratio of about 1e33, far beyond an
// int, and must be held at 1 << 24 = 16777216.
INSTANTIATE_TEST_SUITE_P(Cases, RoadRepetitions,
                         testing::Values(RepetitionCase{"FiveTilesOf200", 1000, 100, 256, 512, 5, true},
                                         RepetitionCase{"RoundedToTheNearest", 1099, 100, 256, 512, 5, true},
                                         RepetitionCase{"RoundedUp", 1100, 100, 256, 512, 6, true},
                                         RepetitionCase{"ShorterThanHalfATile", 90, 100, 256, 512, 1, true},
                                         RepetitionCase{"NoLength", 0, 100, 256, 512, 1, true},
                                         RepetitionCase{"NoWidth", 1000, 0, 256, 512, 1, true},
                                         RepetitionCase{"NoImage", 1000, 100, 0, 0, 1, false},
                                         RepetitionCase{"FarBeyondAnyCount", 1e30f, 1e-3f, 1, 1, 1 << 24, true}),
                         [](const testing::TestParamInfo<RepetitionCase>& info) {
                             // The labels become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores and no duplicates.
                             return std::string(info.param.label);
                         });

TEST_F(RoadTest, OneControlPointHasNoStrip) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(500, 500, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), true, false);
    // A segment needs two points, so n points give n - 1 strips per stage and a single point gives
    // none.
    EXPECT_EQ(road->GetStrip(0, 0), nullptr);
}

TEST_F(RoadTest, StripsAreFourCurvesOf33SamplesJoinedByQuads) {
    // Tiling: the traced fields stay as the terrain gave them.
    arRoad* road = LoadRoad(RoadBlock("test/tiled", Point(100, 512, 0, 64, 50) + Point(900, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), false, false);
    // The first argument is the stage and the second the segment. Asking for the segment after the
    // last, as below, yields null.
    const arRoadStrip* strip = road->GetStrip(0, 0);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(road->GetStrip(0, 1), nullptr);
    // 33 samples × 4 curves = 132 vertices, stored sample by sample, so sample k of curve i is at
    // k * 4 + i.
    ASSERT_EQ(strip->vertices.Num(), 132);
    // 32 steps × 3 gaps between curves = 96 quads, each of two triangles: 96 × 6 = 576.
    ASSERT_EQ(strip->indexes.Num(), 576);
    // Every quad joins samples k, k + 1 of curves i, i + 1 with two triangles.
    std::vector<int> uses(132, 0);
    for (uint32_t index : strip->indexes) {
        // Must stop the test, since the next line uses the index to write into the vector.
        ASSERT_LT(index, 132u);
        ++uses[index];
    }
    // The quad's diagonal runs between vertices 1 and 4 and so misses vertex 0. With the other
    // diagonal the corner would belong to two triangles.
    EXPECT_EQ(uses[0], 1);  // a corner of the strip: one triangle
    EXPECT_EQ(uses[5], 6);  // inside: six triangles meet
    EXPECT_EQ(uses[131], 1);
    // Curve i runs at offset -1 + 2i/3: from y = 512 + 32 down to 512 - 32.
    for (int k = 0; k < 33; ++k)
        for (int i = 0; i < 4; ++i) {
            const veTerrainVertex& vertex = strip->vertices[k * 4 + i];
            // The four curves lie at y = 544, 522.67, 501.33 and 480.
            EXPECT_NEAR(vertex.position[1], 512 + 32 - 64 * i / 3.0f, 1e-3f);
            EXPECT_NEAR(vertex.position[2], 0, 1e-4f);
            // The terrain's vertex there: Broadmap coordinates and a normal.
            EXPECT_NEAR(vertex.st[1], 1 - vertex.position[1] / terrainSize, 1e-5f);
            EXPECT_NEAR(vertex.normal[2], 1, 1e-5f);
        }
}

// A curved segment's strip lies on the Bezier curve the segment defines, at
// each lateral offset; the flattened strip lies at its Broadmap coordinates
// (which a tiling stage keeps).
TEST_F(RoadTest, ACurvedStripFollowsItsBezierCurves) {
    // The points differ in width, length and height, so a mix-up between the two ends would show.
    // Their heights, 30 and -45, are not looked for in the strip: only x and y are compared with
    // the curve, as z comes from the terrain.
    arRoad* road = LoadRoad(RoadBlock("test/tiled", Point(150, 200, 30, 80, 300) + Point(850, 700, -45, 40, 200)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), false, false);
    const arControlPoint& a = road->GetControlPoint(0);
    const arControlPoint& b = road->GetControlPoint(1);
    // Copied because the second update builds the strip anew, and the draped coordinates are
    // needed for comparison after it.
    std::vector<veTerrainVertex> draped(road->GetStrip(0, 0)->vertices.begin(), road->GetStrip(0, 0)->vertices.end());
    for (int k = 0; k < 33; ++k)
        for (int i = 0; i < 4; ++i) {
            veVec3 expected = SegmentPoint(a, b, -1 + 2 * i / 3.0f, k / 32.0f);
            const veTerrainVertex& vertex = draped[size_t(k * 4 + i)];
            ASSERT_NEAR(vertex.position[0], expected.x, 2e-3f) << k << ", " << i;
            ASSERT_NEAR(vertex.position[1], expected.y, 2e-3f) << k << ", " << i;
        }

    // True asks for the flattened strip instead of the draped one.
    road->UpdateGeometry(root->GetTerrain(), true, false);
    const veList<veTerrainVertex>& flat = road->GetStrip(0, 0)->vertices;
    for (int v = 0; v < flat.Num(); ++v) {
        EXPECT_NEAR(flat[v].position[0], terrainSize * draped[size_t(v)].st[0], 1e-3f);
        // The second coordinate falls as y grows, being 1 - y / terrainSize, so the flattened
        // strip is mirrored in y against the draped one.
        EXPECT_NEAR(flat[v].position[1], terrainSize * draped[size_t(v)].st[1], 1e-3f);
        EXPECT_EQ(flat[v].position[2], 0);
    }
}

TEST_F(RoadTest, ASampleOffTheTerrainKeepsOnlyItsCurvePoint) {
    // The second point lies beyond the terrain's east edge. A tiling stage
    // keeps the traced fields as they are, the road's coordinates aside.
    arRoad* road = LoadRoad(RoadBlock("test/tiled", Point(900, 512, 0, 64, 50) + Point(1300, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), false, false);
    const arRoadStrip* strip = road->GetStrip(0, 0);
    ASSERT_NE(strip, nullptr);
    // The last sample, k = 32, on curve 1: it lies exactly at the second point's x of 1300.
    const veTerrainVertex& missed = strip->vertices[32 * 4 + 1];
    EXPECT_EQ(missed.position[0], 1300);
    EXPECT_NEAR(missed.position[1], 512 + 32 - 64 / 3.0f, 1e-3f);
    EXPECT_EQ(missed.position[2], 0);
    // The first two tangent fields are left out of the list because they hold the road's own
    // coordinates under a tiling stage.
    for (float field : {missed.normal[0], missed.normal[1], missed.normal[2], missed.tangent[2], missed.tangent[3],
                        missed.st[0], missed.st[1], missed.spare[0], missed.spare[1]})
        EXPECT_EQ(field, 0);
    // Sample 0 of the same curve, at x = 900, is still on the terrain and serves as the
    // counterpart.
    const veTerrainVertex& hit = strip->vertices[1];
    EXPECT_NEAR(hit.st[0], 900 / terrainSize, 1e-5f);
    EXPECT_NEAR(hit.normal[2], 1, 1e-5f);
}

// Along the road, the coordinates grow with the distance travelled and carry
// on from one segment to the next; across, they are 0, 1/3, 2/3, 1.
TEST_F(RoadTest, RoadCoordinatesRunOnFromSegmentToSegment) {
    arRoad* road = LoadRoad(RoadBlock(
        "test/ramp", Point(100, 300, 0, 64, 100) + Point(500, 500, 60, 64, 150) + Point(900, 400, -20, 64, 100)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), true, false);
    // The ramp image is 64 wide and 256 long: a tile is 256 units along a road 64 wide.
    int repetitions = road->GetRepetitions(0);
    const arRoadStrip* first = road->GetStrip(0, 0);
    const arRoadStrip* second = road->GetStrip(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Reads curve 0 only; the loop below checks that the other three curves agree with it at each
    // sample.
    auto along = [](const arRoadStrip& strip, int k) { return strip.vertices[k * 4].st[1]; };
    EXPECT_EQ(along(*first, 0), 0);
    // Compared exactly: the two strips meet at this sample, and any difference would show as a
    // jump in the image.
    EXPECT_EQ(along(*first, 32), along(*second, 0));
    // The whole road takes a whole number of tiles, so the last coordinate equals the repetition
    // count.
    EXPECT_NEAR(along(*second, 32), float(repetitions), 1e-4f);
    for (const arRoadStrip* strip : {first, second})
        for (int k = 0; k < 33; ++k) {
            if (k > 0) {
                // Strictly greater, so no step between two samples may be squeezed to nothing.
                EXPECT_GT(along(*strip, k), along(*strip, k - 1));
            }
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(strip->vertices[k * 4 + i].st[0], float(i) / 3.0f);
                EXPECT_EQ(strip->vertices[k * 4 + i].st[1], along(*strip, k));
            }
        }
    // Guards the test's own setup: the straight distances between the points are already about 447
    // + 412 units, so a count of one would mean that the road was not measured.
    EXPECT_GE(repetitions, 2);
}

TEST_F(RoadTest, TilingStagesKeepTheBroadmapCoordinatesAndCarryTheRoadsInTheirVectors) {
    arRoad* road = LoadRoad(RoadBlock("test/tiled", Point(100, 512, 0, 64, 100) + Point(900, 512, 0, 64, 100)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), false, false);
    const arRoadStrip* strip = road->GetStrip(0, 0);
    ASSERT_NE(strip, nullptr);
    // Measured on the 64 × 64 distribution: 800 units at 64 a tile.
    EXPECT_EQ(road->GetRepetitions(0), 13);
    for (int k = 0; k < 33; ++k)
        for (int i = 0; i < 4; ++i) {
            const veTerrainVertex& vertex = strip->vertices[k * 4 + i];
            EXPECT_NEAR(vertex.st[0], vertex.position[0] / terrainSize, 1e-5f);
            EXPECT_EQ(vertex.tangent[0], float(i) / 3.0f);
            // Along a straight road the distance travelled is the distance along x.
            EXPECT_NEAR(vertex.tangent[1], 13 * (vertex.position[0] - 100) / 800, 1e-3f);
        }
}

TEST_F(RoadTest, AStageWithoutItsTileImageIsLaidOnceWithAWarning) {
    arRoad* road = LoadRoad(RoadBlock("test/names", Point(100, 512, 0, 64, 100) + Point(900, 512, 0, 64, 100)));
    ASSERT_NE(road, nullptr);
    road->UpdateGeometry(root->GetTerrain(), true, false);
    // The count falls back to 1, so the stage still has a usable value.
    EXPECT_EQ(road->GetRepetitions(0), 1);
    EXPECT_TRUE(Warned("arRoad: stage 0 of road template 'test/names' has no diffuse image"));
    // The last stage has its image: 800 units of a square tile 64 wide.
    EXPECT_EQ(road->GetRepetitions(3), 13);
}

TEST_F(RoadTest, WithoutTerrainThereAreNoStrips) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 512, 0, 64, 50) + Point(900, 512, 0, 64, 50)));
    ASSERT_NE(road, nullptr);
    // The road's points are valid, so the missing terrain is the only reason for having no strip.
    road->UpdateGeometry(EmptyTree().GetTerrain(), true, true);
    EXPECT_EQ(road->GetStrip(0, 0), nullptr);
    // The same road is given a terrain afterwards: the failed update must not keep it from
    // building strips later.
    road->UpdateGeometry(root->GetTerrain(), true, false);
    EXPECT_NE(road->GetStrip(0, 0), nullptr);
}

}  // namespace
