// veOutputName: every kind of output name made and read back, and the names
// that only look like ours refused.
#include <gtest/gtest.h>

#include "api/output_names.h"

namespace {

using N = veOutputName;

struct twNameCase {
    veOutputName name;
    const char* formatted;
};

// One row per kind, with maps in folders and names that hold the kinds' own
// infixes, so that a parser that splits at the first "_d_" shows.
const twNameCase nameCases[] = {
    {{N::BLOCK_DIFFUSE, "maps/demo", 0, 0}, "maps/demo_d_0_0.tga"},
    {{N::BLOCK_DIFFUSE, "maps/a_d_1_2", 4095, 17}, "maps/a_d_1_2_d_4095_17.tga"},
    {{N::BLOCK_LOCAL, "maps/sub/x_local_", 3, 10}, "maps/sub/x_local__local_3_10.tga"},
    {{N::BLOCK_DIFFUSE_CHUNK, "maps/demo", 0, 0, 7}, "maps/demo_0_blockchunk_7.tga"},
    {{N::BLOCK_LOCAL_CHUNK, "demo", 0, 0, 0}, "demo_1_blockchunk_0.tga"},
    {{N::BLOCK_DIFFUSE_PREVIEW, "maps/demo", 1, 2}, "maps/demo_d_1_2.png"},
    {{N::BLOCK_LOCAL_PREVIEW, "maps/demo", 2, 1}, "maps/demo_local_2_1.png"},
    {{N::BLOCK_CROP, "maps/demo", 0, 3}, "maps/demo_d_0_3_crop.png"},
    {{N::BROADMAP_PREVIEW, "maps/demo"}, "maps/demo_d_preview.png"},
    {{N::REVIEW_PAGE, "maps/demo"}, "maps/demo_review.html"},
    {{N::SURFACE_TYPES, "maps/demo"}, "maps/demo.stm"},
    {{N::SURFACE_TYPE_PICTURE, "maps/demo"}, "maps/demo_stm_types.png"},
    {{N::SURFACE_TYPE_DIFFUSE_PICTURE, "maps/demo"}, "maps/demo_stm_diffuse.png"},
    {{N::SURFACE_TYPE_MASK_DUMP, "demo"}, "imagedump/demo_surfaceTypeMask.tga"},
    {{N::SURFACE_TYPE_DIFFUSE_DUMP, "demo"}, "imagedump/demo_surfaceTypeMask_diffuse.tga"},
    {{N::DETAIL_MASK, "maps/demo"}, "broadmaps/demo_lit_detailmask.tga"},
    {{N::DETAIL_MASK, "levels/demo"}, "levels/demo_lit_detailmask.tga"},
    {{N::DETAIL_TEXTURE, "maps/sub/demo"}, "broadmaps/sub/demo_lit_detail.tga"},
    {{N::DETAIL_MASK_PREVIEW, "maps/demo"}, "broadmaps/demo_lit_detailmask.png"},
    {{N::DETAIL_MASK_RGB_PREVIEW, "maps/demo"}, "broadmaps/demo_lit_detailmask_rgb.png"},
    {{N::DETAIL_TEXTURE_PREVIEW, "demo"}, "demo_lit_detail.png"},
    {{N::OUTPUT_LOCK, "maps/demo"}, "maps/demo.lock"},
};

TEST(OutputNames, EveryKindFormatsAndParsesBack) {
    bool kindSeen[N::NUM_KINDS] = {};
    for (const twNameCase& c : nameCases) {
        kindSeen[c.name.kind] = true;
        EXPECT_EQ(c.name.Format(), c.formatted);
        std::optional<veOutputName> parsed = N::Parse(c.formatted);
        ASSERT_TRUE(parsed) << c.formatted;
        EXPECT_EQ(parsed->kind, c.name.kind) << c.formatted;
        EXPECT_EQ(parsed->map, c.name.map) << c.formatted;
        EXPECT_EQ(std::make_tuple(parsed->bx, parsed->by, parsed->band),
                  std::make_tuple(c.name.bx, c.name.by, c.name.band))
            << c.formatted;
    }
    for (int kind = 0; kind < N::NUM_KINDS; ++kind) EXPECT_TRUE(kindSeen[kind]) << "no case of kind " << kind;
}

TEST(OutputNames, WhatFormatNormalisesParseGivesInItsOneForm) {
    struct Case {
        veOutputName name;
        const char* formatted;
        const char* parsedMap;
    } cases[] = {
        // The dumps keep only the map's file name.
        {{N::SURFACE_TYPE_MASK_DUMP, "maps/sub/demo"}, "imagedump/demo_surfaceTypeMask.tga", "demo"},
        // "maps/" in any letter case is the material's "broadmaps/".
        {{N::DETAIL_TEXTURE, "Maps/demo"}, "broadmaps/demo_lit_detail.tga", "maps/demo"},
        {{N::DETAIL_MASK, "MAPS/demo"}, "broadmaps/demo_lit_detailmask.tga", "maps/demo"},
        // Only a leading "maps/" folder is the maps folder.
        {{N::DETAIL_MASK, "old/maps/demo"}, "old/maps/demo_lit_detailmask.tga", "old/maps/demo"},
        {{N::DETAIL_MASK, "mapsdemo"}, "mapsdemo_lit_detailmask.tga", "mapsdemo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name.Format(), c.formatted);
        std::optional<veOutputName> parsed = N::Parse(c.formatted);
        ASSERT_TRUE(parsed) << c.formatted;
        EXPECT_EQ(parsed->map, c.parsedMap);
    }
}

TEST(OutputNames, NamesThatOnlyLookLikeOursAreRefused) {
    const char* nearMisses[] = {
        "",
        "_d_0_0.tga",                              // no map
        "maps/demo_d_0_0.TGA",                     // extension's case
        "maps/demo_d_0_0.tga.tmp",                 // a temporary name
        "maps/demo_d_0_0",                         // no extension
        "maps/demo_d_00_0.tga",                    // leading zero
        "maps/demo_d_0_01.tga",                    // leading zero
        "maps/demo_d_10000_0.tga",                 // five digits
        "maps/demo_d_-1_0.tga",                    // negative
        "maps/demo_d_0.tga",                       // one coordinate
        "maps/demo_d_0_0_0.tga",                   // three coordinates
        "maps/demo_x_0_0.tga",                     // unknown image
        "maps/demo_d_a_0.tga",                     // not a number
        "maps/demo_d_ 1_0.tga",                    // space
        "maps/demo_2_blockchunk_0.tga",            // no third image
        "maps/demo_0_blockchunk_.tga",             // no band
        "maps/demo_local_0_0_crop.png",            // crops are of diffuse blocks
        "maps/demo_local_preview.png",             // the Broadmap preview is diffuse
        "Maps/demo_lit_detail.tga",                // the module writes this under broadmaps/
        "imagedump/sub/demo_surfaceTypeMask.tga",  // dumps have no folders
        "imagedump/_surfaceTypeMask.tga",          // no map
        "maps/demo.stm.png",
        "maps/demo_d_0_0.jpg",
        "maps/demo.tga",
        "textures/rock_d.tga",
        "textures/rock_local.tga",
    };
    for (const char* name : nearMisses) {
        std::optional<veOutputName> parsed = N::Parse(name);
        EXPECT_FALSE(parsed) << "'" << name << "' parsed as kind " << parsed->kind << " of map '" << parsed->map << "'";
    }
}

}  // namespace
