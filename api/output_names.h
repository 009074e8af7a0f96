#pragma once
// veOutputName: the name of every file a compile, its previews and its review
// page write under the save folder, made and read back in this one place, so
// that the module that writes a file and the host and tools that find it again
// cannot disagree about its name. Header-only: the module, the host and the
// tools each compile it.
//
// <map> is the map's name as given to the compile ("maps/demo"); the names:
//   BLOCK_DIFFUSE                 <map>_d_<bx>_<by>.tga
//   BLOCK_LOCAL                   <map>_local_<bx>_<by>.tga
//   BLOCK_DIFFUSE_CHUNK           <map>_0_blockchunk_<band>.tga   (option "ob")
//   BLOCK_LOCAL_CHUNK             <map>_1_blockchunk_<band>.tga
//   BLOCK_DIFFUSE_PREVIEW         <map>_d_<bx>_<by>.png
//   BLOCK_LOCAL_PREVIEW           <map>_local_<bx>_<by>.png
//   BLOCK_CROP                    <map>_d_<bx>_<by>_crop.png
//   BROADMAP_PREVIEW              <map>_d_preview.png
//   REVIEW_PAGE                   <map>_review.html
//   SURFACE_TYPES                 <map>.stm
//   SURFACE_TYPE_PICTURE          <map>_stm_types.png
//   SURFACE_TYPE_DIFFUSE_PICTURE  <map>_stm_diffuse.png
//   SURFACE_TYPE_MASK_DUMP        imagedump/<file>_surfaceTypeMask.tga
//   SURFACE_TYPE_DIFFUSE_DUMP     imagedump/<file>_surfaceTypeMask_diffuse.tga
//   DETAIL_MASK                   <material>_lit_detailmask.tga
//   DETAIL_TEXTURE                <material>_lit_detail.tga
//   DETAIL_MASK_PREVIEW           <material>_lit_detailmask.png
//   DETAIL_MASK_RGB_PREVIEW       <material>_lit_detailmask_rgb.png
//   DETAIL_TEXTURE_PREVIEW        <material>_lit_detail.png
//   OUTPUT_LOCK                   <map>.lock
// <file> is the map's name without its folders ("demo"); <material> is the
// map's name with a leading "maps/" (in any letter case) turned into
// "broadmaps/", where the Broadmap's material lives ("broadmaps/demo"); a map
// elsewhere keeps its path. Block coordinates and bands are written in decimal
// without leading zeros; a Broadmap has at most 4096 blocks a side, so they
// have at most four digits.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

struct veOutputName {
    enum Kind {
        BLOCK_DIFFUSE,
        BLOCK_LOCAL,
        BLOCK_DIFFUSE_CHUNK,
        BLOCK_LOCAL_CHUNK,
        BLOCK_DIFFUSE_PREVIEW,
        BLOCK_LOCAL_PREVIEW,
        BLOCK_CROP,
        BROADMAP_PREVIEW,
        REVIEW_PAGE,
        SURFACE_TYPES,
        SURFACE_TYPE_PICTURE,
        SURFACE_TYPE_DIFFUSE_PICTURE,
        SURFACE_TYPE_MASK_DUMP,
        SURFACE_TYPE_DIFFUSE_DUMP,
        DETAIL_MASK,
        DETAIL_TEXTURE,
        DETAIL_MASK_PREVIEW,
        DETAIL_MASK_RGB_PREVIEW,
        DETAIL_TEXTURE_PREVIEW,
        OUTPUT_LOCK,
        NUM_KINDS
    };

    Kind kind = BLOCK_DIFFUSE;
    // The map's name; for the dumps, the name without its folders, and after
    // Parse of a name under "broadmaps/", the map under "maps/".
    std::string map;
    int bx = 0, by = 0;  // the block kinds: block row and block column
    int band = 0;        // the chunk kinds: band of 512 rows, 0 to 7

    // The file's name, relative to the save folder.
    std::string Format() const;
    // What a name says, when it is exactly a name Format gives; nothing for any
    // other name (other files, leading zeros, five-digit coordinates, a map
    // name that is empty).
    static std::optional<veOutputName> Parse(std::string_view name);
    // Parse for block files (BLOCK_DIFFUSE, BLOCK_LOCAL) only.
    static std::optional<veOutputName> ParseBlock(std::string_view name) {
        std::optional<veOutputName> block = Parse(name);
        if (block && !block->IsBlock()) return std::nullopt;
        return block;
    }

    // The same map and block under another kind: a block's preview, a detail
    // mask's preview.
    veOutputName As(Kind other) const {
        veOutputName name = *this;
        name.kind = other;
        return name;
    }
    bool IsBlock() const { return kind == BLOCK_DIFFUSE || kind == BLOCK_LOCAL; }

    // The form of each kind's name: {map}, {file} and {material} as above,
    // {bx}, {by} and {band} the numbers.
    static const char* Pattern(Kind kind) {
        static const char* const patterns[NUM_KINDS] = {
            "{map}_d_{bx}_{by}.tga",
            "{map}_local_{bx}_{by}.tga",
            "{map}_0_blockchunk_{band}.tga",
            "{map}_1_blockchunk_{band}.tga",
            "{map}_d_{bx}_{by}.png",
            "{map}_local_{bx}_{by}.png",
            "{map}_d_{bx}_{by}_crop.png",
            "{map}_d_preview.png",
            "{map}_review.html",
            "{map}.stm",
            "{map}_stm_types.png",
            "{map}_stm_diffuse.png",
            "imagedump/{file}_surfaceTypeMask.tga",
            "imagedump/{file}_surfaceTypeMask_diffuse.tga",
            "{material}_lit_detailmask.tga",
            "{material}_lit_detail.tga",
            "{material}_lit_detailmask.png",
            "{material}_lit_detailmask_rgb.png",
            "{material}_lit_detail.png",
            "{map}.lock",
        };
        return patterns[kind];
    }

private:
    static constexpr int maxDigits = 4;

    static std::string MaterialOf(const std::string& map) {
        auto sameLetter = [](char c, char lower) { return std::tolower(static_cast<unsigned char>(c)) == lower; };
        bool underMaps =
            map.size() >= 5 && map[4] == '/' && std::equal(map.begin(), map.begin() + 4, "maps", sameLetter);
        return underMaps ? "broadmaps/" + map.substr(5) : map;
    }
    static std::string MapOfMaterial(std::string_view material) {
        if (material.substr(0, 10) == "broadmaps/") return "maps/" + std::string(material.substr(10));
        return std::string(material);
    }
    static std::string FileOf(const std::string& map) { return map.substr(map.find_last_of("/\\") + 1); }

    // The member a number field of the pattern stands for; null for a name field.
    static int veOutputName::*NumberField(std::string_view field) {
        if (field == "bx") return &veOutputName::bx;
        if (field == "by") return &veOutputName::by;
        if (field == "band") return &veOutputName::band;
        return nullptr;
    }
    // Matches the rest of the pattern against the rest of the name, filling in
    // the fields; the name field, always first, tries every length.
    bool Match(std::string_view pattern, std::string_view name);
};

inline std::string veOutputName::Format() const {
    std::string name;
    for (std::string_view pattern = Pattern(kind); !pattern.empty();) {
        if (pattern[0] != '{') {
            name += pattern[0];
            pattern.remove_prefix(1);
            continue;
        }
        size_t close = pattern.find('}');
        std::string_view field = pattern.substr(1, close - 1);
        pattern.remove_prefix(close + 1);
        if (field == "map")
            name += map;
        else if (field == "file")
            name += FileOf(map);
        else if (field == "material")
            name += MaterialOf(map);
        else
            name += std::to_string(this->*NumberField(field));
    }
    return name;
}

inline bool veOutputName::Match(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] != '{') return !name.empty() && name[0] == pattern[0] && Match(pattern.substr(1), name.substr(1));
    size_t close = pattern.find('}');
    std::string_view field = pattern.substr(1, close - 1), rest = pattern.substr(close + 1);
    if (int veOutputName::*number = NumberField(field)) {
        size_t digits = 0;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
        if (digits == 0 || digits > maxDigits || (digits > 1 && name[0] == '0')) return false;
        this->*number = std::stoi(std::string(name.substr(0, digits)));
        return Match(rest, name.substr(digits));
    }
    for (size_t length = 1; length <= name.size(); ++length) {
        if (!Match(rest, name.substr(length))) continue;
        map = field == "material" ? MapOfMaterial(name.substr(0, length)) : std::string(name.substr(0, length));
        return true;
    }
    return false;
}

inline std::optional<veOutputName> veOutputName::Parse(std::string_view name) {
    for (int kind = 0; kind < NUM_KINDS; ++kind) {
        veOutputName parsed;
        parsed.kind = Kind(kind);
        // Only a name Format gives back exactly: "MAPS/x_lit_detail.tga" or
        // "imagedump/a/b_surfaceTypeMask.tga" are not names of ours.
        if (parsed.Match(Pattern(parsed.kind), name) && parsed.Format() == name) return parsed;
    }
    return std::nullopt;
}
