// Geometry-based distributions: the band parameters the program gets, the
// properties' keywords, clamp and editor metadata, sharing of equal sources,
// and the masks drawn on real GL over terrains of known slopes and heights.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/host_utility.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "support/host_test.h"
#include "support/memory_file.h"
#include "support/terrain_obj.h"
#include "support/test_compile.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/renderers/ar_geometry_based.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// An arImage is given back through Release, not delete. Holding it in an ImagePtr releases it on
// any way out of a test, a failed ASSERT included; a null ImagePtr never calls the deleter.
struct ImageDeleter {
    void operator()(arImage* image) const { image->Release(); }
};
using ImagePtr = std::unique_ptr<arImage, ImageDeleter>;

// --- the program's parameters ---

struct BandCase {
    const char* label;
    arGeometryParameters parameters;
    // In each vector the first component is the edge itself. The second is one over the ramp's
    // width for a soft edge and 1 for a hard one; the last two are 0, -1 for a hard edge and 0, 0
    // for a soft one.
    arGeometryBands expected;
};

// Limits that are not listed keep their defaults, which are off. A limit is written as enabled,
// value, fuzziness.
arGeometryParameters WithLimits(std::initializer_list<std::pair<arGeometryLimitIndex, arGeometryLimit>> limits) {
    arGeometryParameters parameters;
    for (const auto& [index, limit] : limits) parameters.limits[index] = limit;
    return parameters;
}

// EXPECT rather than ASSERT, so that one run reports all wrong components of a case, with the
// label and edge to find it by.
void ExpectSame(const veVec4& actual, const veVec4& expected, const char* label, const char* edge) {
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << label << ", " << edge << " component " << i;
}

// A ramp is the fuzziness times the distance between the two edges. With altitudes 100 to 300 and
// 0.25 it is 50 high, giving 1/50; with slopes 20 to 60, 0.1 gives 4 degrees and 0.5 gives 20. A
// disabled limit falls back to the end of its range: the terrain's -12 or 340 for altitude, 0 or
// 180 degrees for slope. So a lower altitude of 40 alone has 340 - 40 = 300 above it, and 0.5 of
// that is 150.
TEST(GeometryBasedBands, TheProgramsParametersForEachLimit) {
    // A terrain from -12 to 340 high.
    const BandCase cases[] = {
        {"all limits off", arGeometryParameters(), {{-12, 1, 0, -1}, {340, 1, 0, -1}, {0, 1, 0, -1}, {180, 1, 0, -1}}},
        {"a hard lower and a soft upper altitude",
         WithLimits({{LOWER_ALTITUDE, {true, 100, 0}}, {UPPER_ALTITUDE, {true, 300, 0.25f}}}),
         {{100, 1, 0, -1}, {300, 1.0f / 50, 0, 0}, {0, 1, 0, -1}, {180, 1, 0, -1}}},
        {"a soft lower altitude ramps over the terrain's own height above it",
         WithLimits({{LOWER_ALTITUDE, {true, 40, 0.5f}}}),
         {{40, 1.0f / 150, 0, 0}, {340, 1, 0, -1}, {0, 1, 0, -1}, {180, 1, 0, -1}}},
        {"soft slopes",
         WithLimits({{LOWER_SLOPE, {true, 20, 0.1f}}, {UPPER_SLOPE, {true, 60, 0.5f}}}),
         {{-12, 1, 0, -1}, {340, 1, 0, -1}, {20, 1.0f / 4, 0, 0}, {60, 1.0f / 20, 0, 0}}},
        {"a fuzziness on a disabled limit is not used",
         WithLimits({{UPPER_SLOPE, {false, 60, 0.5f}}}),
         {{-12, 1, 0, -1}, {340, 1, 0, -1}, {0, 1, 0, -1}, {180, 1, 0, -1}}},
        // Without width a ramp would divide by zero: the edges stay hard.
        {"a band without width",
         WithLimits({{LOWER_SLOPE, {true, 30, 0.5f}}, {UPPER_SLOPE, {true, 30, 0.5f}}}),
         {{-12, 1, 0, -1}, {340, 1, 0, -1}, {30, 1, 0, -1}, {30, 1, 0, -1}}},
        {"a band upside down",
         WithLimits({{LOWER_ALTITUDE, {true, 300, 0.2f}}, {UPPER_ALTITUDE, {true, 100, 0.2f}}}),
         {{300, 1, 0, -1}, {100, 1, 0, -1}, {0, 1, 0, -1}, {180, 1, 0, -1}}},
    };
    for (const BandCase& c : cases) {
        // Bands is called without an object and gets the terrain's lowest and highest points as
        // numbers, so these cases need no host, terrain or GL.
        arGeometryBands bands = arGeometryBased::Bands(c.parameters, -12, 340);
        ExpectSame(bands.lowerAltitude, c.expected.lowerAltitude, c.label, "lower altitude");
        ExpectSame(bands.upperAltitude, c.expected.upperAltitude, c.label, "upper altitude");
        ExpectSame(bands.lowerSlope, c.expected.lowerSlope, c.label, "lower slope");
        ExpectSame(bands.upperSlope, c.expected.upperSlope, c.label, "upper slope");
    }
}

// --- properties and sources ---

class GeometryBasedTest : public twHostTest {
protected:
    GeometryBasedTest() : twHostTest({}, twRenderers) {}

    // Puts the keywords into a complete image block and loads it the way a document would. The
    // result is null when the lexer or the image refuses the text, so tests of good input must
    // check the pointer before they use Source or Properties.
    ImagePtr Read(const std::string& keywords) {
        std::string text = "image arGeometryBased_Properties { " + keywords + " }";
        veLexer lexer(LexNoFatalErrors);
        ImagePtr image(arImage::Create());
        if (!lexer.LoadMemory(text.c_str(), int(text.size()), "test.sft") || !image->Load(lexer)) return nullptr;
        return image;
    }
    // Null when the image's source is of another class. Ask again after changing a property, since
    // the image may then use a different source.
    static arGeometryBased* Source(const ImagePtr& image) { return dynamic_cast<arGeometryBased*>(image->GetSource()); }
    // Casting to a reference throws on a wrong class instead of giving null, so a test can't go on
    // with the wrong properties.
    static arGeometryBased_Properties& Properties(const ImagePtr& image) {
        return dynamic_cast<arGeometryBased_Properties&>(*image->GetImageProperties());
    }
};

TEST_F(GeometryBasedTest, KeywordsAreReadInAnyCaseAndWrittenInOrder) {
    ImagePtr image = Read(
        "CLAMP 2 resolution 512 minslope 30 0.125 MAXALTITUDE 900.5 0 minSlopeEnabled 1 "
        "maxAltitudeEnabled 1 minAltitude -4 0.5");
    ASSERT_TRUE(image);
    arGeometryParameters parameters = Properties(image).GetParameters();
    EXPECT_EQ(parameters.resolution, 512);
    EXPECT_TRUE(parameters.limits[LOWER_SLOPE] == (arGeometryLimit{true, 30, 0.125f}));
    EXPECT_TRUE(parameters.limits[UPPER_ALTITUDE] == (arGeometryLimit{true, 900.5f, 0}));
    // The value and the switch are separate keywords: -4 and 0.5 are kept although nothing enables
    // this limit.
    EXPECT_TRUE(parameters.limits[LOWER_ALTITUDE] == (arGeometryLimit{false, -4, 0.5f}));
    EXPECT_TRUE(parameters.limits[UPPER_SLOPE] == arGeometryLimit());

    twMemoryFile file;
    ASSERT_TRUE(image->Save(file));
    // Saving follows a fixed order, not the order read, and writes untouched limits too: maxSlope
    // appears as 0 0 and its switch as 0.
    EXPECT_EQ(file.Text(),
              "image arGeometryBased_Properties {\n\tclamp 2\n\tresolution 512\n\tminAltitude -4 0.5\n"
              "\tmaxAltitude 900.5 0\n\tminSlope 30 0.125\n\tmaxSlope 0 0\n\tminAltitudeEnabled 0\n"
              "\tmaxAltitudeEnabled 1\n\tminSlopeEnabled 1\n\tmaxSlopeEnabled 0\n}\n");
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(GeometryBasedTest, DefaultsAndAMadeSource) {
    ImagePtr image = Read("");
    ASSERT_TRUE(image);
    EXPECT_TRUE(Properties(image).GetParameters() == arGeometryParameters());
    // A source made directly, without any properties, has to start from the same defaults as an
    // image read from an empty block.
    arGeometryBased made;
    EXPECT_EQ(made.GetWidth(), 256);
    EXPECT_EQ(made.GetHeight(), 256);
    EXPECT_EQ(made.GetComponents(), 1);
    EXPECT_TRUE(made.GetParameters() == arGeometryParameters());
}

TEST_F(GeometryBasedTest, AResolutionAboveTheLargestImageSizeIsClamped) {
    // The cases below are chosen around this limit: 2049 is the first value to be clamped and 2048
    // the last to pass. With another limit their expectations would mean nothing, so the test
    // stops here.
    ASSERT_EQ(arSurfaceTree::imageOptions.largestImageSize, 2048);
    struct Case {
        const char* resolution;
        int read;
        bool warned;
    };
    for (const Case& c :
         {Case{"8192", 2048, true}, Case{"2049", 2048, true}, Case{"2048", 2048, false}, Case{"100", 100, false}}) {
        // Without this the warning from 2049 would still be there when 2048 is checked for having
        // none.
        console.Clear();
        ImagePtr image = Read(std::string("resolution ") + c.resolution);
        ASSERT_TRUE(image) << c.resolution;
        // A size within the limit is taken as it is: 100 stays 100 and is not rounded to a power
        // of two.
        EXPECT_EQ(Source(image)->GetWidth(), c.read) << c.resolution;
        EXPECT_EQ(Warned("arGeometryBased_Properties::ParseKey : resolution > GL_MAX_TEXTURE_SIZE, clamping"), c.warned)
            << c.resolution;
    }
}

TEST_F(GeometryBasedTest, BadBlocksFailWithTheClassesMessages) {
    // The block starts with a valid keyword, so this also shows that one unknown keyword makes the
    // whole load fail.
    EXPECT_FALSE(Read("minSlope 30 0 height 5"));
    EXPECT_TRUE(Warned("arGeometryBased_Properties::Load : Unknown keyword 'height'"));
    veLexer lexer(LexNoFatalErrors);
    // Read always adds the closing brace, so the unfinished block is loaded by hand. The length
    // leaves out the string's terminating zero.
    const char text[] = "image arGeometryBased_Properties { resolution 64";
    ASSERT_TRUE(lexer.LoadMemory(text, int(sizeof(text) - 1), "test.sft"));
    ImagePtr image(arImage::Create());
    EXPECT_FALSE(image->Load(lexer));
    EXPECT_TRUE(Warned("arGeometryBased_Properties::Load : EOF without closing brace"));
}

TEST_F(GeometryBasedTest, EqualParametersShareASourceWhateverTheirClamp) {
    // The first two differ just in their clamp, the third in its fuzziness of 0.2. Three images
    // therefore need two sources.
    ImagePtr first = Read("resolution 128 minSlope 30 0.1 minSlopeEnabled 1");
    ImagePtr second = Read("clamp 1 resolution 128 minSlope 30 0.1 minSlopeEnabled 1");
    ImagePtr other = Read("resolution 128 minSlope 30 0.2 minSlopeEnabled 1");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(Source(first), Source(second));
    // One reference for each of the two images; the manager's own list does not add to the count.
    EXPECT_EQ(Source(first)->GetReferenceCount(), 2);
    EXPECT_NE(Source(other), Source(first));
    EXPECT_EQ(arImageSourceManager::Get().NumSources("arGeometryBased"), 2);

    // A parameter change gives the changed image its own source; the other keeps the shared one.
    arGeometryBased* shared = Source(first);
    // With 0.2 the second image's parameters equal those of the third, so it moves to that
    // existing source instead of making one more. The source it leaves drops from two references
    // to one.
    Properties(second).Fuzziness(LOWER_SLOPE).Set(0.2f);
    EXPECT_EQ(Source(second), Source(other));
    EXPECT_EQ(Source(first), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
}

TEST_F(GeometryBasedTest, EditorsSeeEachLimitAsOneCompoundWidget) {
    ImagePtr image = Read("");
    ASSERT_TRUE(image);
    struct Row {
        const char* widget;
        const char* path;
        const char* description;
        const char* fields[3];
    };
    // The rows stand in the order in which the properties are registered: both lower limits come
    // before both upper ones. The empty field list of the first row becomes null pointers, which
    // the loop below uses to skip the metadata checks.
    const Row expected[] = {
        {"edit", "Image Properties/Resolution", "Width and height of the output.", {}},
        {"geometryParms",
         "Image Properties/Altitude Properties/Altitude Lower",
         "Altitude.",
         {"minAltitudeEnabled", "minAltitude", "minAltitudeFuzziness"}},
        {"geometryParms",
         "Image Properties/Slope Properties/Slope Lower",
         "Slope.",
         {"minSlopeEnabled", "minSlope", "minSlopeFuzziness"}},
        {"geometryParms",
         "Image Properties/Altitude Properties/Altitude Upper",
         "Altitude.",
         {"maxAltitudeEnabled", "maxAltitude", "maxAltitudeFuzziness"}},
        {"geometryParms",
         "Image Properties/Slope Properties/Slope Upper",
         "Slope.",
         {"maxSlopeEnabled", "maxSlope", "maxSlopeFuzziness"}},
    };
    const auto& infos = Properties(image).GetPropertyInfos();
    ASSERT_EQ(infos.Num(), 1 + 5);  // the clamp choice, then these
    for (int i = 0; i < 5; ++i) {
        // Index 0 is the clamp choice, so row i belongs to info i + 1.
        const arProperties::arPropertyInfo& info = *infos[i + 1];
        const Row& row = expected[i];
        EXPECT_STREQ(info.GetWidget(), row.widget) << i;
        EXPECT_STREQ(info.GetUIPath(), row.path) << i;
        EXPECT_STREQ(info.GetDescription(), row.description) << i;
        if (row.fields[0] == nullptr) continue;
        EXPECT_STREQ(info.FindMetaData("enabled"), row.fields[0]) << i;
        EXPECT_STREQ(info.FindMetaData("value"), row.fields[1]) << i;
        EXPECT_STREQ(info.FindMetaData("fuzziness"), row.fields[2]) << i;
    }
    // Every sub-field is a property of the image's properties, settable by name.
    ASSERT_TRUE(Properties(image).SetPropertyFromText("maxSlopeFuzziness", "0.75"));
    // The three parts of a limit are set one at a time and in no special order. The source is
    // fetched after the last of them, because a change of parameters can give the image another
    // one.
    ASSERT_TRUE(Properties(image).SetPropertyFromText("maxSlopeEnabled", "1"));
    ASSERT_TRUE(Properties(image).SetPropertyFromText("maxSlope", "40"));
    EXPECT_TRUE(Source(image)->GetParameters().limits[UPPER_SLOPE] == (arGeometryLimit{true, 40, 0.75f}));
}

// --- masks on real GL ---

// Terraces 2048 units square, the profile running along x: flat ground up to
// x = 512, a ramp of 30 degrees to 1024, a plateau to 1536, a ramp of 60
// degrees to the east edge. Each crease is a strip 0.1 units wide, so that
// the normals turn within one texel at 2048 texels.
constexpr float terraceSize = 2048;
// Namespace constants computed at run time are initialised in the order they are written, so tan30
// has to stand before plateau, which uses it.
const float tan30 = std::tan(float(M_PI) / 6), tan60 = std::tan(float(M_PI) / 3);
// About 295.6, just below the 300 used as the upper altitude in the mask cases, so that the
// plateau lies inside their band.
const float plateau = 512 * tan30;

// The pieces meet without a step. For example, x = 768 gives 256 x 0.577 = 147.8, and the east
// edge 295.6 + 512 x 1.732 = 1182.4. Points slightly outside the terrain are accepted, as Mismatch
// asks for them.
float TerraceHeight(float x) {
    if (x <= 512) return 0;
    if (x <= 1024) return (x - 512) * tan30;
    if (x <= 1536) return plateau;
    return plateau + (x - 1536) * tan60;
}
// In degrees. The results are exact constants, so the mask cases can compare them with == 30 and
// == 60.
float TerraceSlope(float x) { return x < 512 ? 0 : x < 1024 ? 30 : x < 1536 ? 0 : 60; }

// A plane rising northwards at 0.2 units per unit.
float TiltHeight(float y) { return 0.2f * y; }

float Clamped(float value) { return std::clamp(value, 0.0f, 1.0f); }

struct MaskCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* label;
    const char* model;
    std::string keywords;
    // The cover at a point of the terrain.
    std::function<float(float x, float y)> cover;
    // Zero suits masks that are purely black or white; the ramps allow 2 for rounding.
    int tolerance;  // grey levels
};

// GoogleTest finds this by its name and argument type, and prints the label in its messages in
// place of the bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.label; }

// The host's utility service, recording the resampling requests it passes on.
class RecordingUtility : public HostUtilityService {
public:
    // The wrapped service is borrowed, not owned, and must outlive this object.
    explicit RecordingUtility(HostUtilityService& real) : real(real) {}
    bool ResampleImage(const char* filter, const unsigned char* source, int sourceWidth, int sourceHeight,
                       unsigned char* destination, int destinationWidth, int destinationHeight,
                       int bytesPerTexel) override {
        // Noted before the call is passed on, so a request that fails is recorded too. An entry
        // reads like "bspline 2048x2048 to 256x256, 1", the last number being the bytes per texel.
        requests.push_back(std::string(filter) + " " + std::to_string(sourceWidth) + "x" +
                           std::to_string(sourceHeight) + " to " + std::to_string(destinationWidth) + "x" +
                           std::to_string(destinationHeight) + ", " + std::to_string(bytesPerTexel));
        return real.ResampleImage(filter, source, sourceWidth, sourceHeight, destination, destinationWidth,
                                  destinationHeight, bytesPerTexel);
    }
    void DeriveSurfaceVectors(veTerrainVertex* vertices, int numVertices, const uint32_t* indices,
                              int numIndices) override {
        real.DeriveSurfaceVectors(vertices, numVertices, indices, numIndices);
    }

    std::vector<std::string> requests;

private:
    HostUtilityService& real;
};

class GeometryBasedTerrainTest : public GeometryBasedTest {
protected:
    void SetUp() override {
        GeometryBasedTest::SetUp();
        // The pairs around 512, 1024 and 1536 form the narrow crease strips. At 2048 texels the
        // centres nearest to the first crease are 511.5 and 512.5, both outside the strip from
        // 511.95 to 512.05, so no texel centre sees a slope between the two sides.
        std::vector<float> xs = {0,        256,  511.95f,  512.05f,  768,  1023.95f,
                                 1024.05f, 1280, 1535.95f, 1536.05f, 1792, 2048};
        WriteFile("models/terrace.obj",
                  TerrainObj(
                      xs, {0, 1024, 2048}, [](float x, float) { return TerraceHeight(x); }, terraceSize));
        // Two x positions are enough, as the height depends on y alone. It runs from 0 in the
        // south to 409.6 in the north.
        WriteFile("models/tilt.obj",
                  TerrainObj(
                      {0, 2048}, {0, 1024, 2048}, [](float, float y) { return TiltHeight(y); }, terraceSize));
        WriteFile("models/terrain.mtl", TerrainMtl());
    }
    void TearDown() override {
        // The compile was made from the root, so it goes first. The real service is back in place
        // before the base class tears down, so that nothing there reaches the recorder.
        compile.reset();
        root.reset();
        hostUtilityService = realUtility;
        GeometryBasedTest::TearDown();
    }

    // Has the module's resampling recorded.
    RecordingUtility& RecordResampling() {
        // The real service must be saved before it is replaced, as both the recorder and TearDown
        // need it. Call this at most once per test: a second call would take the recorder for the
        // real service.
        realUtility = hostUtilityService;
        recording = std::make_unique<RecordingUtility>(*realUtility);
        hostUtilityService = recording.get();
        return *recording;
    }

    // Loads the model into a root that the current compile compiles.
    void LoadTerrain(const char* model) {
        // The old compile refers to the old root and has to go before that root is replaced. The
        // new compile is made last, once the model is known to have geometry.
        compile.reset();
        root = std::make_unique<arRootNode>();
        root->ModelName().Set(veStr("models/") + model + ".obj");
        // A failed ASSERT leaves just this helper, not the test that called it; the test then goes
        // on without a compile.
        ASSERT_TRUE(root->GetTerrain().HasGeometry());
        compile = std::make_unique<twCompile>(*root);
    }

    // The first texel (column, row) of the resident image whose value is
    // farther than the tolerance from the cover at its own centre and at the
    // centres of its eight neighbours; "" when there is none.
    static std::string Mismatch(const arGeometryBased& source, const std::function<float(float, float)>& cover,
                                int tolerance) {
        int size = source.GetWidth();
        // Terrain units per texel: 1 at 2048 texels and 8 at 256. One number serves both
        // directions because terrain and image are square.
        float texel = terraceSize / float(size);
        const uint8_t* pixels = source.GetTexture();
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column) {
                // One byte per texel, with the rows packed without padding.
                int value = pixels[size_t(row) * size_t(size) + size_t(column)];
                bool near = false;
                // Accepting a neighbour's value lets an edge land one texel to either side of its
                // exact place. At the border the neighbours lie outside the terrain, such as x =
                // -0.5, so a cover function must give a value there as well.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        // Row 0 is the north edge, the terrain's largest y.
                        float x = (float(column + dx) + 0.5f) * texel,
                              y = terraceSize - (float(row + dy) + 0.5f) * texel;
                        // The cover runs from 0 to 1 and the texel from 0 to 255. A cover of 0.8
                        // means 204, so a tolerance of 2 accepts 202 to 206.
                        near = std::abs(value - cover(x, y) * 255) <= float(tolerance);
                    }
                // The message quotes the cover at the texel's own centre, though the eight
                // neighbours were tried as well.
                if (!near)
                    return "texel (" + std::to_string(column) + ", " + std::to_string(row) + ") is " +
                           std::to_string(value) + ", expected " +
                           std::to_string(
                               cover((float(column) + 0.5f) * texel, terraceSize - (float(row) + 0.5f) * texel) * 255);
            }
        return "";
    }

    // Declared before compile, so that the compile is also destroyed first when the members go.
    std::unique_ptr<arRootNode> root;
    std::unique_ptr<twCompile> compile;
    // Set from the start, so that TearDown has a service to put back in tests that never record.
    HostUtilityService* realUtility = hostUtilityService;
    std::unique_ptr<RecordingUtility> recording;
};

class GeometryBasedMask : public GeometryBasedTerrainTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(GeometryBasedMask, CoversWhatTheGeometrySays) {
    const MaskCase& c = GetParam();
    // The terrain has to be loaded and its compile running before PageIn, which draws the mask
    // from it.
    LoadTerrain(c.model);
    ImagePtr image = Read(c.keywords);
    ASSERT_TRUE(image);
    arGeometryBased& source = *Source(image);
    const float everything[4] = {0, 0, 1, 1};
    ASSERT_TRUE(source.PageIn(everything, 0, 4));
    ASSERT_NE(source.GetTexture(), nullptr);
    // Comparing with an empty string makes a failure print the offending texel.
    EXPECT_EQ(Mismatch(source, c.cover, c.tolerance), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, GeometryBasedMask,
    testing::Values(
        MaskCase{"AllLimitsOff", "terrace", "resolution 2048", [](float, float) { return 1.0f; }, 0},
        MaskCase{"HardSlopeBand", "terrace",
                 "resolution 2048 minSlope 20 0 maxSlope 45 0 minSlopeEnabled 1 maxSlopeEnabled 1",
                 [](float x, float) { return TerraceSlope(x) == 30 ? 1.0f : 0.0f; }, 0},
        MaskCase{"SteepOnly", "terrace", "resolution 2048 minSlope 50 0 minSlopeEnabled 1",
                 [](float x, float) { return TerraceSlope(x) == 60 ? 1.0f : 0.0f; }, 0},
        MaskCase{"SoftLowerSlope", "terrace",
                 "resolution 2048 minSlope 20 0.5 maxSlope 45 0 minSlopeEnabled 1 maxSlopeEnabled 1",
                 // The ramp is 12.5 degrees wide: the 30-degree ramp lies 10 degrees into it.
                 [](float x, float) { return TerraceSlope(x) == 30 ? 0.8f : 0.0f; }, 2},
        MaskCase{"HardAltitudeBand", "terrace",
                 "resolution 2048 minAltitude 100 0 maxAltitude 300 0 minAltitudeEnabled 1 maxAltitudeEnabled 1",
                 [](float x, float) { return TerraceHeight(x) >= 100 && TerraceHeight(x) <= 300 ? 1.0f : 0.0f; }, 0},
        MaskCase{"SoftUpperAltitude", "terrace",
                 "resolution 2048 minAltitude 100 0 maxAltitude 300 0.25 minAltitudeEnabled 1 maxAltitudeEnabled 1",
                 [](float x, float) {
                     // The lower edge stays hard at 100. The upper ramp is a quarter of the 200
                     // between the limits, so the cover falls from 1 at 250 to 0 at 300. The
                     // plateau at 295.6 gets 4.4 / 50, about 0.088 or grey level 22.
                     float z = TerraceHeight(x);
                     return z >= 100 ? Clamped((300 - z) / 50) : 0.0f;
                 },
                 2},
        MaskCase{"NorthUp", "tilt", "resolution 2048 minAltitude 204.8 0 minAltitudeEnabled 1",
                 [](float, float y) { return TiltHeight(y) >= 204.8f ? 1.0f : 0.0f; }, 0},
        MaskCase{"SoftLowerAltitudeNorthwards", "tilt", "resolution 2048 minAltitude 100 0.5 minAltitudeEnabled 1",
                 // The terrain reaches 409.6: the ramp is (409.6 - 100) / 2 high.
                 [](float, float y) { return Clamped((TiltHeight(y) - 100) / 154.8f); }, 2}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.label); });

// Keeps the 30-degree ramp, x from 512 to 1024, and leaves out the flat ground and the 60-degree
// ramp. Tests put a resolution in front of it.
const char hardSlopeBand[] = "minSlope 20 0 maxSlope 45 0 minSlopeEnabled 1 maxSlopeEnabled 1";

TEST_F(GeometryBasedTerrainTest, TheLargestSizeIsReadStraightAndASmallerOneResampled) {
    LoadTerrain("terrace");
    RecordingUtility& utility = RecordResampling();
    ImagePtr whole = Read(std::string("resolution 2048 ") + hardSlopeBand);
    ImagePtr small = Read(std::string("resolution 256 ") + hardSlopeBand);
    const float area[4] = {0, 0, 1, 1};
    ASSERT_TRUE(Source(whole)->PageIn(area, 0, 4));
    // The full-size image is paged first, while the list is still empty, so a request here could
    // come from nothing else. Its 2048 texels equal the largest image size, and no scaling is
    // needed.
    EXPECT_TRUE(utility.requests.empty());
    ASSERT_TRUE(Source(small)->PageIn(area, 0, 4));
    EXPECT_EQ(utility.requests, std::vector<std::string>{"bspline 2048x2048 to 256x256, 1"});

    // The smaller image still shows the 30-degree ramp, one texel per 8 units,
    // with the edges softened by the filter.
    const uint8_t* pixels = Source(small)->GetTexture();
    // The profile is the same at any y, so the first row, the last and one between must agree.
    for (int row : {0, 100, 255}) {
        const uint8_t* line = pixels + size_t(row) * 256;
        // At 8 units per texel the ramp fills columns 64 to 127. Columns 67 and 124 lie three
        // texels inside its ends, far enough from the filter's blur to be full white. Columns 32
        // and 160 are on flat ground, and 224 is on the ramp of 60 degrees, above the limit of 45.
        EXPECT_EQ(line[32], 0) << row;
        EXPECT_EQ(line[67], 255) << row;
        EXPECT_EQ(line[96], 255) << row;
        EXPECT_EQ(line[124], 255) << row;
        EXPECT_EQ(line[160], 0) << row;
        EXPECT_EQ(line[224], 0) << row;
        // Column 64 is the first on the ramp, where the filter mixes in the black ground to its
        // west: neither black nor white.
        EXPECT_GT(line[64], 0) << row;
        EXPECT_LT(line[64], 255) << row;
    }
}

TEST_F(GeometryBasedTerrainTest, PagingAnyPartMakesTheWholeImageResidentOnce) {
    LoadTerrain("terrace");
    RecordingUtility& utility = RecordResampling();
    ImagePtr image = Read(std::string("resolution 128 ") + hardSlopeBand);
    arGeometryBased& source = *Source(image);
    // An eighth of the image in each direction; the checks below still expect all 128 x 128
    // texels.
    const float corner[4] = {0.25f, 0.5f, 0.375f, 0.625f};
    ASSERT_TRUE(source.PageIn(corner, 0, 4));
    EXPECT_TRUE(source.IsWholeImage());
    EXPECT_EQ(
        std::vector<int>({source.GetPagedX(), source.GetPagedY(), source.GetPagedWidth(), source.GetPagedHeight()}),
        std::vector<int>({0, 0, 128, 128}));
    const float* rectangle = source.GetPagedRectangle();
    EXPECT_EQ(std::vector<float>(rectangle, rectangle + 4), std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(source.GetBytesPerTexel(), 1);

    const uint8_t* pixels = source.GetTexture();
    // This rectangle lies wholly outside 0 to 1. The request must succeed all the same and leave
    // the resident texels at the same address.
    const float elsewhere[4] = {1.5f, -1, 1.75f, -0.5f};
    ASSERT_TRUE(source.PageIn(elsewhere, 1, 4));
    ASSERT_TRUE(source.PageInRegion(100, 3, 20, 20, 0, 4));
    EXPECT_EQ(source.GetTexture(), pixels);
    // At 128 texels a drawing has to be resampled from the large size, so the number of requests
    // is the number of times the mask was drawn.
    EXPECT_EQ(utility.requests.size(), 1u) << "drawn once";
}

TEST_F(GeometryBasedTerrainTest, WithoutATerrainNothingIsPagedIn) {
    ImagePtr image = Read("resolution 64");
    const float area[4] = {0, 0, 1, 1};
    EXPECT_FALSE(Source(image)->PageIn(area, 0, 4)) << "no compile running";
    EXPECT_EQ(Source(image)->GetTexture(), nullptr);

    // Now a compile is running, but its root has no model, so there is still nothing to draw.
    root = std::make_unique<arRootNode>();
    compile = std::make_unique<twCompile>(*root);
    EXPECT_FALSE(Source(image)->PageInRegion(0, 0, 64, 64, 0, 4)) << "a tree without terrain";
    EXPECT_EQ(Source(image)->GetTexture(), nullptr);

    LoadTerrain("tilt");
    // Even with a terrain loaded, a resolution of zero has to fail.
    ImagePtr none = Read("resolution 0");
    EXPECT_FALSE(Source(none)->PageIn(area, 0, 4)) << "an image without texels";
    // The image that failed twice above is used again: a failed request must not stop a later one
    // from succeeding.
    EXPECT_TRUE(Source(image)->PageIn(area, 0, 4)) << "the terrain is there now";
}

}  // namespace
