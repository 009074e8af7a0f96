// The detail texture mask and the combined detail texture (option "dtm"): the
// per-texel normalisation, the file names, and compiles in this process with
// image renderers and a renderer that exists only for these tests, naming
// detail textures as roads and stamps do.
#include <gtest/gtest.h>

#include "compiler/ar_detail_texture.h"
#include "lib/ve_lexer.h"
#include "module/compiler/compile_support.h"
#include "support/targa.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_node_visual.h"

using namespace arSurfaceTree;

// Names detail textures ("name textures/x.tga", repeatable) and draws nothing.
class detailNamer : public arNode_Visual {
public:
    AR_CLASS_TYPE(detailNamer)
    AR_CLASS_CREATABLE(detailNamer)
    AR_CLASS_CLONEABLE(detailNamer)

    bool Save(veFile& file) const override { return true; }
    bool Load(veLexer& lexer) override {
        return arReadKeywordBlock(lexer, "detailNamer::Load", [&](const veToken& keyword) {
            if (keyword.Icmp("name") != 0) return arKeyword::Unknown;
            veToken name;
            if (lexer.ReadToken(name)) names.push_back(veStr(name));
            return arKeyword::Taken;
        });
    }
    void CollectDetailTextures(arRootNode& root) override {
        veList<veStr>& list = root.DetailTextureNames();
        for (const veStr& name : names) {
            bool known = false;
            for (int i = 0; i < list.Num(); ++i) known = known || list[i].Icmp(name) == 0;
            if (!known) list.Append(name);
        }
    }
    bool Render(arRenderTargets& targets) override { return false; }

    std::vector<veStr> names;
};

// The registry knows the base by the name written here.
AR_REGISTER_CLASS(detailNamer, arNode_Visual)

namespace {

using Rgba = std::array<int, 4>;

struct CombineCase {
    Rgba channels;
    Rgba expected;  // red, green, blue, alpha = channels 0, 1, 2, 3
};

const CombineCase combineCases[] = {
    {{255, 0, 0, 0}, {255, 0, 0, 0}},   {{128, 128, 0, 0}, {180, 180, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}},       {{0, 0, 0, 77}, {0, 0, 0, 255}},
    {{10, 20, 0, 0}, {114, 228, 0, 0}}, {{255, 255, 255, 255}, {127, 127, 127, 127}},
};

TEST(DetailChannels, EachTexelIsScaledToLengthOneAndStoredBlueGreenRedAlpha) {
    for (const CombineCase& c : combineCases) {
        uint8_t channels[4][1];
        for (int k = 0; k < 4; ++k) channels[k][0] = uint8_t(c.channels[size_t(k)]);
        const uint8_t* const pointers[4] = {channels[0], channels[1], channels[2], channels[3]};
        uint8_t bgra[4];
        arDetailTexture::CombineChannels(pointers, 1, bgra);
        EXPECT_EQ(c.expected, (Rgba{bgra[2], bgra[1], bgra[0], bgra[3]}))
            << c.channels[0] << " " << c.channels[1] << " " << c.channels[2] << " " << c.channels[3];
    }
}

struct NameCase {
    const char* map;
    const char* mask;
    const char* texture;
};

const NameCase nameCases[] = {
    {"maps/foo", "broadmaps/foo_lit_detailmask.tga", "broadmaps/foo_lit_detail.tga"},
    {"Maps/foo", "broadmaps/foo_lit_detailmask.tga", "broadmaps/foo_lit_detail.tga"},
    {"maps/sub/foo", "broadmaps/sub/foo_lit_detailmask.tga", "broadmaps/sub/foo_lit_detail.tga"},
    {"other/foo", "other/foo_lit_detailmask.tga", "other/foo_lit_detail.tga"},
    {"mapsfoo", "mapsfoo_lit_detailmask.tga", "mapsfoo_lit_detail.tga"},
};

TEST(DetailFileNames, MapsBecomesBroadmapsAndOtherPathsStay) {
    for (const NameCase& c : nameCases) {
        EXPECT_STREQ(c.mask, arDetailTexture::MaskFileName(c.map).c_str());
        EXPECT_STREQ(c.texture, arDetailTexture::TextureFileName(c.map).c_str());
    }
}

// A layer of image renderer over the whole terrain drawing into detail channel `type`.
std::string DetailLayer(const std::string& name, int type, const char* alpha = "1") {
    return ImageLayerNode(name, ImageSlot("diffuse", "textures/solid.tga") + "\t\t\t\tdetailTextureType " +
                                    std::to_string(type) + "\n\t\t\t\talpha " + alpha + "\n");
}

std::string Namer(const std::vector<std::string>& names) {
    std::string keywords;
    for (const std::string& name : names) keywords += " name \"" + name + "\"";
    return "\tarNode \"namer\" { renderer detailNamer { {" + keywords + " } } }\n";
}

struct DetailCase {
    const char* label;
    std::string nodes;
    Rgba maskTexel;  // red, green, blue, alpha everywhere in the mask
    int tolerance;
    int width, height;  // of the combined texture
    Rgba detailTexel;   // its red, green, blue, alpha everywhere
    std::vector<const char*> printed;
};

const DetailCase detailCases[] = {
    {"channel 0 alone, no names", DetailLayer("a", 0), {255, 0, 0, 0}, 0, 2, 2, {127, 127, 127, 127}, {}},
    // Channel 1 covers half of channel 0: about 128 each.
    {"two channels",
     DetailLayer("a", 0) + DetailLayer("b", 1, "0.5"),
     {180, 180, 0, 0},
     1,
     2,
     2,
     {127, 127, 127, 127},
     {}},
    {"no node draws", "\tarNode \"plain\" { }\n", {0, 0, 0, 0}, 0, 2, 2, {127, 127, 127, 127}, {"done, 0 found:\n"}},
    // The combined texture takes the size of the largest; a constant image stays constant when resampled.
    {"two textures resampled, one unreadable",
     DetailLayer("a", 2) +
         Namer({"textures/detail/wide.tga", "textures/detail/missing.tga", "textures/detail/tall.tga"}),
     {0, 0, 255, 0},
     0,
     8,
     16,
     {200, 127, 40, 127},
     {"done, 3 found:\n  0: textures/detail/wide.tga\n  1: textures/detail/missing.tga\n",
      "WARNING: Failed to open detail texture textures/detail/missing.tga"}},
    {"more than four",
     Namer({"textures/detail/a.tga", "textures/detail/b.tga", "textures/detail/c.tga", "textures/detail/wide.tga",
            "textures/detail/tall.tga", "textures/detail/A.tga"}),
     {0, 0, 0, 0},
     0,
     8,
     4,
     {127, 127, 127, 200},
     {"done, 5 found:\n", "WARNING: More than 4 detail textures found, some will be changed to detail texture 0.",
      "  4: textures/detail/tall.tga\n"}},
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.label; }

class DetailTextureMask : public twInProcessCompileTest, public ::testing::WithParamInterface<DetailCase> {
protected:
    void SetUp() override {
        twInProcessCompileTest::SetUp();
        testHost.WriteFile("models/terrain/flat.obj", FlatTerrainObj(1024, 1024));
        testHost.WriteFile("textures/solid.tga", SolidTarga({10, 20, 30}));
        testHost.WriteFile("textures/detail/wide.tga", TargaFile(8, 4, [](int, int) {
                               return std::array<uint8_t, 3>{1, 2, 200};
                           }));
        testHost.WriteFile("textures/detail/tall.tga", TargaFile(2, 16, [](int, int) {
                               return std::array<uint8_t, 3>{3, 4, 40};
                           }));
    }
    std::vector<uint8_t> SaveFile(const std::string& name) const { return ReadBytes(testHost.SavePath() + "/" + name); }
};

// The texels of a Targa file of 4 bytes per texel (blue, green, red, alpha)
// that differ from rgba by more than tolerance in a channel; every texel when
// the file is not width x height.
size_t TexelsOtherThan(const std::vector<uint8_t>& file, int width, int height, Rgba rgba, int tolerance) {
    size_t texels = size_t(width) * size_t(height);
    veTargaView image = ReadTarga(file);
    if (image.Width() != width || image.Height() != height || image.BytesPerPixel() != 4 ||
        file.size() != veTargaHeader::size + image.PixelBytes())
        return texels;
    size_t differing = 0;
    for (size_t offset = 0; offset < image.PixelBytes(); offset += 4) {
        const uint8_t* bgra = image.Pixels() + offset;
        Rgba texel = {bgra[2], bgra[1], bgra[0], bgra[3]};
        bool near = true;
        for (size_t k = 0; k < 4; ++k) near = near && std::abs(texel[k] - rgba[k]) <= tolerance;
        differing += !near;
    }
    return differing;
}

TEST_P(DetailTextureMask, MaskAndCombinedTexture) {
    const DetailCase& c = GetParam();
    testHost.WriteFile("maps/flat.sft", FlatTree(c.nodes));
    ASSERT_TRUE(Compile("-notex -dtm maps/flat")) << output;
    for (const char* text : c.printed) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ((std::vector<std::string>{"flat_lit_detail.tga", "flat_lit_detailmask.tga"}),
              FilesUnder(testHost.SavePath() + "/broadmaps"));

    std::vector<uint8_t> mask = SaveFile("broadmaps/flat_lit_detailmask.tga");
    EXPECT_EQ(0u, TexelsOtherThan(mask, 1024, 1024, c.maskTexel, c.tolerance));
    std::vector<uint8_t> detail = SaveFile("broadmaps/flat_lit_detail.tga");
    EXPECT_EQ(0u, TexelsOtherThan(detail, c.width, c.height, c.detailTexel, 1));
    // Uncompressed true colour, 32 bits with 8 of alpha, top row first.
    for (const std::vector<uint8_t>* file : {&mask, &detail}) {
        const veTargaHeader header = ReadTarga(*file).Header();
        EXPECT_EQ((std::vector<int>{2, 32, 0x28}),
                  (std::vector<int>{header.imageType, header.pixelSize, header.descriptor}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailTextureMask, ::testing::ValuesIn(detailCases));

}  // namespace
