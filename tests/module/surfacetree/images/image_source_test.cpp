// Images, their properties and the source manager: image blocks, sharing of
// sources, parameter changes, rectangle normalisation and paging of generated
// images.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "support/host_test.h"
#include "support/memory_file.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_generator.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/ar_texture_tga_properties.h"

using namespace arSurfaceTree;

namespace {

// An arImage is given up with Release, not delete; through ImagePtr that also happens when a
// failed ASSERT leaves a test early.
struct ImageDeleter {
    void operator()(arImage* image) const { image->Release(); }
};
using ImagePtr = std::unique_ptr<arImage, ImageDeleter>;

class ImageSourceTest : public twHostTest {
protected:
    ImageSourceTest() : twHostTest({}, twRenderers) {}

    // Reads an image block; the image, or null when its load failed.
    ImagePtr Read(const std::string& text) {
        // Some tests read broken blocks on purpose; with this flag an error in the text ends in a
        // failed Load that the test can check.
        veLexer lexer(LexNoFatalErrors);
        EXPECT_TRUE(lexer.LoadMemory(text.c_str(), int(text.size()), "test.sft"));
        ImagePtr image(arImage::Create());
        if (!image->Load(lexer)) return nullptr;
        return image;
    }
    static std::string Saved(const arImage& image) {
        twMemoryFile file;
        EXPECT_TRUE(image.Save(file));
        return file.Text();
    }
    static int Sources(const char* type) { return arImageSourceManager::Get().NumSources(type); }
};

const char rockText[] = "image arTextureTGA_Properties {\n\tname \"textures/rock.tga\"\n}\n";

// A source counts the images using it: 2 after both reads, 1 after the first image goes, and it is
// gone with the last. The clamp mode is part of what must be equal, so the same file name with
// clamp 2 gets a source of its own.
TEST_F(ImageSourceTest, EqualPropertiesShareOneSourceThatOutlivesEitherImage) {
    ImagePtr first = Read(rockText);
    ImagePtr second = Read(rockText);
    ASSERT_TRUE(first && second);
    arImageSource* shared = first->GetSource();
    EXPECT_EQ(second->GetSource(), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    EXPECT_EQ(Sources("arTextureTGA"), 1);

    first.reset();
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(Sources("arTextureTGA"), 1);
    second.reset();
    // shared may no longer be used here, so the manager is asked instead. The capitals show that
    // type names are matched without regard to case.
    EXPECT_EQ(Sources("ARTEXTURETGA"), 0);

    // Another clamp choice is another source.
    ImagePtr clamped = Read("image arTextureTGA_Properties { clamp 2 name \"textures/rock.tga\" }");
    ImagePtr plain = Read(rockText);
    EXPECT_NE(clamped->GetSource(), plain->GetSource());
    EXPECT_EQ(clamped->GetSource()->GetClampMode(), 2);
}

// Set on a property replaces the image's source at once and leaves the other image's source alone.
// With seed 8 there are two sources with one user each; back at 7 the manager finds the first
// source again, and the one for seed 8 goes as its only user leaves.
TEST_F(ImageSourceTest, ChangingTheSeedMovesOneImageToANewSource) {
    const char text[] = "image arImage_Generator_Rocky_Properties { resolution 64 seed 7 }";
    ImagePtr first = Read(text);
    ImagePtr second = Read(text);
    ASSERT_TRUE(first && second);
    arImageSource* shared = first->GetSource();
    ASSERT_EQ(second->GetSource(), shared);

    auto* properties = static_cast<arImage_Generator_Rocky_Properties*>(second->GetImageProperties());
    properties->Seed().Set(8);
    EXPECT_NE(second->GetSource(), shared);
    EXPECT_EQ(first->GetSource(), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetSource()->GetReferenceCount(), 1);
    EXPECT_EQ(static_cast<arImage_Generator_Rocky*>(second->GetSource())->GetParameters().seed, 8u);
    EXPECT_EQ(Sources("arImage_Generator_Rocky"), 2);

    properties->Seed().Set(7);  // equal again: shares once more
    EXPECT_EQ(second->GetSource(), shared);
    EXPECT_EQ(Sources("arImage_Generator_Rocky"), 1);
}

// Both signals report the new type name, so GetSourceType already gives it when beforeTypeChange
// fires; a listener that needs the old name must have kept it.
TEST_F(ImageSourceTest, ChangingTheTypeMakesNewPropertiesAndSignalsAroundIt) {
    ImagePtr image(arImage::Create());
    std::vector<std::string> seen;
    image->beforeTypeChange.connect(
        [&](arUtility::arEditable&) { seen.push_back("before " + std::string(image->GetSourceType())); });
    image->afterTypeChange.connect(
        [&](arUtility::arEditable&) { seen.push_back("after " + std::string(image->GetSourceType())); });
    image->SetSourceType("arImage_Generator_Marble_Properties");
    ASSERT_NE(image->GetImageProperties(), nullptr);
    EXPECT_EQ(image->GetImageProperties()->GetOwner(), image.get());
    ASSERT_NE(image->GetSource(), nullptr);  // not loading: the source comes at once
    EXPECT_EQ(seen, (std::vector<std::string>{"before arImage_Generator_Marble_Properties",
                                              "after arImage_Generator_Marble_Properties"}));
    image->SetSourceType("");
    EXPECT_EQ(image->GetImageProperties(), nullptr);
    EXPECT_EQ(image->GetSource(), nullptr);
    EXPECT_EQ(Sources("arImage_Generator_Marble"), 0);
}

// The same warning covers a name that no class has and a class of the wrong kind. The console is
// cleared in between so that each warning is found on its own.
TEST_F(ImageSourceTest, UnknownClassFailsAfterTheWarning) {
    EXPECT_EQ(Read("image arNoSuchThing_Properties { }"), nullptr);
    EXPECT_TRUE(Warned("Could not create class of type 'arNoSuchThing_Properties'"));
    console.Clear();
    EXPECT_EQ(Read("image arImage { }"), nullptr);  // a class, but not properties
    EXPECT_TRUE(Warned("Could not create class of type 'arImage'"));
}

// Each class puts its own name before the message, although the blocks are alike. clamp 1 is a
// valid keyword, so the load gets past it and fails on bogus, or at the end of the text where the
// brace is missing.
TEST_F(ImageSourceTest, EveryPropertiesClassNamesItselfInItsMessages) {
    const char* classes[] = {"arTextureTGA_Properties", "arImage_Generator_Rocky_Properties",
                             "arImage_Generator_RawNoise_Properties", "arImage_Generator_Marble_Properties"};
    for (const char* name : classes) {
        console.Clear();
        EXPECT_EQ(Read(std::string("image ") + name + " {\n clamp 1\n bogus 3\n}"), nullptr);
        EXPECT_TRUE(Warned(std::string(name) + "::Load : Unknown keyword 'bogus'")) << name;
        EXPECT_TRUE(Warned("test.sft")) << name;
        console.Clear();
        EXPECT_EQ(Read(std::string("image ") + name + " {\n clamp 1\n"), nullptr);
        EXPECT_TRUE(Warned(std::string(name) + "::Load : EOF without closing brace")) << name;
    }
    console.Clear();
    EXPECT_EQ(Read("image arImage_Generator_Rocky_Properties { seed x }"), nullptr);
    EXPECT_TRUE(Warned("expected integer value, found 'x'"));
}

// A missing file name is a quiet failure: the load gives null, no source is made and nothing is
// warned about. The placeholder word is matched without regard to case.
TEST_F(ImageSourceTest, NoFileNameGivesNoSource) {
    for (const char* name : {"<none>", "<NONE>", ""}) {
        EXPECT_EQ(Read(std::string("image arTextureTGA_Properties { name \"") + name + "\" }"), nullptr) << name;
        EXPECT_EQ(Sources("arTextureTGA"), 0);
    }
    EXPECT_TRUE(console.warnings.empty());
    EXPECT_EQ(Read("image arTextureTGA_Properties { name\n}"), nullptr);  // the value must be on the line
}

// clamp 0 is left out and clamp 2 is written, while a generator writes its defaults too, so
// resolution 256 appears without having been read. Seed 4000000000 lies above 2147483647, the
// largest signed 32-bit value, and must come back unsigned.
TEST_F(ImageSourceTest, BlocksAreWrittenAsTheyAreRead) {
    struct Case {
        const char* text;
        const char* saved;
    } cases[] = {
        {"image arTextureTGA_Properties { clamp 0 name \"a b.tga\" }",
         "image arTextureTGA_Properties {\n\tname \"a b.tga\"\n}\n"},
        {"image arTextureTGA_Properties { clamp 2 name \"a.tga\" }",
         "image arTextureTGA_Properties {\n\tclamp 2\n\tname \"a.tga\"\n}\n"},
        {"image arImage_Generator_RawNoise_Properties { seed 4000000000 gain 0.75 frequency 3 }",
         "image arImage_Generator_RawNoise_Properties {\n\tresolution 256\n\tseed 4000000000\n\tbias 0.5\n"
         "\tgain 0.75\n\tfrequency 3\n\toctaves 8\n\tpersistence 0.25\n\tscaleFactor 2\n}\n"},
        {"image arImage_Generator_Marble_Properties { seed 1 frequency ( 2 0.5 ) octaves 3 persistence 0.5 "
         "scaleFactor ( 1 2 3 ) }",
         "image arImage_Generator_Marble_Properties {\n\tresolution 256\n\tseed 1\n\tbias 0.5\n\tgain 0.5\n"
         "\tfrequency ( 2 0.5 )\n\toctaves 3\n\tpersistence 0.5\n\tscaleFactor ( 1 2 3 )\n}\n"},
    };
    for (const Case& c : cases) {
        ImagePtr image = Read(c.text);
        ASSERT_NE(image, nullptr) << c.text;
        EXPECT_EQ(Saved(*image), c.saved);
        ImagePtr again = Read(Saved(*image));
        ASSERT_NE(again, nullptr);
        // The first image is still alive, and equal properties share a source, so the same pointer
        // shows that saving and reading lost nothing.
        EXPECT_EQ(again->GetSource(), image->GetSource());
    }
}

// Here the load goes on with 0 for a word that is no number and for a value missing from its line,
// whereas a seed that is no number makes the Rocky load fail. The line break keeps the brace from
// being read as the value of persistence.
TEST_F(ImageSourceTest, MarbleOctavesAndPersistenceThatAreNoNumbersAreZero) {
    ImagePtr image = Read("image arImage_Generator_Marble_Properties { seed 1 octaves many\n persistence\n}");
    ASSERT_NE(image, nullptr);
    auto* marble = static_cast<arImage_Generator_Marble*>(image->GetSource());
    EXPECT_EQ(marble->GetParameters().octaves, 0);
    EXPECT_EQ(marble->GetParameters().persistence, 0.0f);
}

TEST_F(ImageSourceTest, FrequenciesThatAreNotPositiveAreWarnedAbout) {
    ImagePtr image = Read("image arImage_Generator_Rocky_Properties { seed 1 frequency 0 scaleFactor -2 }");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Warned("arImage_Generator_Rocky_Properties::Load : frequency 0 is not a positive number"));
    EXPECT_TRUE(Warned("scaleFactor -2 is not a positive number"));
}

// Resolution and octaves are kept within their ranges: a value outside is
// warned about with the file's line, showing it as read, and the limit is used.
TEST_F(ImageSourceTest, ResolutionAndOctavesOutsideTheirRangesAreClamped) {
    // Parameters left out of a case keep their defaults, 256 for resolution and 8 for octaves,
    // which is why those numbers appear beside a clamped value.
    struct Case {
        const char* type;
        const char* keywords;
        int resolution, octaves;  // as kept
        const char* warning;      // the last warning; empty: none
    } cases[] = {
        {"Rocky", "resolution 65536 octaves 32", 65536, 32, ""},
        {"Rocky", "resolution 0 octaves 0", 0, 0, ""},
        {"Rocky", "octaves 100000000", 256, 32, "octaves 100000000 is outside 0 to 32; 32 is used"},
        {"RawNoise", "octaves -3", 256, 0, "octaves -3 is outside 0 to 32; 0 is used"},
        {"RawNoise", "resolution 2147483647", 65536, 8, "resolution 2147483647 is outside 0 to 65536; 65536 is used"},
        {"Marble", "resolution -1", 0, 8, "resolution -1 is outside 0 to 65536; 0 is used"},
        {"Marble", "octaves 33", 256, 32, "octaves 33 is outside 0 to 32; 32 is used"},
        {"Marble", "octaves 99999999999999999999", 256, 32, "octaves 2147483647 is outside 0 to 32; 32 is used"},
    };
    for (const Case& c : cases) {
        console.warnings.clear();
        std::string text = std::string("image arImage_Generator_") + c.type + "_Properties { seed 1\n" + c.keywords +
                           "\n}";
        ImagePtr image = Read(text);
        ASSERT_NE(image, nullptr) << text;
        std::string saved = Saved(*image);
        EXPECT_NE(saved.find("\tresolution " + std::to_string(c.resolution) + "\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\toctaves " + std::to_string(c.octaves) + "\n"), std::string::npos) << saved;
        std::string expected = *c.warning ? std::string("file test.sft, line 2: ") + c.warning : "";
        // For octaves 99999999999999999999 the number is first cut to 2147483647, the largest int,
        // and the range check then reports that one. Just the last warning is compared, so one
        // given before it would go unnoticed.
        EXPECT_EQ(console.warnings.empty() ? "" : console.warnings.back(), expected) << text;
    }
}

TEST_F(ImageSourceTest, ManagerWarnsAboutUnknownTypesAndStrangers) {
    arImageSourceManager& manager = arImageSourceManager::Get();
    arTextureTGA_Properties* properties = arTextureTGA_Properties::Create();
    EXPECT_EQ(manager.FindType("arNothing", *properties), nullptr);
    EXPECT_EQ(manager.CreateType("arNothing", *properties), nullptr);
    // Lives on the stack and did not come from the manager, so DestroyType must not delete it; for
    // both type names it warns and leaves the object alone.
    arImage_Generator_Rocky stranger;
    manager.DestroyType("arNothing", &stranger);
    manager.DestroyType("arImage_Generator_Rocky", &stranger);
    EXPECT_EQ(console.warnings,
              (std::vector<std::string>{"arImageSourceManager::FindType : Unknown type arNothing",
                                        "arImageSourceManager::CreateType : Unknown type arNothing",
                                        "arImageSourceManager::DestroyType : Unknown type arNothing",
                                        "arImageSourceManager::DestroyType : Item of type arImage_Generator_Rocky not "
                                        "found in cache"}));
    // Properties of another type make no source of this one.
    EXPECT_EQ(manager.CreateType("arImage_Generator_Rocky", *properties), nullptr);
    // No image owns these properties, so the test deletes them.
    delete properties;
}

// 0xC0 and 0xDE go up by 0x20 to 0xE0 and 0xFE, and so does 0xDF, to 0xFF; 0xE0 is lower case
// already and stays.
TEST_F(ImageSourceTest, TypeKeysIgnoreCaseOfLatin1Capitals) {
    EXPECT_STREQ(arImageSourceManager::TypeKey("arTextureTGA"), "artexturetga");
    EXPECT_STREQ(arImageSourceManager::TypeKey("\xC0\xDE\xDF\xE0"), "\xE0\xFE\xFF\xE0");
}

// Each axis moves on its own and both its edges move together: 1.5 to 2.0 becomes 0.5 to 1.0 after
// one step, 3.25 to 3.5 becomes 0.25 to 0.5 after three. At -1e30 a step of 1 is lost in float
// rounding, so stepping alone would not arrive; both edges end at 0.
TEST(RectangleNormalisation, MovesIntoTheUnitSquareByWholeSteps) {
    struct Case {
        float in[4], out[4];
    } cases[] = {
        {{1.5f, 0, 2.0f, 1}, {0.5f, 0, 1.0f, 1}},
        {{-1.0f, 0, -0.5f, 1}, {0.0f, 0, 0.5f, 1}},
        {{-0.25f, 0, 0.25f, 1}, {-0.25f, 0, 0.25f, 1}},  // up to 0.75..1.25, then down again
        {{0, 3.25f, 1, 3.5f}, {0, 0.25f, 1, 0.5f}},
        {{-1e30f, 0, -1e30f, 1}, {0, 0, 0, 1}},  // far off: the steps still end
    };
    for (const Case& c : cases) {
        float rectangle[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ASSERT_TRUE(arImageSource::NormaliseRectangle(rectangle));
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rectangle[i], c.out[i]) << c.in[0] << " " << i;
    }
    // No number of steps brings infinity into range, so the rectangle is refused.
    float infinite[4] = {0, 0, std::numeric_limits<float>::infinity(), 1};
    EXPECT_FALSE(arImageSource::NormaliseRectangle(infinite));
}

class GeneratedPagingTest : public ImageSourceTest {
protected:
    // Left to the fixture's destructor, which runs after TearDown, the image would outlive the
    // system it belongs to, so it is released first.
    void TearDown() override {
        image.reset();
        ImageSourceTest::TearDown();
    }

    const arImageTextureStats& Textures() { return arImageManager::Get().GetTextureStats(); }
    // The source of a raw noise image read with these properties and paged in
    // for the rectangle, held until the test ends; null when the image does
    // not load or its source does not page in.
    arImage_Generator_RawNoise* PagedRawNoise(const std::string& properties, const float rectangle[4]) {
        image = Read("image arImage_Generator_RawNoise_Properties { " + properties + " }");
        auto* source = image ? static_cast<arImage_Generator_RawNoise*>(image->GetSource()) : nullptr;
        // The pointer is borrowed: it is valid as long as the image member holds the image, and a
        // second call replaces that image.
        return source && source->PageIn(rectangle, 0, 4) ? source : nullptr;
    }
    // The first `count` bytes the source has paged in.
    static std::vector<uint8_t> Paged(const arImageSource& source, size_t count) {
        return std::vector<uint8_t>(source.GetTexture(), source.GetTexture() + count);
    }
    // x, y, width and height of the texels the source has paged in.
    static std::array<int, 4> PagedRegion(const arImageSource& source) {
        return {source.GetPagedX(), source.GetPagedY(), source.GetPagedWidth(), source.GetPagedHeight()};
    }

    ImagePtr image;
};

// At 64 texels a side the image is below the largest image size, so a request for a quarter of its
// width brings in all 64 × 64 bytes. After that, another rectangle, even one outside the unit
// square, and a region upload nothing.
TEST_F(GeneratedPagingTest, ImagesWithinTheLargestSizeAreMadeResidentWhole) {
    const float part[4] = {0.25f, 0.5f, 0.5f, 0.75f};
    arImage_Generator_RawNoise* source = PagedRawNoise("resolution 64 seed 99", part);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsWholeImage());
    EXPECT_EQ(source->GetPagedWidth(), 64);
    EXPECT_EQ(source->GetBytesPerTexel(), 1);
    arNoisePattern_RawNoise pattern(source->GetParameters());
    std::vector<uint8_t> expected = pattern.GenerateImage();
    EXPECT_EQ(Paged(*source, expected.size()), expected);

    uint64_t uploaded = Textures().bytesUploaded;
    const float other[4] = {-3.0f, 0, -2.5f, 0.1f};
    ASSERT_TRUE(source->PageIn(other, 0, 4));
    ASSERT_TRUE(source->PageInRegion(1, 2, 3, 4, 0, 4));
    EXPECT_EQ(Textures().bytesUploaded, uploaded);
}

// 4096 is above the largest image size of 2048, so only the request is generated. 1.25 to 1.375 is
// first moved to 0.25 to 0.375, which gives x 1024 and width 512; 0.5 to 0.5625 gives y 2048 and
// height 256.
TEST_F(GeneratedPagingTest, LargerImagesAreGeneratedOnlyForTheRequest) {
    const float part[4] = {1.25f, 0.5f, 1.375f, 0.5625f};
    arImage_Generator_RawNoise* source = PagedRawNoise("resolution 4096 seed 99 octaves 2", part);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsWholeImage());
    EXPECT_EQ(PagedRegion(*source), (std::array<int, 4>{1024, 2048, 512, 256}));
    EXPECT_FLOAT_EQ(source->GetPagedRectangle()[0], 0.25f);
    arNoisePattern_RawNoise pattern(source->GetParameters());
    std::vector<uint8_t> expected(512 * 256);
    pattern.GenerateRegion(1024, 2048, 512, 256, expected.data());
    EXPECT_EQ(Paged(*source, expected.size()), expected);

    uint64_t uploaded = Textures().bytesUploaded;
    // The same rectangle, still given as 1.25, matches what is paged in at 0.25, so nothing is
    // uploaded.
    ASSERT_TRUE(source->PageIn(part, 0, 4));
    EXPECT_EQ(Textures().bytesUploaded, uploaded);
    // A different region replaces the paged one: 16 × 16 texels of one byte make the 256 bytes
    // uploaded, and the right edge becomes 16 / 4096.
    ASSERT_TRUE(source->PageInRegion(0, 0, 16, 16, 0, 4));
    EXPECT_EQ(source->GetPagedRectangle()[2], 16.0f / 4096);
    EXPECT_EQ(Textures().bytesUploaded, uploaded + 256);
}

// Resolution 0 is within the allowed range, so the load succeeds and a source exists; with no
// texels to make, it is paging that fails.
TEST_F(GeneratedPagingTest, EmptyImagesFailToPage) {
    // This local image hides the fixture's member of that name and is released when the test body
    // ends, before TearDown.
    ImagePtr image = Read("image arImage_Generator_Rocky_Properties { resolution 0 }");
    ASSERT_NE(image, nullptr);
    const float all[4] = {0, 0, 1, 1};
    EXPECT_FALSE(image->GetSource()->PageIn(all, 0, 4));
    EXPECT_EQ(image->GetSource()->GetTexture(), nullptr);
}

}  // namespace
