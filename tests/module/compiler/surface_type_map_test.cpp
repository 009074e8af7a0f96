// The surface-type map (option "stm"): the .stm file read back the way a game
// reads it, the types gathered from the visible nodes, the debug dumps, and
// the terrain span that sets the pass's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "compiler/ar_surface_type_file.h"
#include "compiler/ar_tilewright_worker.h"
#include "module/compiler/compile_support.h"
#include "support/targa.h"
#include "support/test_host.h"

namespace {

using namespace arSurfaceTree;

// A surface-type file as a game reads it: the header first, everything else
// where the header's offsets say.
struct StmContents {
    // The zeroes and empty lists stay as they are when ReadStm refuses the header, so a caller's
    // comparisons fail too.
    uint32_t version = 0, width = 0, height = 0;
    uint32_t namesOffset = 0;
    std::vector<std::string> names;
    std::vector<uint8_t> mask, diffuse;
};

// Puts the number together byte by byte, lowest first, so the result does not depend on the byte
// order of the machine. The caller must make sure that four bytes exist at the offset.
uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Fails the test when the bytes do not hold what the header promises.
StmContents ReadStm(const std::vector<uint8_t>& bytes) {
    StmContents contents;
    // The header is the four-byte tag and seven 32-bit numbers, 4 + 7 * 4 = 32 bytes. Checking the
    // size first keeps the LittleEndian reads below, the last at offset 28, inside the file.
    if (bytes.size() < 32 || memcmp(bytes.data(), "VSTM", 4) != 0) {
        ADD_FAILURE() << "no surface-type header in " << bytes.size() << " bytes";
        return contents;
    }
    contents.version = LittleEndian(bytes, 4);
    contents.width = LittleEndian(bytes, 8);
    contents.height = LittleEndian(bytes, 12);
    uint32_t count = LittleEndian(bytes, 16);
    contents.namesOffset = LittleEndian(bytes, 20);
    size_t maskOffset = LittleEndian(bytes, 24), diffuseOffset = LittleEndian(bytes, 28);
    size_t texels = size_t(contents.width) * contents.height;
    // The mask takes one byte a texel and the diffuse image three. The mask only has to fit, but
    // the diffuse image has to end exactly where the file ends, so stray bytes after it fail the
    // test.
    if (maskOffset + texels > bytes.size() || diffuseOffset + 3 * texels != bytes.size()) {
        ADD_FAILURE() << "mask at " << maskOffset << " and diffuse at " << diffuseOffset << " in " << bytes.size();
        return contents;
    }
    const char* name = reinterpret_cast<const char*>(bytes.data()) + contents.namesOffset;
    // The names lie back to back, each closed by a zero byte, so the step is the length plus one.
    // After the loop the pointer stands just past the last name, which the next check compares
    // with the mask's offset. For "grass", "Rock face" and "snow" that is 32 + 6 + 10 + 5 = 53;
    // without names it is 32 itself.
    for (uint32_t i = 0; i < count; ++i, name += strlen(name) + 1) contents.names.push_back(name);
    EXPECT_EQ(maskOffset, size_t(name - reinterpret_cast<const char*>(bytes.data()))) << "the mask follows the names";
    contents.mask.assign(bytes.begin() + long(maskOffset), bytes.begin() + long(maskOffset + texels));
    contents.diffuse.assign(bytes.begin() + long(diffuseOffset), bytes.end());
    return contents;
}

// No names, one name, and several of different lengths, one with a space and a capital that must
// survive unchanged.
const std::vector<std::vector<std::string>> nameLists = {{}, {"a"}, {"grass", "Rock face", "snow"}};

TEST(SurfaceTypeFile, WritesWhatAnIndependentReaderReadsBack) {
    twTestHost testHost;
    std::vector<uint8_t> mask(arSurfaceTypeFile::maskBytes), diffuse(arSurfaceTypeFile::diffuseBytes);
    // Patterns that show up shifted data. The mask value grows by 7 from one row of 1024 texels to
    // the next, wrapping at 256. The diffuse bytes would repeat every 256 bytes but for the second
    // term, which adds 1 every 4096 bytes.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 7 / 1024);
    for (size_t i = 0; i < diffuse.size(); ++i) diffuse[i] = uint8_t(i * 13 + i / 4096);
    for (const std::vector<std::string>& names : nameLists) {
        veList<veStr> list;
        for (const std::string& name : names) list.Append(veStr(name.c_str()));
        // Each round writes to the same path, so from the second round on this also tests
        // replacing an existing file, with a longer one each time. This is why a single file is
        // expected after the loop.
        ASSERT_TRUE(arSurfaceTypeFile::Write("maps/x.stm", list, mask.data(), diffuse.data()));
        StmContents contents = ReadStm(ReadBytes(testHost.SavePath() + "/maps/x.stm"));
        EXPECT_EQ(2u, contents.version);
        EXPECT_EQ(1024u, contents.width);
        EXPECT_EQ(1024u, contents.height);
        EXPECT_EQ(32u, contents.namesOffset);
        EXPECT_EQ(names, contents.names);
        EXPECT_TRUE(mask == contents.mask) << names.size() << " names";
        EXPECT_TRUE(diffuse == contents.diffuse) << names.size() << " names";
    }
    EXPECT_EQ(std::vector<std::string>{"maps/x.stm"}, FilesUnder(testHost.SavePath())) << "no temporary file stays";
}

// The Part's scale cases: the span n, the scale being 1024 / n.
struct SpanCase {
    float extentX, extentY;
    int span;
};

// The larger extent plus 2048 is cut down to a multiple of 4096, with 4096 as the least result.
// 7000 gives 9048 and so 8192; 6143.9 gives 8191.9 and so 4096, while 6144 just reaches 8192. An
// extent of 0 would be cut to 0 and is raised to 4096.
const SpanCase spanCases[] = {
    {5000, 3000, 4096}, {7000, 3000, 8192}, {3000, 7000, 8192}, {1024, 1024, 4096},
    {0, 0, 4096},       {2047.9f, 0, 4096}, {6143.9f, 0, 4096}, {6144, 0, 8192},
};

TEST(WholeTerrainSpan, TheLargerExtentAndHalfAStepCutToWholeSteps) {
    for (const SpanCase& c : spanCases)
        EXPECT_EQ(c.span, arTilewrightWorker::WholeTerrainSpan(c.extentX, c.extentY))
            << c.extentX << " x " << c.extentY;
}

// In blue, green, red order, as the texels are compared below. The dark colour has different blue
// and red values, so swapped channels would be noticed.
const std::array<uint8_t, 3> grassColour = {0, 200, 0}, rockColour = {128, 128, 128}, darkColour = {0, 90, 30};

class SurfaceTypeMap : public twCompileTest {
protected:
    // Grass, rock over the left half, dark grass over the bottom half, each
    // layer typed as given, on a flat terrain of 2000 x 1000 units.
    void WriteLayers(const char* grassType, const char* rockType, const char* darkType, bool rockVisible = true) {
        WriteFile("models/terrain/flat.obj", FlatTerrainObj(2000, 1000));
        WriteFile("textures/grass.tga", SolidTarga(grassColour));
        WriteFile("textures/rock.tga", SolidTarga(rockColour));
        WriteFile("textures/dark.tga", SolidTarga(darkColour));
        // The empty braces zero the array, so "off" is black. The two images built with it split
        // the map at their middle, texel 32 of 64, which is texel 512 of the 1024 in the
        // surface-type map.
        auto white = [](bool on) { return on ? std::array<uint8_t, 3>{255, 255, 255} : std::array<uint8_t, 3>{}; };
        WriteFile("textures/left.tga", TargaFile(64, 64, [&](int x, int) { return white(x < 32); }));
        WriteFile("textures/bottom.tga", TargaFile(64, 64, [&](int, int y) { return white(y >= 32); }));
        auto layer = [](const char* name, const char* type, const char* distribution, bool visible) {
            std::string keywords = ImageSlot("diffuse", std::string("textures/") + name + ".tga") +
                                   "\t\t\t\tsurfaceType \"" + type + "\"\n";
            // A layer without a distribution image covers the whole terrain; grass uses this to
            // lie under the other two.
            if (distribution) keywords += ImageSlot("distribution", distribution);
            return ImageLayerNode(name, keywords, visible);
        };
        // The order matters: later layers are painted over earlier ones, so dark covers rock in
        // the bottom left quarter. The tests' expected texels depend on it.
        WriteFile("maps/flat.sft", FlatTree(layer("grass", grassType, nullptr, true) +
                                            layer("rock", rockType, "textures/left.tga", rockVisible) +
                                            layer("dark", darkType, "textures/bottom.tga", true)));
    }
    // The map name is joined on directly, so the options must end with a space.
    twCommandResult CompileFlat(const std::string& options) const { return Compile({}, options + "maps/flat"); }
};

TEST_F(SurfaceTypeMap, EachTexelHoldsTheIndexOfTheTopmostTypeAndNamesAreGatheredOnce) {
    WriteLayers("Grass", "Rock", "grass");
    twCommandResult result = CompileFlat("-notex -stm ");
    ASSERT_EQ(0, result.status) << result.output;
    // Three layers carry types but two are found: names are compared without regard to case, and
    // the spelling met first, "Grass", is the one kept.
    EXPECT_NE(result.output.find("--- Gathering Surface Types ---\ndone, 2 found:\n  Grass\n  Rock\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ((std::vector<std::string>{"flat.sft", "flat.stm"}), FilesUnder(SavePath() + "/maps"))
        << "no block file, no temporary file";

    StmContents stm = ReadStm(MapFile("flat.stm"));
    EXPECT_EQ((std::vector<std::string>{"Grass", "Rock"}), stm.names) << "\"grass\" is Grass";
    struct Texel {
        int s, t;
        uint8_t index;
        std::array<uint8_t, 3> bgr;
    };
    // One texel well inside each quarter, away from the soft borders at 512. At (100, 900) dark
    // lies over rock, so the index is 0, that of Grass, and not rock's 1.
    const Texel texels[] = {
        {100, 100, 1, rockColour}, {100, 900, 0, darkColour}, {900, 100, 0, grassColour}, {900, 900, 0, darkColour}};
    for (const Texel& texel : texels) {
        // Rows follow one another from the top, 1024 texels each: (100, 900) is at 900 * 1024 +
        // 100 = 921700. The index has to match exactly, since a neighbouring value would mean
        // another type; the colours may be off by 1 from rounding.
        size_t offset = size_t(texel.t) * 1024 + size_t(texel.s);
        EXPECT_EQ(texel.index, stm.mask[offset]) << texel.s << ", " << texel.t;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(texel.bgr[size_t(channel)], stm.diffuse[offset * 3 + size_t(channel)], 1)
                << texel.s << ", " << texel.t << " channel " << channel;
    }
}

TEST_F(SurfaceTypeMap, DebugMasksAreWrittenWhereTheUsageTextSays) {
    WriteLayers("Grass", "Rock", "grass");
    twCommandResult result = CompileFlat("-notex -stm -debugstm ");
    ASSERT_EQ(0, result.status) << result.output;
    EXPECT_EQ((std::vector<std::string>{"flat_surfaceTypeMask.tga", "flat_surfaceTypeMask_diffuse.tga"}),
              FilesUnder(SavePath() + "/imagedump"));
    // Ties the usage text to the files just listed: "mapname" there stands for "flat" here, so
    // renaming the dumps means changing the text as well.
    twCommandResult usage = Compile({}, "-help");
    EXPECT_NE(usage.output.find(" surfacetypes in imagedump/mapname_surfaceTypeMask.tga\n"), std::string::npos)
        << usage.output;

    // The dumps hold the file's images, top row first like the Broadmap.
    StmContents stm = ReadStm(MapFile("flat.stm"));
    std::vector<uint8_t> mask = ReadBytes(SavePath() + "/imagedump/flat_surfaceTypeMask.tga");
    std::vector<uint8_t> diffuse = ReadBytes(SavePath() + "/imagedump/flat_surfaceTypeMask_diffuse.tga");
    struct Dump {
        const std::vector<uint8_t>& file;
        const std::vector<uint8_t>& image;
        int type, bits;
    };
    // In the Targa format type 3 is uncompressed grey, here 8 bits for the mask, and type 2
    // uncompressed colour, here 24 bits. Descriptor 0x20 marks the top row as first. Dump only
    // refers to the vectors, which outlive the loop.
    for (const Dump& d : {Dump{mask, stm.mask, 3, 8}, Dump{diffuse, stm.diffuse, 2, 24}}) {
        // The size must be exactly header plus pixels, so nothing may follow the image. It is
        // asserted before the file is parsed and its pixels compared.
        ASSERT_EQ(veTargaHeader::size + d.image.size(), d.file.size());
        veTargaView dump = ReadTarga(d.file);
        ASSERT_EQ(d.image.size(), dump.PixelBytes());
        const veTargaHeader& header = dump.Header();
        EXPECT_EQ((std::vector<int>{d.type, d.bits, 0x20}),
                  (std::vector<int>{header.imageType, header.pixelSize, header.descriptor}));
        // Compared byte for byte, so both files must agree in channel order as well as in row
        // order.
        EXPECT_TRUE(std::equal(d.image.begin(), d.image.end(), dump.Pixels()));
    }
}

// The gathering passes over hidden nodes whether or not they are rendered.
class HiddenSurfaceType : public SurfaceTypeMap, public ::testing::WithParamInterface<const char*> {};

// The last argument hides the rock layer. Finding no types is only a warning: the status stays 0
// and no .stm file is written, leaving the tree as the only file in maps/.
TEST_P(HiddenSurfaceType, AloneItGivesNoTypesAndNoFile) {
    WriteLayers("", "Rock", "", false);
    twCommandResult result = CompileFlat(GetParam());
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(result.output.find("WARNING: No surface types found."), std::string::npos) << result.output;
    EXPECT_EQ(std::vector<std::string>{"flat.sft"}, FilesUnder(SavePath() + "/maps"));
}

// The second set of options has hidden nodes rendered, and the outcome must still be the same.
// Both end with the space CompileFlat needs.
INSTANTIATE_TEST_SUITE_P(Options, HiddenSurfaceType, ::testing::Values("-notex -stm ", "-notex -stm -renderHidden "));

}  // namespace
