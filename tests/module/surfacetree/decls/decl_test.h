#pragma once
// The fixture of the declaration tests: the shared host fixture over the test
// data folder, and declaration texts parsed directly, outside the host's
// declaration manager, so that lexer errors can be caught and read; texts cut
// short; the files that image slots name and the Targa sources alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/decl_record_stub.h"
#include "support/host_test.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/ar_texture_tga_properties.h"

// Two diffuse image keywords, one line each: a white image, then a grey one.
const std::string twTwoDiffuseImages =
    "\tdiffuse image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n"
    "\tdiffuse image arTextureTGA_Properties { name \"textures/decltest/grey.tga\" }\n";

// What parsing a declaration text gave.
template <typename T>
struct twParsed {
    std::unique_ptr<T> decl;
    bool ok = false;
    std::string error;  // the host error call's message, when the lexer raised one
};

class twDeclTest : public twHostTest {
protected:
    explicit twDeclTest(unsigned starts = twHostOnly)
        : twHostTest({SourcePath("tests/module/surfacetree/decls/data")}, starts) {}

    template <typename T>
    twParsed<T> Parse(const std::string& text) {
        twParsed<T> parsed;
        parsed.decl = std::make_unique<T>();
        parsed.decl->base = &record;
        try {
            parsed.ok = parsed.decl->Parse(text.c_str(), int(text.size()));
        } catch (const twRecordedError& error) {
            parsed.error = error.message;
        }
        return parsed;
    }

    // Every text cut short of `full` fails, with an error or a warning; `full` itself parses.
    template <typename T>
    void ExpectEveryTruncationFails(const std::string& full) {
        for (size_t length = 0; length < full.size(); ++length) {
            console.Clear();
            twParsed<T> parsed = Parse<T>(full.substr(0, length));
            EXPECT_FALSE(parsed.ok) << length;
            EXPECT_TRUE(!parsed.error.empty() || !console.warnings.empty()) << length;
        }
        EXPECT_TRUE(Parse<T>(full).ok);
    }

    // The Targa file an image names, or "" when it has none.
    static std::string FileOf(const arSurfaceTree::arImage* image) {
        auto* properties =
            image ? dynamic_cast<const arSurfaceTree::arTextureTGA_Properties*>(image->GetImageProperties()) : nullptr;
        return properties ? properties->GetFileName().c_str() : "";
    }

    static int LiveTargaSources() { return arSurfaceTree::arImageSourceManager::Get().NumSources("arTextureTGA"); }

    // The slot's image after twTwoDiffuseImages: the grey one, holding the only
    // reference to it, and the white one gone with the only reference to its source.
    static void ExpectTheSecondImageHoldsTheSlot(const arSurfaceTree::arImage* image) {
        EXPECT_EQ(FileOf(image), "textures/decltest/grey.tga");
        EXPECT_EQ(image->GetReferenceCount(), 1);
        EXPECT_EQ(LiveTargaSources(), 1);
    }

    twDeclRecordStub record;
};
