// The winding projector's block in and out: the point keywords, the count and
// the points beyond it, the messages of a missing or unclosed block, the exact
// text it writes, its properties' editor metadata and its copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/ve_lexer.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "support/memory_file.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_winding_projector.h"

using namespace arSurfaceTree;

namespace {

// Offers two ways in: Projector for tests that look at the object that was read, and Loads for
// tests that only ask whether reading succeeds.
class WindingProjectorFile : public twRendererTest {
protected:
    // The projector block's text after an empty visual block.
    static std::unique_ptr<arWindingProjector> Projector(const std::string& block) {
        // The braces are added here, so callers pass only the block's contents.
        return ReadRenderer<arWindingProjector>("{ }\n{ " + block + " }");
    }
    // Loads text as a projector's renderer blocks; whether the load succeeded.
    bool Loads(const std::string& text) {
        std::unique_ptr<arWindingProjector> projector(arWindingProjector::Create());
        veLexer lexer(arRootNode::treeLexerFlags);
        // Load runs only if the lexer accepted the text, so false can come from either step. The
        // tests that expect false also check the warning, which shows that Load was the one to
        // fail.
        return lexer.LoadMemory(text.data(), int(text.size()), "projector.sft") && projector->Load(lexer);
    }
};

TEST_F(WindingProjectorFile, PointKeywordsAreTakenByTheirPrefix) {
    // The origin's keyword is in capitals and one point's in lower case, and the points are
    // numbered 7, not at all, and 0, so neither case nor number can be what places them.
    auto projector = Projector(
        "PROJECTIONORIGIN ( 1 2 300 ) projectionWindingCount 3\n"
        "projectionWindingVertex7 ( 10 20 5 0.5 0.25 )\n"
        "projectionwindingvertex ( 30 20 5 1 0 )\n"
        "projectionWindingVertex0 ( 30 40 5 1 1 )\n"
        "projectionIsParallel projectionTexCoordsFromMesh somethingElse 12");
    const veWinding& polygon = projector->Polygon();
    // Points are stored in the order they are read: the one marked 7 becomes index 0 and the one
    // marked 0 becomes index 2.
    ASSERT_EQ(polygon.NumPoints(), 3);
    EXPECT_EQ(polygon[0], veVec5(10, 20, 5, 0.5f, 0.25f)) << "the digit 7 is not checked";
    EXPECT_EQ(polygon[1], veVec5(30, 20, 5, 1, 0));
    EXPECT_EQ(projector->Origin().Get(), veVec3(1, 2, 300));
    // projectionWindingCount ends up in the numSides property, the same one the editor shows as a
    // slider.
    EXPECT_EQ(projector->NumSides().Get(), 3);
    // The two flags are bare keywords: being present makes them true, and the next keyword follows
    // at once with no value to read.
    EXPECT_TRUE(projector->Parallel().Get());
    EXPECT_TRUE(projector->TcFromMesh().Get());
    // The one unknown keyword and its value are skipped with one warning.
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_NE(console.warnings[0].find("unknown keyword 'somethingElse'"), std::string::npos) << console.warnings[0];
}

TEST_F(WindingProjectorFile, PointsBeyondTheCountAreDroppedWithAWarning) {
    auto projector = Projector(
        "projectionWindingCount 2 projectionWindingVertex0 ( 0 0 0 0 0 ) projectionWindingVertex1 ( 1 0 0 0 0 )"
        " projectionWindingVertex2 ( 1 1 0 0 0 ) projectionWindingVertex3 ( 0 1 0 0 0 )");
    // Four points against a count of 2: the first two are kept, and the third and fourth are
    // dropped with one warning each, which gives the two equal messages below.
    EXPECT_EQ(projector->Polygon().NumPoints(), 2);
    EXPECT_EQ(console.warnings,
              std::vector<std::string>(2,
                                       "arWindingProjector::Load: Found more winding verts than expected "
                                       "( projectionWindingCount = 2 )"));
    // Points before any count are beyond a count of 0.
    console.Clear();
    // The count must come before the points. Here none was given, so even the first point is too
    // many and the polygon stays empty.
    EXPECT_EQ(Projector("projectionWindingVertex0 ( 0 0 0 0 0 )")->Polygon().NumPoints(), 0);
    EXPECT_TRUE(Warned("( projectionWindingCount = 0 )"));
}

TEST_F(WindingProjectorFile, AMissingOrUnclosedBlockFailsTheLoad) {
    // The visual block reads well, then the projector expects its opening brace and meets a
    // keyword, which the warning quotes.
    EXPECT_FALSE(Loads("{ }\nprojectionOrigin ( 0 0 0 ) }"));
    EXPECT_TRUE(Warned("arWindingProjector::Load : '{' not found, found 'projectionOrigin'"));
    console.Clear();
    // The count is read, but the text ends before the closing brace, so the load fails instead of
    // keeping what was read so far.
    EXPECT_FALSE(Loads("{ }\n{ projectionWindingCount 3"));
    EXPECT_TRUE(Warned("arWindingProjector::Load: Unexpected EOF."));
    console.Clear();
    // The text ends after the visual block, so the token found is empty. A missing projector block
    // is an error, not a projector with default values.
    EXPECT_FALSE(Loads("{ }"));
    EXPECT_TRUE(Warned("arWindingProjector::Load : '{' not found, found ''"));
}

TEST_F(WindingProjectorFile, WritesItsBlockAfterTheVisualBlock) {
    // Two values have more digits than are written out: 256.0000004 is saved as 256 and
    // 0.333333333 as 0.333333. Whole numbers are saved without a decimal point.
    auto projector = Projector(
        "projectionOrigin ( 12.5 -3 256.0000004 ) projectionWindingCount 3 projectionWindingVertex0 ( 1 2 3 0 1 )"
        " projectionWindingVertex1 ( 4.25 2 3 1 1 ) projectionWindingVertex2 ( 4.25 6.125 3 1 0.333333333 )"
        " projectionIsParallel");
    std::string saved = SavedText(*projector);
    // Cuts off the visual block, so the comparison covers only the projector's own text. If the
    // header were missing, find would give npos and substr would throw, failing the test.
    std::string block = saved.substr(saved.find("\t{\t//arWindingProjector"));
    // The match is exact down to the space that ends each point's line, which the origin and count
    // lines don't have. projectionTexCoordsFromMesh is absent because that flag was not set.
    EXPECT_EQ(block,
              "\t{\t//arWindingProjector\n"
              "\t\tprojectionOrigin ( 12.5 -3 256 )\n"
              "\t\tprojectionWindingCount 3\n"
              "\t\tprojectionWindingVertex0 ( 1 2 3 0 1 ) \n"
              "\t\tprojectionWindingVertex1 ( 4.25 2 3 1 1 ) \n"
              "\t\tprojectionWindingVertex2 ( 4.25 6.125 3 1 0.333333 ) \n"
              "\t\tprojectionIsParallel\n"
              "\t}\n");
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" check.
    EXPECT_EQ(saved.rfind("\t{\n", 0), 0u) << "the visual block comes first";

    // What it wrote reads back to the same.
    auto again = ReadRenderer<arWindingProjector>(saved);
    // The saved texts are compared, not the numbers first read: digits were already lost in the
    // first save, and a second one must lose nothing more.
    EXPECT_EQ(SavedText(*again), saved);
}

TEST_F(WindingProjectorFile, PropertiesAndTheirEditorMetadata) {
    std::unique_ptr<arWindingProjector> projector(arWindingProjector::Create());
    struct Row {
        const char* name;
        const char* widget;
        const char* type;
        const char* path;
        const char* description;
        // Only the keys listed here are checked, so an additional key on a property would pass
        // unnoticed.
        std::vector<std::pair<const char*, const char*>> extra;
    };
    const Row rows[] = {
        {"origin", "edit", "vec3", "Properties/Projector/Origin", "Origin of the projector", {}},
        {"parallel",
         "check",
         "bool",
         "Properties/Projector/Parallel",
         "The projector follows a parallel projection.",
         {{"showText", ""}, {"checkedText", "Parallel"}, {"uncheckedText", "Projected"}}},
        {"numSides",
         "slider",
         "int",
         "Properties/Projector/Num. Sides",
         "Number of sides that are projected through.",
         {{"useredit", ""}, {"step", "1"}, {"digits", "0"}, {"range", "3|32|"}}},
        {"tcFromMesh",
         "check",
         "bool",
         "Properties/Projector/Tex. Coords",
         "If true the projector gets its texture coordinates from the base model.",
         {{"showText", ""}, {"checkedText", "From Model"}, {"uncheckedText", "Generated"}}},
    };
    const auto& infos = projector->GetPropertyInfos();
    // Guards the index below, which counts back from the end and would be negative with fewer than
    // four entries.
    ASSERT_GE(infos.Num(), 4);
    for (int i = 0; i < 4; ++i) {
        // The projector's own properties are the last four, after the inherited ones. With 20
        // entries, for example, they would be at 16 to 19, in the order of rows.
        const arProperties::arPropertyInfo& info = *infos[infos.Num() - 4 + i];
        const Row& row = rows[i];
        EXPECT_STREQ(info.GetName(), row.name);
        EXPECT_STREQ(info.GetWidget(), row.widget) << row.name;
        EXPECT_STREQ(info.GetTypeName(), row.type) << row.name;
        EXPECT_STREQ(info.GetUIPath(), row.path) << row.name;
        EXPECT_STREQ(info.GetDescription(), row.description) << row.name;
        for (const auto& [key, value] : row.extra)
            EXPECT_STREQ(info.FindMetaData(key), value) << row.name << " " << key;
    }
    // Beyond the descriptions, the names must reach real properties, with the text parsed to each
    // one's type: three numbers for the vec3, one for the int.
    ASSERT_TRUE(projector->SetPropertyFromText("origin", "1 2 3"));
    ASSERT_TRUE(projector->SetPropertyFromText("numSides", "5"));
    EXPECT_EQ(projector->Origin().Get(), veVec3(1, 2, 3));
    EXPECT_EQ(projector->NumSides().Get(), 5);
}

TEST_F(WindingProjectorFile, ACopyHasThePropertiesAndThePolygon) {
    auto projector = Projector(
        "projectionOrigin ( 5 5 90 ) projectionWindingCount 3 projectionWindingVertex0 ( 0 0 0 0 0 )"
        " projectionWindingVertex1 ( 10 0 0 1 0 ) projectionWindingVertex2 ( 10 10 0 1 1 ) projectionIsParallel");
    // Clone's result is cast down to the projector's class, which holds because the object cloned
    // is one, and the unique_ptr takes ownership of it.
    std::unique_ptr<arWindingProjector> copy(static_cast<arWindingProjector*>(projector->Clone()));
    // Comparing the saved texts covers the origin, count, points and flag in one step.
    EXPECT_EQ(SavedText(*copy), SavedText(*projector));
    // The change is made on the copy and looked for in the source: if the two shared storage, the
    // source's flag would turn false as well.
    ASSERT_TRUE(copy->SetPropertyFromText("parallel", "0"));
    EXPECT_TRUE(projector->Parallel().Get()) << "the copy's properties are its own";
}

}  // namespace
