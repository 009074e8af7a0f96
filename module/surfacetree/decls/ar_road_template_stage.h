#pragma once
// arRoadTemplateStage: one stage of a road template — what is drawn along the
// road strip in one pass. Keywords of its block:
//   diffuse / local / distribution  image blocks, into image slots 1, 2 and 3
//   offset ( a b )                  lateral range across the road, kept ordered
//   inverseAlpha                    inverts the distribution
//   blend NAME                      the blend declaration; "blend" when none is named
//   surfaceType NAME, surfaceTypeThreshold F, detailTexture NAME
//   uvType following|tiling         texture coordinates along the road or tiled
//   texScale ( x y ), texRotation DEGREES
// Names are read from the keyword's own line; a missing one is empty.
#include <cstdint>

#include "lib/ve_str.h"
#include "lib/ve_vector.h"
#include "surfacetree/images/ar_image_slot.h"

class veLexer;
class veToken;

namespace arSurfaceTree {

class arDeclBlend;

class arRoadTemplateStage {
public:
    enum arUvType : int32_t { UV_FOLLOWING = 0, UV_TILING = 1 };

    arRoadTemplateStage() = default;
    arRoadTemplateStage(const arRoadTemplateStage&) = delete;
    arRoadTemplateStage& operator=(const arRoadTemplateStage&) = delete;

    // Reads the stage's keywords after its "{", up to and including its "}".
    [[nodiscard]] bool Parse(veLexer& lexer);

    bool GetInverseAlpha() const { return inverseAlpha != 0; }
    arDeclBlend* GetBlend() const { return blend; }
    // The image of a slot (IMAGE_DIFFUSE, IMAGE_LOCAL, IMAGE_DISTRIBUTION), or null.
    arImage* GetImage(int slot) const { return images[slot].image; }
    const arImageSlot& GetImageSlot(int slot) const { return images[slot]; }
    arImageSlot& GetImageSlot(int slot) { return images[slot]; }
    const veVec2& GetOffset() const { return offset; }
    const veStr& GetSurfaceType() const { return surfaceType; }
    float GetSurfaceTypeThreshold() const { return surfaceTypeThreshold; }
    int GetUvType() const { return uvType; }
    const veVec2& GetTexScale() const { return texScale; }
    float GetTexRotation() const { return texRotation; }
    const veStr& GetDetailTexture() const { return detailTexture; }

private:
    // One keyword and its value; false fails the stage.
    [[nodiscard]] bool ParseKeyword(veLexer& lexer, const veToken& keyword);
    [[nodiscard]] bool ParseImage(veLexer& lexer, int slot);
    [[nodiscard]] bool ParseOffset(veLexer& lexer);
    [[nodiscard]] bool ParseUvType(veLexer& lexer);
    [[nodiscard]] bool ParseTexScale(veLexer& lexer);

    int32_t inverseAlpha = 0;
    arDeclBlend* blend = nullptr;
    arImageSlot images[MAX_IMAGE_SLOTS];
    veVec2 offset{0, 0};
    veStr surfaceType;
    float surfaceTypeThreshold = 0.5f;
    int32_t uvType = UV_FOLLOWING;
    veVec2 texScale{1, 1};
    float texRotation = 0;
    veStr detailTexture;
};

}  // namespace arSurfaceTree
