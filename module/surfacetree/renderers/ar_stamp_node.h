#pragma once
// arStampNode: the painting layer of stamps. It puts the stamps of one Imprint
// file (arImprintFile) onto the Broadmap: the stamp rasteriser of the surface
// tree system draws them over the area's current layers, and the node copies
// the results into the area. Its own image slots draw nothing.
//
// Its file form is the visual block, then its own block, which must be there:
//
//     renderer arStampNode {
//         { ...visual block... }
//         {
//             stampFile "maps/demo.imprint"    string; ".imprint" is added when it has no extension
//         }
//     }
//
// Any other keyword in the own block fails the load.
#include <memory>

#include "surfacetree/decls/ar_stamp_transform.h"
#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

class arImprintFile;

class arStampNode : public arUtility::arWithPropertyRows<arStampNode, arNode_Visual> {
public:
    AR_CLASS_TYPE(arStampNode)
    AR_CLASS_CREATABLE(arStampNode)
    AR_CLASS_CLONEABLE(arStampNode)

    arStampNode() = default;
    // Copies no stamps: the copy's OnCopy copies the file name and loads its own.
    arStampNode(const arStampNode& source);
    ~arStampNode() override;

    // Watch stampFileName; then it is bound after the visual node's
    // properties (arWithPropertyRows). It starts empty, with no stamps.
    void OnCreate() override;
    void OnCopy(const arClass& source) override;

    bool Save(veFile& file) const override;
    // The visual block, then the own block; false when either is malformed.
    bool Load(veLexer& lexer) override;

    // The surface types of the stamps' materials whose threshold is above 0.
    void CollectSurfaceTypes(arRootNode& root) override;
    // The detail textures of the stamps' materials.
    void CollectDetailTextures(arRootNode& root) override;

    arProperties::arPropertyValue<veStr>& StampFileName() { return stampFileName; }
    // The stamps loaded for stampFileName; null before a name is set.
    const arImprintFile* GetStampFile() const { return stampFile.get(); }

protected:
    // Destinations 0 (heightmap) and 2 (local) draw nothing and succeed: the
    // stamps' normals reach the local attachment with destination 1, which
    // rasterises both. For 1, 4 and 5 the rasteriser draws the stamps over the
    // area's accumulation and the pixels it drew are copied back into the
    // accumulation: for 1 the diffuse result, then the local one; an area no
    // stamp draws in is left as it is. False, drawing nothing, without loaded
    // stamps, without the surface tree system's rasteriser, or when its
    // framebuffer cannot be had.
    bool Render(arRenderTargets& targets) override;

private:
    void WatchFileName();
    // Replaces the loaded stamps with those of the named file.
    void OnStampFileNameChanged(const veStr& oldName, const veStr& newName);
    void LoadStampFile(const veStr& name);
    bool ReadStampBlock(veLexer& lexer);
    // Copies the drawn pixels of a rasteriser result into the accumulation attachment.
    static void CopyIntoArea(arRenderTargets& targets, veTexture& result, int accumulation, const arPixelRect& drawn);

    arProperties::arPropertyValue<veStr> stampFileName;
    std::unique_ptr<arImprintFile> stampFile;

    static const arProperties::arPropertyRows<arStampNode> propertyRows;
};

}  // namespace arSurfaceTree
