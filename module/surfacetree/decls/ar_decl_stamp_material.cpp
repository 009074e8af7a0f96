/*
 * Parses a stamp material into up to three images, two names and a threshold, and answers how wide
 * its diffuse image is. Parse reads keyword by keyword until the closing brace and passes image
 * blocks to ParseImage, which swaps the new image in. The declaration holds a reference to each
 * image and gives it up in FreeData, which the destructor also calls.
 */
#include "surfacetree/decls/ar_decl_stamp_material.h"

#include "surfacetree/decls/decl_images.h"
#include "surfacetree/decls/decl_lexer.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

arDeclInfo declStampMaterialInfo(DECL_TYPE_MAKES_DEFAULTS, "stampMaterial");
veDeclTypeTemplate<arDeclStampMaterial, declStampMaterialInfo> declStampMaterialType;

const char* const stampMaterialDeclFormat =
    R"(Files `tilewright/stamps/*.stamp`, type word `stampMaterial`. A stamp material
says what one stamp of an Imprint file paints:

```
[stampMaterial] NAME {
    cover image CLASS { ... }
    diffuse image CLASS { ... }
    local image CLASS { ... }
    surfaceType NAME
    surfaceTypeThreshold 0.5
    detailTexture NAME
}
```

- `cover`: where the stamp applies (its red channel); `diffuse`: its colour;
  `local`: optionally its normals. Each is an image block, as in a tree.
- `surfaceType`, `surfaceTypeThreshold` (default 0.5): the surface type the
  stamp writes where its cover passes the threshold; `detailTexture`: the
  detail texture of its channel of the detail mask. Names are read from the
  keyword's own line.

Other keywords are skipped. A material an Imprint file names that no file
defines is made from `_default` (a plain white cover and diffuse) with a
warning naming the Imprint file and line.)";

namespace {

// Takes the pointer by reference to null it, so releasing the same field twice does nothing the
// second time.
void ReleaseImage(arImage*& image) {
    if (image) image->Release();
    image = nullptr;
}

}  // namespace

arDeclStampMaterial::~arDeclStampMaterial() { FreeData(); }

const char* arDeclStampMaterial::DefaultDefinition() const {
    return "{\n\tcover image arTextureTGA_Properties {\n\t\tname \"textures/tilewright/white.tga\"\n\t}\n"
           "\tdiffuse image arTextureTGA_Properties {\n\t\tname \"textures/tilewright/white.tga\"\n\t}\n}";
}

void arDeclStampMaterial::FreeData() {
    ReleaseImage(cover);
    ReleaseImage(diffuse);
    ReleaseImage(local);
    surfaceType.Clear();
    detailTexture.Clear();
    surfaceTypeThreshold = 0.5f;
}

bool arDeclStampMaterial::Parse(const char* text, int length) {
    veLexer lexer(declLexerFlags);
    if (!LoadDeclText(lexer, *this, text, length)) return false;
    // Keywords may come in any order, and a later one replaces the value of an earlier one. On
    // failure the fields read so far stay filled until FreeData runs.
    for (;;) {
        veToken token;
        if (!lexer.ReadToken(token)) {
            lexer.Warning("Unexpected end of file");
            return false;
        }
        // Only the declaration's own brace may arrive here, so LoadImageBlock has to consume the
        // closing brace of each image block.
        if (token == "}") return true;
        bool parsed = true;
        if (token.Icmp("cover") == 0) {
            parsed = ParseImage(lexer, cover);
        } else if (token.Icmp("diffuse") == 0) {
            parsed = ParseImage(lexer, diffuse);
        } else if (token.Icmp("local") == 0) {
            parsed = ParseImage(lexer, local);
        } else if (token.Icmp("surfaceType") == 0) {
            // Reading stops at the end of the line, so a keyword without a name does not swallow
            // the next keyword.
            surfaceType = ReadNameOnLine(lexer);
        } else if (token.Icmp("surfaceTypeThreshold") == 0) {
            surfaceTypeThreshold = lexer.ParseFloat();
        } else if (token.Icmp("detailTexture") == 0) {
            detailTexture = ReadNameOnLine(lexer);
        }
        // ParseFloat and the name reader return plain values, so their errors show only in the
        // lexer's state. An unknown keyword leaves parsed true, and the loop goes on with the
        // token after it.
        if (!parsed || lexer.HadError()) return false;
    }
}

bool arDeclStampMaterial::ParseImage(veLexer& lexer, arImage*& image) {
    // Loaded before the old image is released, so a failed block leaves the held image in place.
    // The reference returned passes to the field, which is why no further one is taken.
    arImage* loaded = LoadImageBlock(lexer);
    if (!loaded) return false;
    ReleaseImage(image);
    image = loaded;
    return true;
}

// Callers must allow for -1 before using the result as a size. The call is const for the
// declaration but may make the image source read its header.
int arDeclStampMaterial::GetDiffuseWidth() const {
    if (!diffuse) return 64;
    arImageSource* source = diffuse->GetSource();
    if (!source) return -1;
    // A file source knows its size only once its header has been read.
    source->Prepare();
    return source->GetWidth();
}

}  // namespace arSurfaceTree
