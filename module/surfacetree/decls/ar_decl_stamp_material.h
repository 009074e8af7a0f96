#pragma once
// arDeclStampMaterial: a stamp material declaration (type "stampMaterial",
// files "tilewright/stamps/*.stamp"): what a stamp paints. Keywords:
//   cover / diffuse / local   image blocks: where the stamp applies, its colour,
//                             and optionally its local (normal) content
//   surfaceType NAME, surfaceTypeThreshold F, detailTexture NAME
// Names are read from the keyword's own line; a missing one is empty. Other
// keywords are skipped without a message.
#include "lib/ve_str.h"
#include "surfacetree/decls/ve_decl_type_template.h"

class veLexer;

namespace arSurfaceTree {

class arImage;

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const stampMaterialDeclFormat;

class arDeclStampMaterial : public veDecl {
public:
    arDeclStampMaterial() = default;
    ~arDeclStampMaterial() override;
    arDeclStampMaterial(const arDeclStampMaterial&) = delete;
    arDeclStampMaterial& operator=(const arDeclStampMaterial&) = delete;

    // A plain white cover and diffuse image.
    const char* DefaultDefinition() const override;
    // Reads the body; false on a failed image block or at the end of the text
    // before the closing brace (the lexer's warning "Unexpected end of file").
    [[nodiscard]] bool Parse(const char* text, int length) override;
    // Releases the images, empties the names and sets the threshold back to 0.5.
    void FreeData() override;

    arImage* GetCoverImage() const { return cover; }
    arImage* GetDiffuseImage() const { return diffuse; }
    arImage* GetLocalImage() const { return local; }
    const veStr& GetSurfaceType() const { return surfaceType; }
    float GetSurfaceTypeThreshold() const { return surfaceTypeThreshold; }
    const veStr& GetDetailTexture() const { return detailTexture; }
    // The width of the diffuse image's source: 64 without a diffuse image, -1
    // when the diffuse image has no source.
    int GetDiffuseWidth() const;

private:
    // Reads an image block into image, releasing the one held before.
    [[nodiscard]] bool ParseImage(veLexer& lexer, arImage*& image);

    arImage* cover = nullptr;
    arImage* diffuse = nullptr;
    arImage* local = nullptr;
    veStr surfaceType;
    float surfaceTypeThreshold = 0.5f;
    veStr detailTexture;
};

extern arDeclInfo declStampMaterialInfo;
extern veDeclTypeTemplate<arDeclStampMaterial, declStampMaterialInfo> declStampMaterialType;

}  // namespace arSurfaceTree
