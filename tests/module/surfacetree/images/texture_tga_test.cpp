// The Targa source: the accepted subset and its refusals, conversion to RGB
// top row first, reading only the rows of a region, files that change on
// disk, and the texture-density checker pattern.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/host_test.h"
#include "support/targa.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/ar_texture_tga.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// Writes small and large Targa files to the save folder, pages them in through arTextureTGA and
// compares the resident texels with values computed from each texel's position. PatternTarga and
// Expected share the PatternByte formula, one in stored order and the other in paged order, so a
// wrong flip, channel order or offset shows as a mismatch. Refusals are checked through the
// warnings collected by the console, and the amount of file data read through the process's own
// read counter. A source notices a changed file only after StartChangeCheckRound, so the tests
// that alter a file call it between page-ins.
struct SourceDeleter {
    void operator()(arTextureTGA* source) const { delete source; }
};

// The byte PatternTarga stores for channel of the texel at column and stored row.
uint8_t PatternByte(int column, int storedRow, int channel) {
    // The sum wraps to 8 bits: column 10, row 20, channel 2 gives 70 + 260 + 202 = 532, stored as
    // 20. Neighbouring columns differ by 7, rows by 13 and channels by 101, so a swap or a shift
    // by one changes the bytes; the pattern repeats after 256 columns or rows.
    return uint8_t(column * 7 + storedRow * 13 + channel * 101);
}

// A Targa file of width × height texels whose stored texel at (column, stored
// row) has the bytes PatternByte(column, row, channel).
twTarga PatternTarga(int width, int height, int pixelSize, bool topRowFirst) {
    twTarga targa;
    // Targa type 3 is uncompressed grey and type 2 uncompressed true colour.
    targa.type = pixelSize == 8 ? 3 : 2;
    targa.width = width;
    targa.height = height;
    targa.pixelSize = pixelSize;
    targa.topRowFirst = topRowFirst;
    int bytesPerPixel = pixelSize / 8;
    targa.pixels.resize(size_t(width) * height * bytesPerPixel);
    // Bytes are laid down in file order. Without topRowFirst, stored row 0 is the bottom row of
    // the image.
    size_t at = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            for (int channel = 0; channel < bytesPerPixel; ++channel)
                targa.pixels[at++] = char(PatternByte(column, row, channel));
    return targa;
}

// Bytes read by this process through read calls so far (rchar of /proc/self/io).
uint64_t BytesReadSoFar() {
    // The file holds pairs of a key with its colon and a number, so the key compares equal to
    // "rchar:". Reading it adds to the counter too, which is why callers leave some slack. If it
    // cannot be read the result is 0, and a test that expects a minimum number of bytes fails.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

class TextureTGATest : public twHostTest {
protected:
    TextureTGATest() : twHostTest({}, twRenderers) {}

    // A source for a file written under the save folder.
    std::unique_ptr<arTextureTGA> Source(const std::string& name, const twTarga& targa) {
        // The file must exist before the source pages. Writing the same name again later changes
        // the file beneath a source that is still alive.
        WriteFile(name, targa.Bytes());
        return std::make_unique<arTextureTGA>(0, name.c_str());
    }
    static std::vector<uint8_t> Texels(const arTextureTGA& source) {
        // Call this only after a successful page-in: a refused source has a null texture. The
        // result is a copy sized by the paged region, not by the whole image.
        size_t size = size_t(source.GetPagedWidth()) * source.GetPagedHeight() * source.GetBytesPerTexel();
        return std::vector<uint8_t>(source.GetTexture(), source.GetTexture() + size);
    }
    const arImageTextureStats& Textures() { return arImageManager::Get().GetTextureStats(); }
    // Left, top, right and bottom as fractions of the image, so this rectangle covers it whole.
    static constexpr float all[4] = {0, 0, 1, 1};
};

// The texels a whole pattern file should page to: top row first, RGB(A).
std::vector<uint8_t> Expected(const twTarga& targa, int x, int y, int width, int height) {
    int bytesPerPixel = targa.pixelSize / 8;
    // Grey texels grow from 1 byte to 3 equal ones; 24-bit and 32-bit texels keep their 3 or 4
    // bytes.
    int bytesPerTexel = std::max(3, bytesPerPixel);
    std::vector<uint8_t> texels;
    for (int row = y; row < y + height; ++row) {
        // Rows are counted from the top here. In a bottom-first file of height 5, row 0 is stored
        // row 4.
        int stored = targa.topRowFirst ? row : targa.height - 1 - row;
        for (int column = x; column < x + width; ++column) {
            uint8_t b = PatternByte(column, stored, 0);
            if (bytesPerPixel == 1) {
                texels.insert(texels.end(), {b, b, b});
                continue;
            }
            // Targa stores blue, green, red, so channel 2 comes out first.
            uint8_t g = PatternByte(column, stored, 1), r = PatternByte(column, stored, 2);
            texels.insert(texels.end(), {r, g, b});
            if (bytesPerTexel == 4) texels.push_back(PatternByte(column, stored, 3));
        }
    }
    return texels;
}

TEST_F(TextureTGATest, FilesPageWholeTopRowFirstInRGBOrder) {
    struct Case {
        int pixelSize;
        bool topRowFirst;
        int bytesPerTexel;
    } cases[] = {{24, false, 3}, {24, true, 3}, {32, false, 4}, {32, true, 4}, {8, false, 3}, {8, true, 3}};
    // A 7-texel row of 24 bits takes 21 bytes, so a reader that assumed rows padded to 4 bytes
    // would drift. Every case rewrites the same file and pages it through a new source.
    for (const Case& c : cases) {
        twTarga targa = PatternTarga(7, 5, c.pixelSize, c.topRowFirst);
        auto source = Source("textures/pattern.tga", targa);
        ASSERT_TRUE(source->PageIn(all, 0, 4)) << c.pixelSize;
        EXPECT_TRUE(source->IsWholeImage());
        EXPECT_EQ(source->GetWidth(), 7);
        // Components count the stored bytes, 1 for grey, while the paged texel has 3.
        EXPECT_EQ(source->GetComponents(), c.pixelSize / 8);
        EXPECT_EQ(source->GetBytesPerTexel(), c.bytesPerTexel);
        EXPECT_EQ(Texels(*source), Expected(targa, 0, 0, 7, 5)) << c.pixelSize << " " << c.topRowFirst;
    }
}

TEST_F(TextureTGATest, TheImageIdIsSkipped) {
    twTarga targa = PatternTarga(3, 2, 24, true);
    // The id lies between the header and the pixels; taking it for pixels would shift every texel
    // by its 11 bytes.
    targa.id = "an image id";
    auto source = Source("textures/id.tga", targa);
    ASSERT_TRUE(source->PageIn(all, 0, 4));
    EXPECT_EQ(Texels(*source), Expected(targa, 0, 0, 3, 2));
}

TEST_F(TextureTGATest, FilesOutsideTheSubsetAreRefusedWithTheirMessage) {
    auto withType = [](int type, int pixelSize) {
        twTarga targa = PatternTarga(4, 4, 24, false);
        targa.type = type;
        targa.pixelSize = pixelSize;
        // The pixel data is resized to match the new pixel size, 32 bytes for 16 bits, so that the
        // refusal is due to the type or depth and not to missing bytes.
        targa.pixels.resize(size_t(4 * 4 * (pixelSize / 8)));
        return targa.Bytes();
    };
    twTarga colorMapped = PatternTarga(4, 4, 24, false);
    colorMapped.colorMapType = 1;
    std::string full = PatternTarga(4, 4, 24, false).Bytes();
    twTarga lying = PatternTarga(4, 4, 24, false);
    // The header now promises 65535 · 4 · 3 = 786420 bytes, but only 48 follow.
    lying.width = 65535;
    twTarga zeroWide = PatternTarga(4, 4, 24, false);
    // An image with a zero side needs no pixel bytes, so a check of the file length alone would
    // accept it.
    zeroWide.width = 0;
    twTarga zeroHigh = PatternTarga(4, 4, 24, false);
    zeroHigh.height = 0;
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"16-bit true colour", withType(2, 16),
         "ERROR( textures/bad.tga ): Only 32 or 24 bit images supported (no colormaps)"},
        {"16-bit grey", withType(3, 16), "ERROR( textures/bad.tga ): illegal pixel_size '16'"},
        {"colour-mapped type", withType(1, 8),
         "ERROR (textures/bad.tga): Only type 2 (RGB), 3 (gray), and 10 (RGB) TGA images supported"},
        {"colour map", colorMapped.Bytes(), "ERROR( textures/bad.tga ): colormaps not supported"},
        {"one byte short", full.substr(0, full.size() - 1), "ERROR( textures/bad.tga ): incomplete file"},
        {"65535 wide", lying.Bytes(), "ERROR( textures/bad.tga ): incomplete file"},
        {"header cut", full.substr(0, 10), "ERROR( textures/bad.tga ): incomplete file"},
        {"empty", "", "ERROR( textures/bad.tga ): incomplete file"},
        {"zero wide", zeroWide.Bytes(), "ERROR( textures/bad.tga ): illegal image size 0 x 4"},
        {"zero high", zeroHigh.Bytes(), "ERROR( textures/bad.tga ): illegal image size 4 x 0"},
    };
    for (const Case& c : cases) {
        // Clearing first lets the comparison below require exactly one warning for this case.
        console.Clear();
        WriteFile("textures/bad.tga", c.bytes);
        arTextureTGA source(0, "textures/bad.tga");
        EXPECT_FALSE(source.PageIn(all, 0, 4)) << c.what;
        EXPECT_FALSE(source.PageInRegion(0, 0, 1, 1, 0, 4)) << c.what;
        EXPECT_EQ(source.GetTexture(), nullptr);
        // Said once: the second page-in does not open the refused file again.
        EXPECT_EQ(console.warnings, std::vector<std::string>{c.message}) << c.what;
    }
}

TEST_F(TextureTGATest, AMissingFileIsWarnedAbout) {
    arTextureTGA source(0, "textures/missing.tga");
    EXPECT_FALSE(source.PageIn(all, 0, 4));
    EXPECT_EQ(console.warnings,
              (std::vector<std::string>{"arTextureTGA::Open : Failed to open 'textures/missing.tga'"}));
}

TEST_F(TextureTGATest, RunLengthFilesOpenButDoNotPage) {
    twTarga targa = PatternTarga(4, 4, 24, false);
    targa.type = 10;
    targa.pixels = "\x83\x01\x02\x03";  // one run: far fewer bytes than the texels
    auto source = Source("textures/rle.tga", targa);
    // Preparing is enough to learn the size from the header; only paging the texels fails.
    source->Prepare();
    EXPECT_EQ(source->GetWidth(), 4);
    EXPECT_FALSE(source->PageIn(all, 0, 4));
    EXPECT_EQ(source->GetTexture(), nullptr);
    // A repeated attempt fails again without adding a second warning to the one expected below.
    EXPECT_FALSE(source->PageIn(all, 0, 4));
    EXPECT_EQ(console.warnings,
              (std::vector<std::string>{"arTextureTGA::PageIn : RLE-encoded TGA files are not supported "
                                        "('textures/rle.tga')"}));
    EXPECT_EQ(arImageManager::Get().NumTextureEntries(), 0);
}

TEST_F(TextureTGATest, TextureDensityReplacesTexelsByAFineChecker) {
    auto source = Source("textures/checker.tga", PatternTarga(4, 2, 24, false));
    arSurfaceTree::imageOptions.debugTextureDensity = true;
    bool paged = source->PageIn(all, 0, 4);
    // The option is global, so it is switched off before the assertion: a failing ASSERT leaves
    // the test at once and would keep the checker on for later tests.
    arSurfaceTree::imageOptions.debugTextureDensity = false;
    ASSERT_TRUE(paged);
    // The value flips after every texel, and once more after every 4 bytes (the width).
    std::vector<uint8_t> expected;
    uint8_t value = 0;
    // The first row comes out as 0 0 0 255 0 0 255 255 0 255 255 255. At count 12 both flips fall
    // together and cancel, so the second row starts with 255.
    for (int count = 1; count <= 4 * 2 * 3; ++count) {
        expected.push_back(value);
        if (count % 3 == 0) value ^= 0xff;
        if (count % 4 == 0) value ^= 0xff;
    }
    EXPECT_EQ(Texels(*source), expected);
}

TEST_F(TextureTGATest, AFileThatGrowsIsReadAgainAndOneThatDoesNotKeepsItsTexture) {
    auto source = Source("textures/grows.tga", PatternTarga(4, 4, 24, true));
    ASSERT_TRUE(source->PageIn(all, 0, 4));

    twTarga same = PatternTarga(4, 4, 24, true);
    // Zeroed pixels make the content differ while the size stays equal, so the old pattern in the
    // comparison below proves that the file was not read again.
    for (char& byte : same.pixels) byte = 0;
    WriteFile("textures/grows.tga", same.Bytes());  // same size: unchanged
    arImageSourceManager::Get().StartChangeCheckRound();
    ASSERT_TRUE(source->PageIn(all, 0, 4));
    EXPECT_EQ(Texels(*source), Expected(PatternTarga(4, 4, 24, true), 0, 0, 4, 4));

    // The file is looked at once per change-check round (once per area in a compile).
    twTarga bigger = PatternTarga(6, 5, 32, false);
    WriteFile("textures/grows.tga", bigger.Bytes());
    // No new round has started, so the larger file goes unnoticed and the width stays 4.
    ASSERT_TRUE(source->PageIn(all, 0, 4));
    EXPECT_EQ(source->GetWidth(), 4);
    arImageSourceManager::Get().StartChangeCheckRound();
    ASSERT_TRUE(source->PageIn(all, 0, 4));
    EXPECT_EQ(source->GetWidth(), 6);
    EXPECT_EQ(source->GetBytesPerTexel(), 4);
    EXPECT_EQ(Texels(*source), Expected(bigger, 0, 0, 6, 5));
}

// A region wider than GL's largest texture could never be drawn: it is
// refused before a byte of it is read, with one warning naming the file.
TEST_F(TextureTGATest, ARegionBeyondTheLargestTextureIsRefusedUnread) {
    int largest = arImageManager::LargestTextureSize();
    ASSERT_GT(largest, 0);
    // One byte per texel keeps the file small: two rows of largest + 1 bytes.
    std::unique_ptr<arTextureTGA> wide = Source("textures/wide.tga", PatternTarga(largest + 1, 2, 8, true));
    uint64_t before = BytesReadSoFar();
    EXPECT_FALSE(wide->PageIn(all, 0, 4));
    EXPECT_FALSE(wide->PageInRegion(0, 0, largest + 1, 1, 0, 4));
    // A single row is largest + 1 bytes, so staying under half of that rules out reading even one.
    EXPECT_LT(BytesReadSoFar() - before, uint64_t(largest) / 2);  // headers, never the row
    EXPECT_EQ(wide->GetTexture(), nullptr);
    EXPECT_EQ(console.warnings, std::vector<std::string>{"Image 'textures/wide.tga' needs " +
                                                         std::to_string(largest + 1) +
                                                         " x 2 texels at once, more than GL's largest texture (" +
                                                         std::to_string(largest) + "); it is not drawn"});
    // Half of it fits.
    EXPECT_TRUE(wide->PageInRegion(0, 0, largest / 2, 2, 0, 4));
}

TEST_F(TextureTGATest, APageInThatTheResidentTexelsServeLeavesTheFileAloneUntilTheNextRound) {
    auto source = Source("textures/gone.tga", PatternTarga(4, 4, 24, true));
    ASSERT_TRUE(source->PageIn(all, 0, 4));
    // With the file gone, a page-in can succeed only from the texels already resident.
    std::filesystem::remove(SavePath() + "/textures/gone.tga");

    EXPECT_TRUE(source->PageIn(all, 0, 4));
    EXPECT_EQ(Texels(*source), Expected(PatternTarga(4, 4, 24, true), 0, 0, 4, 4));
    EXPECT_FALSE(Warned("arTextureTGA::Open : Failed to open 'textures/gone.tga'"));

    arImageSourceManager::Get().StartChangeCheckRound();
    // The new round makes the source look at the file again, and a failed open fails the page-in
    // even though the same texels were served just before.
    EXPECT_FALSE(source->PageIn(all, 0, 4));
    EXPECT_TRUE(Warned("arTextureTGA::Open : Failed to open 'textures/gone.tga'"));
}

// A 4096 × 2048 file, larger than the largest image size of 2048.
class LargeTargaTest : public TextureTGATest {
protected:
    void SetUp() override {
        TextureTGATest::SetUp();
        // The variable is set before the restart so that the restarted system starts with the
        // limit of 2048, and the source is created only after that.
        SetVariable("st_maxImageSize", "2048");
        RestartSystem();
        targa = PatternTarga(4096, 2048, 24, false);
        source = Source("textures/large.tga", targa);
    }
    void TearDown() override {
        // Fixture members are destroyed after TearDown has run, so without this reset the source
        // would outlive the base class's teardown.
        source.reset();
        TextureTGATest::TearDown();
    }

    twTarga targa;
    std::unique_ptr<arTextureTGA> source;
};

TEST_F(LargeTargaTest, OnlyTheRowsOfTheRegionAreReadAndAskingAgainOnlyBinds) {
    const int64_t rowBytes = 4096 * 3;
    uint64_t before = BytesReadSoFar();
    ASSERT_TRUE(source->PageInRegion(1000, 700, 512, 512, 0, 4));
    uint64_t read = BytesReadSoFar() - before;
    // Whole stored rows are read, 512 · 12288 = 6291456 bytes, although the region uses only 512 ·
    // 3 = 1536 bytes of each.
    EXPECT_GE(read, uint64_t(512 * rowBytes));
    EXPECT_LT(read, uint64_t(513 * rowBytes));  // a quarter of the file, plus the header
    EXPECT_FALSE(source->IsWholeImage());
    EXPECT_EQ(Texels(*source), Expected(targa, 1000, 700, 512, 512));
    EXPECT_FLOAT_EQ(source->GetPagedRectangle()[0], 1000.0f / 4096);
    EXPECT_FLOAT_EQ(source->GetPagedRectangle()[3], 1212.0f / 2048);

    // Unchanged upload statistics show that the second request also sends no texels to GL again.
    uint64_t uploaded = Textures().bytesUploaded;
    before = BytesReadSoFar();
    ASSERT_TRUE(source->PageInRegion(1000, 700, 512, 512, 0, 4));
    EXPECT_LT(BytesReadSoFar() - before, 1024u);  // the header and reading /proc/self/io
    EXPECT_EQ(Textures().bytesUploaded, uploaded);
}

TEST_F(LargeTargaTest, RectanglesPageTheirTexels) {
    const float rectangle[4] = {1.5f, 0.25f, 1.625f, 0.5f};
    // Whole units drop out of the horizontal range: 1.5 to 1.625 becomes 0.5 to 0.625, texels 2048
    // to 2560 of 4096. Vertically, 0.25 to 0.5 of 2048 is 512 to 1024.
    ASSERT_TRUE(source->PageIn(rectangle, 0, 4));
    EXPECT_EQ(source->GetPagedX(), 2048);
    EXPECT_EQ(source->GetPagedY(), 512);
    EXPECT_EQ(source->GetPagedWidth(), 512);
    EXPECT_EQ(source->GetPagedHeight(), 512);
    EXPECT_EQ(Texels(*source), Expected(targa, 2048, 512, 512, 512));

    // Whole rows are read in one go.
    ASSERT_TRUE(source->PageInRegion(0, 100, 4096, 3, 0, 4));
    EXPECT_EQ(Texels(*source), Expected(targa, 0, 100, 4096, 3));
}

TEST_F(LargeTargaTest, RegionsReachingOutsideAreReadWhereTheyCoverTheImage) {
    // Normalised, this rectangle still starts below 0 (−0.25 to 0.25).
    const float rectangle[4] = {-0.25f, 0, 0.25f, 0.125f};
    // The rectangle spans columns −1024 to 1024, of which 0 to 1024 lie in the image. The paged
    // rectangle reports this clipped part, not the one asked for.
    ASSERT_TRUE(source->PageIn(rectangle, 0, 4));
    EXPECT_EQ(source->GetPagedX(), 0);
    EXPECT_EQ(source->GetPagedWidth(), 1024);
    EXPECT_EQ(source->GetPagedHeight(), 256);
    EXPECT_FLOAT_EQ(source->GetPagedRectangle()[0], 0.0f);
    EXPECT_FLOAT_EQ(source->GetPagedRectangle()[2], 0.25f);
    EXPECT_EQ(Texels(*source), Expected(targa, 0, 0, 1024, 256));

    // Only 4096 − 4000 = 96 columns and 2048 − 2000 = 48 rows remain inside.
    ASSERT_TRUE(source->PageInRegion(4000, 2000, 500, 500, 0, 4));
    EXPECT_EQ(source->GetPagedWidth(), 96);
    EXPECT_EQ(source->GetPagedHeight(), 48);
    EXPECT_EQ(Texels(*source), Expected(targa, 4000, 2000, 96, 48));
    // Column 5000 lies past the right edge, so nothing is left to page, and a negative width is
    // refused as well.
    EXPECT_FALSE(source->PageInRegion(5000, 0, 10, 10, 0, 4));
    EXPECT_FALSE(source->PageInRegion(10, 10, -5, 10, 0, 4));
}

}  // namespace
