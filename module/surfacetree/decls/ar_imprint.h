#pragma once
// arImprint: one stamp of an Imprint file — a stamp material put at a point of
// the Broadmap, turned, scaled and tinted. Its block in the file:
//
//     arImprint {
//         origin      ( 0.25 0.5 )     veVec2, the centre in Broadmap texture space (0 to 1 over the map)
//         color       ( 1 1 1 1 )      veVec4, the tint
//         angle       30               float, degrees; default 0
//         scale       1                float; above 0 it enlarges the footprint (k /= scale); default 0
//         material    "rocks/boulder"  a "stampMaterial" declaration, made from the default when missing
//         flags       0                STAMP_ bits; default 0
//     }
//
// Keywords are compared without regard to case; others are ignored.
#include <cstdint>

#include "lib/ve_vector.h"
#include "utility/ar_serializable.h"

namespace arSurfaceTree {

class arDeclStampMaterial;

// Bits of arImprint::flags.
enum : int32_t {
    STAMP_NO_DIFFUSE = 0x1,   // the stamp adds nothing to the diffuse pass
    STAMP_NO_LOCAL = 0x2,     // nor to the local pass
    STAMP_READS_LAYER = 0x4,  // it draws the layer below through its cover instead of its own images
};

class arImprint : public arUtility::arSerializable {
public:
    AR_CLASS_TYPE(arImprint)
    AR_CLASS_CREATABLE(arImprint)

    // Reads the block from its "{". Lexer errors "Error parsing origin",
    // "Error parsing color", "Error parsing material" and "Unexpected end of
    // file" fail it. The material needs the surface tree system started: until
    // then it stays null.
    bool Load(veLexer& lexer) override;
    // Writes the block at the file's indentation, class name first.
    bool Save(veFile& file) const override;

    veVec2 origin;
    veVec4 color{1, 1, 1, 1};
    float angle = 0.0f;
    float scale = 0.0f;
    arDeclStampMaterial* material = nullptr;  // not owned; null when none was named
    int32_t flags = 0;

private:
    void LoadMaterial(veLexer& lexer);
};

}  // namespace arSurfaceTree
