#pragma once
// arStampRasterizer: draws the stamps of one Imprint file on top of an area's
// current layers, in its own square framebuffer "_imprint_renderer" (three
// RGBA attachments: the diffuse and the local result, and a free one; acquired
// for one rendering and released after it). The surface tree system makes one
// at start-up with renderer resources and destroys it at shutdown; the stamp
// node uses it for every area.
//
//     if (rasterizer.Initialise(size, true)) {
//         if (rasterizer.Rasterise(parameters, file))
//             ... copy rasterizer.DiffuseOutput(), LocalOutput() into the area ...
//     }
//     rasterizer.Release();
//
// The stamps are drawn in batches: a stamp goes into the batch after the last
// one that holds a stamp it overlaps, so no two stamps of a batch overlap and
// each stamp reads the layer as the stamps before it in the file left it.
// Each batch is drawn with GPU programs of base/, inside the pixels its stamps
// cover only, into the pass's result and the free attachment by turns, reading
// the image the batch before drew (at first the layer), so that no attachment
// is read and drawn at once; the attachment drawn into first catches up with
// that image where it lags behind. Outside its footprint a stamp's program
// leaves what lies below untouched. The diffuse pass draws the
// stamps' diffuse images (for destination 1), their surface types (4) or their
// detail textures (5); destination 1 also has a local pass for their normals.
// Every draw is made under an arRenderGuard: Rasterise keeps the renderers' GL
// contract (ar_node_visual.h) and may be called from a renderer's Render.
#include <cstdint>
#include <vector>

#include "surfacetree/decls/ar_stamp_transform.h"

class veFramebuffer;
class veRenderProgram;
class veTexture;

namespace arSurfaceTree {

class arImprint;
class arImprintFile;
class arRootNode;
class arRenderGuard;
class arScreenPass;

// What one rasterisation draws over.
struct arStampParameters {
    veTexture* diffuseLayer = nullptr;  // the area's current diffuse (or mask) layer
    veTexture* localLayer = nullptr;    // its current local layer; read for destination 1
    float rectangle[4] = {0, 0, 1, 1};  // the area in Broadmap texture space: s0, t0, s1, t1
    // Outside a compile: draw only inside pixelRectangle (x0, y0, x1, y1) over
    // the results of the rasterisation before, without copying the layers again.
    bool partialUpdate = false;
    int32_t pixelRectangle[4] = {0, 0, 0, 0};
    float stampScale = 0.0f;  // the render target set's scale; ignored unless above 0
    int32_t destination = 1;  // arRenderDestination: 1, 4 or 5
    uint32_t flags = 0;       // the render target flags (the detail channel for 5)
};

class arStampRasterizer {
public:
    // The name of the framebuffer, in the host's framebuffers.
    static const char* const framebufferName;

    // A rasteriser for the stamps of tree, whose lists give the surface type
    // and detail texture indexes.
    explicit arStampRasterizer(const arRootNode& tree) : tree(tree) {}
    arStampRasterizer(const arStampRasterizer&) = delete;
    arStampRasterizer& operator=(const arStampRasterizer&) = delete;
    // Releases the framebuffer if it is still held.
    ~arStampRasterizer();

    // Acquires the framebuffer for a size x size target (with smaller levels
    // outside a compile) and looks up the programs (made from the default
    // where missing): the compile's add-normals, surface type and detail mask
    // programs in a compile, else only the editor's add-normals program. False
    // when a framebuffer is already held or the host cannot make one (it warns).
    [[nodiscard]] bool Initialise(int size, bool isCompile);
    bool HasFramebuffer() const { return framebuffer != nullptr; }
    // Draws every stamp of the file that touches the pixel rectangle (the whole
    // target in a compile) over a copy of the layers. Afterwards the diffuse
    // output is attachment 0 and, for destination 1, the local output
    // attachment 1; outside a compile their smaller mip levels are rebuilt. A
    // stamp whose transform cannot be inverted is skipped with a warning
    // naming it. False, drawing nothing, without a framebuffer, and when no
    // stamp draws in the rectangle of a rasterisation that is not a partial
    // update: the layers stay as they are.
    [[nodiscard]] bool Rasterise(const arStampParameters& parameters, const arImprintFile& file);
    // Gives the framebuffer back; nothing when none is held.
    void Release();

    // The results of the last rasterisation; valid until Release. Only their
    // drawn pixels hold the layers with the stamps over them.
    veTexture* DiffuseOutput() const;
    veTexture* LocalOutput() const;
    // The pixels the last rasterisation drew: in a compile those around the
    // stamps that drew, else the pixel rectangle.
    const arPixelRect& DrawnPixels() const { return drawnPixels; }

private:
    // A pass's result is the attachment of its index; the free one is drawn into by turns with it.
    enum Pass { PASS_DIFFUSE = 0, PASS_LOCAL = 1 };
    enum { FreeAttachment = 2, NumAttachments = 3 };

    const arRootNode& tree;

    // A stamp with its transform over the area.
    struct arPlacedStamp {
        const arImprint* stamp;
        arStampTransform transform;
    };

    // The passes of a rasterisation for a destination: 2 (diffuse, local) for
    // destination 1, else 1 (diffuse).
    static int NumPasses(int destination) { return destination == 1 ? 2 : 1; }
    // Whether the stamp draws anything in a pass: its flags, its material's
    // images and, for destination 5, whether the tree gathered its
    // material's detail texture.
    bool DrawsInPass(const arImprint& stamp, int pass, int destination) const;

    // The whole target in a compile, else the parameters' rectangle in it.
    void ChoosePixelRectangle(const arStampParameters& parameters);
    // The stamps of the file, in order, that draw inside the pixel rectangle
    // in some pass of the destination.
    std::vector<arPlacedStamp> StampsDrawn(const arStampParameters& parameters, const arImprintFile& file) const;
    // Restricts the guard's draws to the rectangle.
    static void RestrictTo(arRenderGuard& guard, const arPixelRect& rectangle);
    // Stamps of one pass, in file order, none of whose drawn pixels overlap.
    struct arStampBatch {
        std::vector<const arPlacedStamp*> stamps;
        std::vector<arPixelRect> pixels;  // each stamp's drawn pixels
        bool Overlaps(const arPixelRect& drawn) const;
    };
    // The stamps that draw in the pass, in batches to draw one after the other.
    std::vector<arStampBatch> Batches(const std::vector<arPlacedStamp>& placed, int pass, int destination) const;
    // What a batch reads and where it draws: the pass's image so far (null:
    // white) and the attachment that becomes it.
    struct arBatchDraw {
        int pass;
        veTexture* image;
        int32_t target;
    };
    // Draws the pass's batches, leaving its image in its result.
    void DrawPass(const std::vector<arPlacedStamp>& placed, int pass, const arStampParameters& parameters);
    // Copies the image into the target where the target lags behind it, then
    // draws the batch's stamps over it.
    void DrawBatch(const arStampBatch& batch, const arBatchDraw& draw, const std::vector<arPixelRect>& lagging,
                   const arStampParameters& parameters);
    // Draws the stamp inside the drawn pixels, through the batch's guard.
    void DrawStamp(arRenderGuard& guard, const arImprint& stamp, const arStampTransform& transform,
                   const arBatchDraw& draw, const arStampParameters& parameters, const arPixelRect& drawn);
    veRenderProgram* PassProgram(int pass, int destination) const;
    void SetDestinationParameters(const arScreenPass& draw, const arImprint& stamp,
                                  const arStampParameters& parameters) const;
    // Rebuilds the results' smaller levels outside a compile.
    void UpdateResults(const arStampParameters& parameters);
    static void WarnSingular(const arImprintFile& file, int index, const arImprint& stamp);

    int32_t size = 0;
    bool compileMode = false;
    arPixelRect pixelRectangle;
    arPixelRect drawnPixels;
    veRenderProgram* stampProgram = nullptr;
    veRenderProgram* addNormalsProgram = nullptr;
    veRenderProgram* surfaceTypeProgram = nullptr;
    veRenderProgram* detailTextureMaskProgram = nullptr;
    veFramebuffer* framebuffer = nullptr;
};

}  // namespace arSurfaceTree
