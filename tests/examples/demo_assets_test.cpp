// The demo map's generated assets, read the way a compile reads them: the terrain
// through the host's model manager and material declarations, the images through
// the host's image loader. The generator runs once into a temporary game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "examples/generated_demo.h"
#include "support/files.h"
#include "support/pixels.h"
#include "support/targa.h"
#include "support/test_host.h"

namespace fs = std::filesystem;

namespace {

// The generator writes a game folder before the host starts, as `make demo` does:
// the host reads the declaration folders when it starts.
class DemoAssetsTest : public testing::Test {
protected:
    // Runs once for the suite, as the tests share the generated folder and the host. The
    // generator's status is not asserted here but in SetUp.
    static void SetUpTestSuite() {
        demo = std::make_unique<twGeneratedDemo>();
        test = std::make_unique<twTestHost>(std::vector<std::string>{demo->folder.Path()});
    }
    // The host goes first because it was started on the folder that demo holds.
    static void TearDownTestSuite() {
        test.reset();
        demo.reset();
    }

    // A fatal failure here keeps the test body from running, so each test reports the generator's
    // output instead of failing on absent files.
    void SetUp() override { ASSERT_EQ(demo->generation.status, 0) << demo->generation.output; }

    // The surface belongs to the host's model, so callers borrow it and must not keep it past
    // TearDownTestSuite. The checks are EXPECT because ASSERT works only in functions returning
    // void.
    static const veModelSurface& Terrain() {
        veModel* model = test->Host().models->FindModel("models/terrain/demo.obj");
        EXPECT_FALSE(model->IsDefaultModel());
        EXPECT_EQ(model->GetNumSurfaces(), 1);
        return *model->GetSurface(0);
    }

    // Names are relative to the game folder, as in a tree or a material.
    static twPixels Load(const std::string& name) { return LoadImage(*test->Host().files, name); }

    // Static because the suite's set-up has no fixture object, and pointers so that both can be
    // built and destroyed at chosen moments instead of at program start and exit.
    static std::unique_ptr<twGeneratedDemo> demo;
    static std::unique_ptr<twTestHost> test;
};

std::unique_ptr<twGeneratedDemo> DemoAssetsTest::demo;
std::unique_ptr<twTestHost> DemoAssetsTest::test;

TEST_F(DemoAssetsTest, TheTerrainIsALargeHeightfieldMappedFromAboveWithItsBroadmap) {
    const veModelSurface& terrain = Terrain();
    // Three indices make a triangle, so this asks for at least 100000 triangles.
    EXPECT_GE(terrain.numIndices / 3, 100000);
    ASSERT_NE(terrain.material, nullptr);
    ASSERT_GE(terrain.material->GetNumStages(), 1);
    EXPECT_STREQ(terrain.material->GetStageBroadmap(0), "maps/demo");

    // Lowest and highest x, y, z, s and t, in that order. The starting values lie beyond any real
    // one, so the first vertex replaces them all.
    float low[5] = {1e30f, 1e30f, 1e30f, 1e30f, 1e30f}, high[5] = {-1e30f, -1e30f, -1e30f, -1e30f, -1e30f};
    for (int i = 0; i < terrain.numVertices; ++i) {
        const veTerrainVertex& vertex = terrain.vertices[i];
        const float values[5] = {vertex.position[0], vertex.position[1], vertex.position[2], vertex.st[0],
                                 vertex.st[1]};
        for (int k = 0; k < 5; ++k) {
            low[k] = std::min(low[k], values[k]);
            high[k] = std::max(high[k], values[k]);
        }
        // x grows with s; y grows against t, so the Broadmap's top row is the north edge.
        ASSERT_NEAR(vertex.st[0], vertex.position[0] / 8192, 1e-5);
        // For example, a vertex at y = 2048 has t = 0.75, and the north edge at y = 8192 has t =
        // 0, the image's top row.
        ASSERT_NEAR(vertex.st[1], 1 - vertex.position[1] / 8192, 1e-5);
        // An upward part of 0.2 allows slopes up to about 78 degrees, and also catches triangles
        // wound the wrong way if their normals point down.
        ASSERT_GT(vertex.normal[2], 0.2f) << "normals point up";
    }
    // Compared exactly: the outermost vertices must lie on 0 and 8192, both of which a float holds
    // without rounding.
    EXPECT_EQ(std::vector<float>(low, low + 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(std::vector<float>(high, high + 2), (std::vector<float>{8192, 8192}));
    EXPECT_GE(low[2], 0);
    EXPECT_LT(low[2], 100) << "a valley floor near sea level";
    EXPECT_GT(high[2], 1200) << "mountains";
    EXPECT_LT(high[2], 2500);
    // Texture coordinates span exactly 0 to 1, so the Broadmap covers the terrain once, without
    // repeating or leaving a border.
    EXPECT_EQ(std::vector<float>(low + 3, low + 5), (std::vector<float>{0, 0}));
    EXPECT_EQ(std::vector<float>(high + 3, high + 5), (std::vector<float>{1, 1}));
}

TEST_F(DemoAssetsTest, TheTerrainHasSteepSlopes) {
    const veModelSurface& terrain = Terrain();
    int steep = 0;
    // For a unit normal the upward part is the cosine of the slope, so steeper means smaller:
    // below cos 40°, about 0.766, a vertex counts as steep. The comparison adds 1 or 0.
    for (int i = 0; i < terrain.numVertices; ++i) steep += terrain.vertices[i].normal[2] < std::cos(40 * M_PI / 180);
    EXPECT_GT(steep, terrain.numVertices / 50) << "at least 2% of the terrain steeper than 40 degrees";
}

TEST_F(DemoAssetsTest, EveryImageLoadsWithItsSizeInTheTargaSubsetTheCompilerReads) {
    struct Case {
        std::string name;
        int width, height;
        int bitsPerPixel;
    };
    // Five single images; the loop below adds three for each of the four grounds, which makes 17.
    std::vector<Case> cases = {{"textures/demo/gradient.tga", 256, 256, 24},
                               {"textures/demo/height.tga", 1024, 1024, 8},
                               {"textures/demo/plaza_d.tga", 256, 128, 24},
                               {"textures/demo/pad_d.tga", 256, 256, 24},
                               {"textures/demo/pad_mask.tga", 256, 256, 8}};
    for (const char* ground : {"grass", "rock", "sand", "snow"}) {
        std::string stem = std::string("textures/demo/") + ground;
        cases.push_back({stem + "_d.tga", 1024, 1024, 24});
        cases.push_back({stem + "_local.tga", 1024, 1024, 24});
        cases.push_back({stem + "_mask.tga", 1024, 1024, 8});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is read twice: through the host's loader for its size, then from the raw file
        // for its header, which the loaded pixels do not carry.
        twPixels image = Load(c.name);
        EXPECT_FALSE(image.Empty());
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // Uncompressed true colour (2) or grey (3), no colour map, top row first.
        const veTargaHeader header = ReadTarga(ReadBytes(demo->folder.Path() + "/" + c.name)).Header();
        EXPECT_EQ(header.colorMapType, 0);
        EXPECT_EQ(header.imageType, c.bitsPerPixel == 8 ? 3 : 2);
        EXPECT_EQ(header.pixelSize, c.bitsPerPixel);
        EXPECT_TRUE(header.TopRowFirst());
    }
}

// The image is 256 wide, so red can equal the column number exactly: column 100 must be (100, 0,
// 0). A tolerance would hide an offset of one column or a changed colour curve.
TEST_F(DemoAssetsTest, TheGradientRisesFromLeftToRightInRed) {
    twPixels gradient = Load("textures/demo/gradient.tga");
    ASSERT_EQ(gradient.width, 256);
    for (int y : {0, 100, 255})
        for (int x = 0; x < 256; ++x) {
            twRGBA texel = gradient.Texel(x, y);
            // Compares the first three channels and leaves the fourth out.
            ASSERT_EQ(std::vector<int>(texel.begin(), texel.begin() + 3), (std::vector<int>{x, 0, 0}))
                << x << ", " << y;
        }
}

// The change from the last column to the first (and the last row to the first) is
// no larger than between neighbours inside: the images repeat without a seam.
TEST_F(DemoAssetsTest, GroundTexturesTileSeamlesslyAndTheirNormalsAreUnitAndUpright) {
    for (const char* ground : {"grass", "rock", "sand", "snow"})
        for (const char* kind : {"_d", "_local"}) {
            std::string name = std::string("textures/demo/") + ground + kind + ".tga";
            SCOPED_TRACE(name);
            twPixels image = Load(name);
            ASSERT_EQ(image.width, 1024);
            // Mean absolute difference between two columns, or between two rows when x0 equals x1.
            // The coordinates along the line are ignored, so callers pass 0 for them.
            auto step = [&](int x0, int y0, int x1, int y1) {
                double sum = 0;
                for (int i = 0; i < 1024; ++i)
                    for (int channel = 0; channel < 3; ++channel) {
                        bool across = x0 != x1;
                        twRGBA a = image.Texel(across ? x0 : i, across ? i : y0);
                        twRGBA b = image.Texel(across ? x1 : i, across ? i : y1);
                        sum += std::abs(int(a[channel]) - int(b[channel]));
                    }
                return sum / (1024 * 3);
            };
            // Sets the step over the seam against one in the middle of the image. The factor and
            // the extra grey level leave room for ordinary variation: with a middle step of 4 the
            // seam may reach just under 7.
            EXPECT_LT(step(1023, 0, 0, 0), 1.5 * step(511, 0, 512, 0) + 1);
            EXPECT_LT(step(0, 1023, 0, 0), 1.5 * step(0, 511, 0, 512) + 1);
            // The colour images are done here; the rest reads texels as normals.
            if (std::string(kind) != "_local") continue;
            // Strides of 37 and 41 sample 28 rows by 25 columns, 700 texels spread over the image,
            // instead of a million.
            for (int y = 0; y < 1024; y += 37)
                for (int x = 0; x < 1024; x += 41) {
                    twRGBA texel = image.Texel(x, y);
                    double n[3];
                    // Maps a byte from 0..255 to -1..1, so 255 gives 1 and 128 gives about 0.004,
                    // the nearest a byte comes to zero from above.
                    for (int k = 0; k < 3; ++k) n[k] = texel[k] / 255.0 * 2 - 1;
                    // Rounding to bytes moves each part by up to about 0.004, which the tolerance
                    // of 0.02 covers with room to spare.
                    ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 0.02) << x << ", " << y;
                    ASSERT_GT(n[2], 0.3) << x << ", " << y;
                }
        }
}

// The colour images are lighter where their relief is higher, so the slope of
// their brightness shows which way each normal should lean: away from the rise,
// x towards growing columns and y up the image (against t).
TEST_F(DemoAssetsTest, GroundNormalsLeanAwayFromTheRiseOfTheirColour) {
    for (const char* ground : {"grass", "rock", "sand", "snow"}) {
        SCOPED_TRACE(ground);
        twPixels colour = Load(std::string("textures/demo/") + ground + "_d.tga");
        twPixels normals = Load(std::string("textures/demo/") + ground + "_local.tga");
        ASSERT_EQ(colour.width, normals.width);
        // The sum of the three channels, 0 to 765, as a double so that differences can be
        // negative.
        auto brightness = [&](int x, int y) {
            twRGBA texel = colour.Texel(x, y);
            return double(texel[0]) + texel[1] + texel[2];
        };
        double agreeX = 0, agreeY = 0;
        // Starts and ends one texel inside the border because the slopes read both neighbours.
        // Every third texel is enough for a sum.
        for (int y = 1; y < colour.height - 1; y += 3)
            for (int x = 1; x < colour.width - 1; x += 3) {
                double riseX = brightness(x + 1, y) - brightness(x - 1, y);
                // Row 0 is the top, so y - 1 is the texel above: the value is positive when the
                // image gets brighter upwards.
                double riseUp = brightness(x, y - 1) - brightness(x, y + 1);
                twRGBA normal = normals.Texel(x, y);
                // Positive when the normal leans against the rise: a rise of 30 with a red of 118
                // adds 30 * 10 = 300, while a red of 138 takes 300 away. Single texels may
                // disagree, since the test looks at the sum.
                agreeX += riseX * (128 - normal[0]);
                agreeY += riseUp * (128 - normal[1]);
            }
        // The axes are summed apart so that one flipped channel shows: normals with green upside
        // down would still pass in x but fail in y.
        EXPECT_GT(agreeX, 0);
        EXPECT_GT(agreeY, 0);
    }
}

// Read at each vertex's own (s, t), the masks put snow high, sand low, and rock
// where the terrain is steeper than where grass grows: they follow the terrain,
// the right way up. Painted in their order (sand, rock, snow over the grass),
// the four visible shares add up to the whole.
TEST_F(DemoAssetsTest, TheDistributionMasksFollowAltitudeAndSlope) {
    // This order fixes the indices used below: 0 sand, 1 grass, 2 rock, 3 snow.
    const char* names[4] = {"sand", "grass", "rock", "snow"};
    twPixels masks[4];
    for (int k = 0; k < 4; ++k) masks[k] = Load(std::string("textures/demo/") + names[k] + "_mask.tga");
    const veModelSurface& terrain = Terrain();
    double weight[4] = {}, altitude[4] = {}, steepness[4] = {};
    for (int i = 0; i < terrain.numVertices; ++i) {
        const veTerrainVertex& vertex = terrain.vertices[i];
        // A coordinate of exactly 1 would give texel 1024, one past the end, so it is held at
        // 1023; 0.5 gives 512.
        int x = std::min(int(vertex.st[0] * 1024), 1023), y = std::min(int(vertex.st[1] * 1024), 1023);
        double layer[4];
        for (int k = 0; k < 4; ++k) layer[k] = masks[k].Texel(x, y)[0] / 255.0;
        // A later layer hides those under it. With snow 0.5, rock 0.5 and sand 1, the shares are
        // snow 0.5, rock 0.25 and sand 0.25, leaving nothing for grass. The grass mask must
        // already hold that remainder, so it is used as it stands.
        double snow = layer[3], rock = layer[2] * (1 - snow), sand = layer[0] * (1 - layer[2]) * (1 - snow);
        double visible[4] = {sand, layer[1], rock, snow};
        // Each mask is rounded to a byte, so the sum may miss 1 by a few grey levels.
        ASSERT_NEAR(sand + layer[1] + rock + snow, 1, 4 / 255.0) << "at " << x << ", " << y;
        for (int k = 0; k < 4; ++k) {
            // Sums for means weighted by visible share, so a vertex half under snow counts half
            // for snow and half for what shows beside it.
            weight[k] += visible[k];
            altitude[k] += visible[k] * vertex.position[2];
            // Zero on flat ground and growing with the slope: 0.5 at 60 degrees.
            steepness[k] += visible[k] * (1 - vertex.normal[2]);
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Must come before the divisions: a layer that shows nowhere would divide by zero, and one
        // that barely shows would give a mean of little meaning.
        ASSERT_GT(weight[k], 100) << names[k] << " covers some of the terrain";
        altitude[k] /= weight[k];
        steepness[k] /= weight[k];
    }
    EXPECT_LT(altitude[0], 100) << "sand lies low";
    EXPECT_GT(altitude[3], 1000) << "snow lies high";
    EXPECT_LT(altitude[0], altitude[1]);
    EXPECT_LT(altitude[1], altitude[3]);
    // Rock is judged by slope and not by altitude, since it may show at any height.
    EXPECT_GT(steepness[2], 2 * steepness[1]) << "rock is steeper than grass";
    EXPECT_GT(steepness[2], 2 * steepness[0]) << "rock is steeper than sand";
}

// The road templates' images: those laid along a road repeat along it (from
// the last row to the first no larger a step than rows inside make on
// average), the dirt tile and the detail textures both ways; masks and detail
// textures are grey, normals unit and upright.
TEST_F(DemoAssetsTest, RoadImagesRepeatAlongTheRoad) {
    struct Case {
        const char* name;
        int width, height;
        // Whether the left and right edges must also meet; the first and last rows are checked for
        // every image.
        bool tilesAcross;
    };
    const Case cases[] = {{"demo/roads/asphalt_d", 256, 1024, false},
                          {"demo/roads/asphalt_local", 256, 1024, false},
                          {"demo/roads/shoulder_d", 128, 256, false},
                          {"demo/roads/shoulder_local", 128, 256, false},
                          {"demo/roads/shoulder_mask", 128, 256, false},
                          {"demo/roads/track_mask", 128, 512, false},
                          {"demo/roads/dirt_d", 512, 512, true},
                          {"demo/roads/dirt_local", 512, 512, true},
                          {"demo/roads/ruts_d", 128, 512, false},
                          {"demo/roads/ruts_local", 128, 512, false},
                          {"demo/roads/ruts_mask", 128, 512, false},
                          {"detail/asphalt", 256, 256, true},
                          {"detail/gravel", 256, 256, true},
                          {"detail/dirt", 256, 256, true}};
    for (const Case& c : cases) {
        std::string name = std::string("textures/") + c.name + ".tga";
        SCOPED_TRACE(name);
        twPixels image = Load(name);
        // Fatal, because a wrong size would make the seam figures below describe a different
        // image.
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const veTargaHeader header = ReadTarga(ReadBytes(demo->folder.Path() + "/" + name)).Header();
        // Which images are grey is read from the name, as in "ruts_mask" or "detail/gravel", so a
        // new row has to follow the same naming.
        bool grey = std::string(c.name).find("mask") != std::string::npos ||
                    std::string(c.name).find("detail") != std::string::npos;
        EXPECT_EQ(header.pixelSize, grey ? 8 : 24);
        // Mean step between two rows (or columns), over the other axis and the channels.
        auto step = [&](bool across, int a, int b) {
            double sum = 0;
            // Comparing two columns walks down the height and comparing two rows walks along the
            // width, as these images need not be square.
            int count = across ? image.height : image.width;
            for (int i = 0; i < count; ++i)
                for (int channel = 0; channel < 3; ++channel) {
                    twRGBA p = across ? image.Texel(a, i) : image.Texel(i, a);
                    twRGBA q = across ? image.Texel(b, i) : image.Texel(i, b);
                    sum += std::abs(int(p[channel]) - int(q[channel]));
                }
            return sum / (count * 3);
        };
        // Averages over all count - 1 neighbouring pairs, so one unusually rough or smooth pair
        // does not set the limit for the seam.
        auto insideStep = [&](bool across, int count) {
            double sum = 0;
            for (int i = 0; i + 1 < count; ++i) sum += step(across, i, i + 1);
            return sum / (count - 1);
        };
        int h = image.height, w = image.width;
        // With a mean inside step of 3 the seam must stay below 6.5. The added 2 keeps nearly flat
        // images, whose inside steps are close to zero, from failing on tiny differences.
        EXPECT_LT(step(false, h - 1, 0), 1.5 * insideStep(false, h) + 2);
        if (c.tilesAcross) {
            EXPECT_LT(step(true, w - 1, 0), 1.5 * insideStep(true, w) + 2);
        }
        if (std::string(c.name).find("_local") == std::string::npos) continue;
        for (int y = 0; y < h; y += 13)
            for (int x = 0; x < w; x += 7) {
                double n[3];
                // The same byte to -1..1 mapping as for the ground normals, read one channel at a
                // time.
                for (int k = 0; k < 3; ++k) n[k] = image.At(x, y, k) / 255.0 * 2 - 1;
                ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 0.02) << x << ", " << y;
                ASSERT_GT(n[2], 0.3) << x << ", " << y;
            }
    }
}

// Fails if the output depends on anything that differs between runs, such as the clock, an
// unseeded random number or the target folder's name.
TEST_F(DemoAssetsTest, ASecondRunWritesTheSameBytes) {
    // The second copy goes under the host's save folder, apart from the first, so neither run
    // overwrites the other.
    fs::path first(demo->folder.Path()), second = fs::path(test->SavePath()) / "again";
    twCommandResult again = RunCommand(twGeneratedDemo::GeneratorCommand(second.string()));
    ASSERT_EQ(again.status, 0) << again.output;
    int compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(second)) {
        if (!entry.is_regular_file()) continue;
        fs::path relative = fs::relative(entry.path(), second);
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both files in full on a
        // difference; the relative path is enough to find it.
        EXPECT_TRUE(ReadText(entry.path()) == ReadText(first / relative)) << relative;
        ++compared;
    }
    // The loop walks the second folder alone, so without this count a run that wrote too little
    // would pass. The number has to change whenever the generator writes more or fewer files.
    EXPECT_EQ(compared, 44);
}

TEST_F(DemoAssetsTest, AFolderThatCannotBeWrittenFailsNamingTheFile) {
    // A plain file where the folder should be stops the generator for any user, while taking away
    // write permission would not stop root.
    fs::path blocker = fs::path(test->SavePath()) / "blocker";
    // The unnamed stream is closed at the end of this statement, so the file is on disk before the
    // generator starts.
    std::ofstream(blocker) << "a file where the generator wants a folder";
    twCommandResult result = RunCommand(twGeneratedDemo::GeneratorCommand(blocker.string()));
    EXPECT_EQ(result.status, 1);
    // The message must give the full path of the file that could not be written, here grass_d.tga,
    // and not merely the folder. A generator that tried another file first would need this name
    // changed.
    EXPECT_NE(result.output.find("cannot write '" + blocker.string() + "/textures/demo/grass_d.tga'"),
              std::string::npos)
        << result.output;
}

}  // namespace
