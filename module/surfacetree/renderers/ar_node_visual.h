#pragma once
// arNode_Visual: the base of every renderer — the part of a tree node that
// paints. It holds what all painting layers share: colour, opacity, texture
// scale and rotation, the distribution ramp, the surface type and detail
// texture type, the blend (a "blend" declaration named by blendStr) with its
// four parameters, and eight image slots. Its shared passes turn the layer
// parameters into a per-pixel distribution and composite the node's image
// through it; each subclass draws that composite into the area in Render.
//
// The GL contract of every renderer. The compile calls Draw on one renderer
// after another; Draw calls Render.
//
// On entry Render may assume:
//   - the default framebuffer is bound;
//   - no program target (GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB) is on;
//   - no texture unit holds a texture: each is released (the host's white
//     texture) or was never bound.
// Nothing else: the render state word and cull mode, viewport, scissor,
// matrices, current colour and selected texture unit are what the last draw
// left. A draw sets what it depends on before it draws (arScreenPass sets all
// but the colour) and binds every unit it samples.
//
// Render leaves the same three, whether it returns or throws: the default
// framebuffer bound, the program targets off, every unit it bound released.
// It keeps to that by drawing under arRenderGuard (ar_screen_pass.h): the
// units bound, the blend applied and the screen passes made through a guard
// are given back when the guard goes out of scope. The state word, cull mode,
// viewport, scissor, matrices and colour may stay as the draw set them.
//
// Render throws veException or std::exception for a failure that should not
// stop the compile: Draw reports it and the compile goes on with the next
// node. Anything else (GL out of memory, a stopped compile) passes through.
//
// Its block in a tree file, inside the node's renderer block (subclasses add
// their own keywords or blocks):
//
//     {
//         diffuse image arTextureTGA_Properties { name "textures/grass.tga" }
//         alpha 1
//         color ( 1 1 1 )
//         texScale ( 8 8 )
//         inverseAlpha                 flags: present or absent
//         rampWidth 1
//         rotation 0
//         maskRotation 0
//         rotationCenter ( 0.5 0.5 )
//         surfaceType "grass"
//         surfaceTypeThreshold 0.5
//         propagateDistribution
//         distributionPatternTexScale ( 1 1 )
//         distributionPatternRotation 0
//         clamp
//         blend "blend"
//         blendParms ( 0 0 0 0 )
//         detailTextureType 0
//     }
//
// Image keywords: heightmap, diffuse, local, distribution,
// distributionPattern, globalMask, projectionPattern. Keywords are compared
// without regard to case; unknown ones are skipped by the block reader.
#include <cstdint>

#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "lib/ve_vector.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/document/ar_node_renderer.h"
#include "surfacetree/images/ar_image_slot.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "utility/ar_property_row.h"
#include "utility/ar_property_value.h"
#include "utility/ar_with_property_rows.h"

class veFramebuffer;
class veRenderProgram;
class veTexture;
class veToken;

namespace arSurfaceTree {

class arCompileContext;
class arDeclBlend;
class arNode;
class arTerrain;
class arRootNode;
class arRenderGuard;
class arScreenPass;
class arTexelCount;
struct arRenderTargets;

class arNode_Visual : public arUtility::arWithPropertyRows<arNode_Visual, arNodeRenderer> {
public:
    AR_CLASS_TYPE(arNode_Visual)

    // Every field at its default and every slot holding an empty image.
    arNode_Visual();
    // Copies every field but the properties, which the copy's OnCopy copies:
    // the slots share the source's images, the blend pointer is the source's.
    arNode_Visual(const arNode_Visual& source);
    arNode_Visual& operator=(const arNode_Visual&) = delete;
    // Releases the slot images.
    ~arNode_Visual() override;

    // A number no other renderer of this process has, a copy included: what
    // the composite cache knows the renderer by, since a renderer made after
    // another went away may come to have its address.
    uint64_t Identity() const { return identity; }

    // Look up the GPU programs, watch blendStr and bind the properties (see
    // arWithPropertyRows); OnCreate then sets every property to its default,
    // blendStr to "blend" looking the blend up, and OnCopy to the source's.
    void OnCreate() override;
    void OnCopy(const arClass& source) override;

    // Writes the visual block one level deeper than the file's indentation;
    // false when an image or the file could not be written.
    [[nodiscard]] bool Save(veFile& file) const override;
    // Reads the visual block; false when it is malformed.
    [[nodiscard]] bool Load(veLexer& lexer) override;

    // Stores the tree node that owns this renderer; called when the node's
    // block has been read and when a node is copied. Its name names the
    // renderer in messages, its ancestors' renderers share distributions.
    void SetTreeNode(arNode* node) override { treeNode = node; }
    arNode* GetTreeNode() const { return treeNode; }
    // Called on every renderer once the whole tree has loaded; false fails the
    // load. True here.
    [[nodiscard]] bool PostLoad(arNode& node) override { return true; }
    // The final compositing pass: the destination's image masked by the
    // node's distribution, drawn into attachment 0 of the targets' framebuffer
    // (intoTarget) or attachment 2 of the large scratch framebuffer. Returns
    // the texture drawn into; null, drawing nothing, when the destination's
    // slot (heightmap, diffuse, local) has no image or it cannot be paged in.
    virtual veTexture* RenderToRenderTargets(arRenderTargets& targets, bool intoTarget);
    // The final compositing pass of RenderToRenderTargets over a distribution
    // already drawn.
    veTexture* DrawComposite(arRenderTargets& targets, bool intoTarget, veTexture& distribution);
    // The same pass into an attachment of the targets' framebuffer.
    veTexture* DrawCompositeInto(arRenderTargets& targets, int attachment, veTexture& distribution);
    // The distribution the final pass masks the image with: the node's own
    // (GenerateDistribution), or the merged one (MergePropagatedDistribution)
    // when it draws into the targets and an ancestor propagates its own.
    // With a count, the pass that makes it counts the texels it covers.
    veTexture* LayerDistribution(arRenderTargets& targets, bool intoTarget, arTexelCount* count = nullptr);
    // Whether a distribution of the targets' size covers any texel: whether
    // some texel's red is above 0. Counted by an occlusion query around a
    // pass into the merge destination with colour writes off, so no
    // attachment changes. True when GL has no occlusion queries or the
    // coverage program is missing.
    bool Covers(arRenderTargets& targets, veTexture& distribution);
    // Whether a distribution of the targets' size is 1 at every texel,
    // counted the same way; false when it cannot be counted.
    bool CoversFully(arRenderTargets& targets, veTexture& distribution);
    // Whether the layer distribution is known to cover none of the targets'
    // area without drawing it: the coverage test of this node, or of an
    // ancestor whose distribution it inherits (a factor of its own), found it
    // empty in the same area — the same change-check round, rectangle and
    // size. So the diffuse draw's test serves the local draw and the nodes
    // below.
    bool KnownUncovered(const arRenderTargets& targets);
    // Covers for the layer distribution, tested once per area: the local
    // draw takes the diffuse draw's result.
    bool LayerCovers(arRenderTargets& targets, veTexture& distribution);
    // LayerDistribution into the targets, except that a shared distribution
    // (SharedDistribution) is drawn once, and that the draw right after
    // a draw of the same area — the local draw after the diffuse one, with
    // nothing drawn in between — takes the distribution that one drew: it is
    // the same for every destination but the heightmap. testCoverage: the
    // pass that makes the distribution also counts the texels it covers,
    // where the area's coverage is not known yet, for LayerCovers.
    veTexture* AreaDistribution(arRenderTargets& targets, bool testCoverage);
    // Whether the node's own distribution is the same in every area: it has
    // no distribution image, pattern or global mask, so its distribution
    // pass samples the same wherever it is drawn.
    bool HasSharedDistribution() const;
    // Such a distribution for the targets' size and destination, drawn the
    // first time it is asked for into the surface tree system's composite
    // cache and kept there; null when the node has none, the cache cannot
    // hold it or st_leaveOutIdlePasses is 0.
    veTexture* SharedDistribution(arRenderTargets& targets);
    // The node's own distribution: the shared one, else drawn into the
    // targets' distribution attachment (or the alternate one).
    veTexture* OwnDistribution(arRenderTargets& targets, bool alternate);
    // Whether the layer distribution is the shared one (the node inherits
    // none) and that, as last drawn for the targets' size and destination,
    // is 1 at every texel (CoversFully).
    bool LayerDistributionCoversFully(const arRenderTargets& targets) const;
    // The targets' distribution attachment cleared to 0 in every channel:
    // the layer distribution of an area it is known to cover nothing of.
    static veTexture* ClearedDistribution(arRenderTargets& targets);
    // Adds surfaceType to the root's surface type list (once, in any letter
    // case) when it is set and its threshold is above 0.
    virtual void CollectSurfaceTypes(arRootNode& root);
    // Adds the detail textures the renderer uses to the root's list; nothing here.
    virtual void CollectDetailTextures(arRootNode& root) {}
    // Rebuilds the renderer's geometry over terrain when the flatten flag
    // changed or force is set; nothing here.
    virtual void UpdateGeometry(const arTerrain& terrain, bool flatten, bool force) {}
    // The one entry that draws a renderer: Render under a catch. A failure
    // Render throws warns "Error rendering <node name>", puts the exception's
    // own text on the developer channel (DWarning) and returns false; the
    // render guards of the draw have left GL as the contract above says.
    // Otherwise what Render returns.
    bool Draw(arRenderTargets& targets);

    // The distribution pass: the distribution image with pattern, global mask,
    // inversion, ramp and opacity, into the targets' distribution attachment
    // (or the alternate one) when intoTarget, else into attachment 1 of the
    // large scratch framebuffer. Returns the texture drawn into; null when
    // there is no framebuffer to draw into.
    veTexture* GenerateDistribution(arRenderTargets& targets, bool intoTarget, bool alternate,
                                    arTexelCount* count = nullptr);
    // The distribution merged with those of the ancestors down from the
    // topmost one that propagates its distribution, each one's own
    // (OwnDistribution); draws into the targets' framebuffer, swapping its
    // merge destination and alternate attachment indexes per step. Returns
    // the texture of the alternate attachment.
    veTexture* MergePropagatedDistribution(arRenderTargets& targets, arTexelCount* count = nullptr);
    // Whether the renderer of some ancestor propagates its distribution.
    bool InheritsDistribution() const;

    // Puts image into a slot (one reference more), releasing the one held before.
    void SetImage(int slot, arImage* image) { slots[slot].Set(image); }
    arImageSlot& GetSlot(int index) { return slots[index]; }
    const arImageSlot& GetSlot(int index) const { return slots[index]; }

    // The declaration blendStr names; null until it has been looked up.
    arDeclBlend* GetBlend() const { return blend; }
    const veVec2& GetRotationCenter() const { return rotationCenter.Get(); }
    // Whether the final pass scales its texture coordinates by texScale.
    void SetApplyTexScale(bool apply) { applyTexScale = apply; }

    // The display names of the blend choice and the declarations they name.
    static constexpr int numBlendChoices = 6;
    static const char* const blendChoiceNames[numBlendChoices][2];

    arProperties::arPropertyValue<veVec2>& TexScale() { return texScale; }
    arProperties::arPropertyValue<veVec3>& Color() { return color; }
    arProperties::arPropertyValue<float>& Alpha() { return alpha; }
    arProperties::arPropertyValue<float>& TexRotation() { return texRotation; }
    arProperties::arPropertyValue<float>& TexMaskRotation() { return texMaskRotation; }
    arProperties::arPropertyValue<bool>& InverseAlpha() { return inverseAlpha; }
    arProperties::arPropertyValue<float>& RampWidth() { return rampWidth; }
    arProperties::arPropertyValue<bool>& ClampToEdge() { return clampToEdge; }
    arProperties::arPropertyValue<veStr>& SurfaceType() { return surfaceType; }
    arProperties::arPropertyValue<float>& SurfaceTypeThreshold() { return surfaceTypeThreshold; }
    arProperties::arPropertyValue<bool>& PropagateDistribution() { return propagateDistribution; }
    arProperties::arPropertyValue<veVec2>& DistributionPatternTexScale() { return distributionPatternTexScale; }
    arProperties::arPropertyValue<float>& DistributionPatternRotation() { return distributionPatternRotation; }
    arProperties::arPropertyValue<veStr>& BlendStr() { return blendStr; }
    arProperties::arPropertyValue<veVec4>& BlendParms() { return blendParms; }
    arProperties::arPropertyValue<int>& DetailTextureType() { return detailTextureType; }

protected:
    // Paints the node into the targets named by the set, for the set's
    // destination, keeping the GL contract above; false when it could not.
    // Called by Draw.
    virtual bool Render(arRenderTargets& targets) = 0;

    // Reads the value of one keyword of the visual block. Subclasses that add
    // keywords to the block override it and hand on what they do not know.
    virtual arKeyword LoadKeyword(veLexer& lexer, const veToken& keyword);

    // The name of the tree node for messages; "<UNKNOWN NODE>" without one.
    const char* NodeName() const;
    // Whether the node has what the targets' destination draws: an image in
    // the destination's slot (heightmap, diffuse, local) or in "diffuse" (the
    // surface type and detail masks), and for the detail mask a detail
    // texture type from 0 to 3 (one above 3 warns "detailTextureType >= 4 on
    // node <name>").
    bool HasImageFor(const arRenderTargets& targets) const;
    // How a blended draw covers the merge destination and reads its composite.
    enum arBlendedDrawFlag : uint32_t {
        // The draw covers every texel of the merge destination.
        DRAW_FILLS_TARGET = 1,
        // The composite is the area's size and read at the area's coordinates.
        COMPOSITE_IN_PLACE = 2,
    };
    // Begins the draw of a composite into the targets' merge destination,
    // under the guard: copies the destination's accumulation there, binds the
    // composite to unit 0 and puts the blend into effect with the parameters.
    // A blend with a fragment program reads the accumulation on unit 1, a
    // height-aware one the heightmap on unit 2; without a blend the diffuse,
    // surface type and detail destinations blend by the composite's alpha.
    // The caller then draws with unit 0 at the composite's coordinates and
    // units 1 and 2 at the area's. With DRAW_FILLS_TARGET a fragment program,
    // which writes each texel it draws, leaves nothing of the copy: it is not
    // made. What a base blend reads at the area's coordinates, and the
    // composite with COMPOSITE_IN_PLACE under a base blend, is bound texel
    // for texel (arRenderGuard::BindTexelForTexel).
    static void BeginBlendedDraw(arRenderGuard& guard, arRenderTargets& targets, veTexture& composite,
                                 arDeclBlend* blend, const veVec4& parameters, uint32_t drawFlags);
    // Whether the blend is one of the base's: plain alpha blending (none), a
    // built-in blend or one of the blend choices (by name).
    static bool IsBaseBlend(const arDeclBlend* blend);
    // Binds a texture that the blend reads at the area's coordinates: texel
    // for texel under a base blend, which reads nowhere else.
    static void BindForBlend(arRenderGuard& guard, const arDeclBlend* blend, int unit, veTexture& texture);
    // Whether BeginBlendedDraw blends the diffuse destination by the
    // composite's alpha alone: without a blend, or with the fixed-function
    // blend of source alpha and one minus source alpha.
    static bool IsPlainAlphaBlend(const arDeclBlend* blend);
    // Whether the destination draws an image slot: heightmap, diffuse, local.
    static bool IsImageDestination(int destination) { return destination >= 0 && destination <= 2; }
    // The attachment index holding what the renderers drawn so far produced
    // for the targets' destination: local for 2, heightmap for 0, output else.
    static int32_t& AccumulationAttachment(arRenderTargets& targets);
    // Copies the accumulation attachment into the merge destination, which
    // stays bound with the area's set-up for the draw under the same guard.
    static void CopyAccumulation(arRenderGuard& guard, arRenderTargets& targets);
    // The final pass's program for a destination; null, with the warning
    // "<warningContext>: Incorrect image destination used!", for one without.
    static veRenderProgram* FinalProgram(int destination, const char* warningContext);
    // (sin, cos, 0, 0) of an angle in degrees, turned to radians in single precision.
    static veVec4 SinCos(float degrees);

    static constexpr float degreesToRadians = 0.0174532924f;

private:
    // A framebuffer attachment to draw into and its size.
    struct arPassTarget {
        veFramebuffer* framebuffer = nullptr;
        int attachment = 0;
        int width = 0;
        int height = 0;
    };
    // The targets' framebuffer at one of its attachments, or an attachment of
    // the large scratch framebuffer; no framebuffer when the scratch one is missing.
    static arPassTarget PassTarget(const arRenderTargets& targets, bool intoTarget, int targetAttachment,
                                   int scratchAttachment);
    // The distribution and final passes into a target.
    veTexture* DrawDistribution(const arRenderTargets& targets, const arPassTarget& target, arTexelCount* count);
    veTexture* DrawComposite(arRenderTargets& targets, const arPassTarget& target, veTexture& distribution);
    // The coverage pass over a distribution of the targets' size, counted by
    // texels; false, drawing nothing, when the coverage program is missing.
    bool CountCoverage(arRenderTargets& targets, veTexture& distribution, arTexelCount& texels);
    // The composite cache's key of the shared distribution for the targets.
    arCompositeCache::arKey SharedDistributionKey(const arRenderTargets& targets) const;

    // What OnCreate and OnCopy do before the properties are bound.
    void LookUpProgramsAndWatchBlend();
    void OnBlendStrChanged(const veStr& oldValue, const veStr& newValue);
    arKeyword LoadImage(veLexer& lexer, int slot);
    // Writes the images of the slots that have one; false at the first that fails.
    [[nodiscard]] bool SaveImages(veFile& file) const;

    // The final pass's program and its destination-specific parameter 1.
    void SetDestinationParameters(const arScreenPass& pass, const arRenderTargets& targets) const;
    // The merge step of one renderer below the top of the chain.
    // Returns the alternate attachment, which holds the product of `above`
    // and the renderer's own distribution.
    static veTexture* MergeStep(arRenderTargets& targets, veTexture& above, arNode_Visual& renderer,
                                arTexelCount* count);
    // The renderers whose distributions make this one's layer distribution:
    // itself first, then its ancestors' renderers; `top` is the index of the
    // topmost that propagates its distribution (the chain's end), 0 for none.
    veList<arNode_Visual*> DistributionChain(int& top);
    // An area of the compile: its change-check round (0 for none),
    // rectangle and size.
    struct arAreaKey {
        uint64_t round = 0;
        float rectangle[4] = {0, 0, 0, 0};
        int size = 0;
        static arAreaKey Of(const arRenderTargets& targets);
        bool operator==(const arAreaKey& other) const;
    };

    // Each has its row in propertyRows, which gives its keyword and the default
    // that OnCreate sets.
    arProperties::arPropertyValue<veVec2> texScale;
    arProperties::arPropertyValue<veVec3> color;
    arProperties::arPropertyValue<float> alpha;
    arProperties::arPropertyValue<float> texRotation;
    arProperties::arPropertyValue<veVec2> rotationCenter;  // saved and copied, no property, no effect
    arProperties::arPropertyValue<float> texMaskRotation;
    arProperties::arPropertyValue<bool> inverseAlpha;
    arProperties::arPropertyValue<float> rampWidth;
    arProperties::arPropertyValue<bool> clampToEdge;
    arProperties::arPropertyValue<veStr> surfaceType;
    arProperties::arPropertyValue<float> surfaceTypeThreshold;
    arProperties::arPropertyValue<bool> propagateDistribution;
    arProperties::arPropertyValue<veVec2> distributionPatternTexScale;
    arProperties::arPropertyValue<float> distributionPatternRotation;
    arProperties::arPropertyValue<veStr> blendStr;
    arProperties::arPropertyValue<veVec4> blendParms;
    arProperties::arPropertyValue<int> detailTextureType;
    static uint64_t NewIdentity();

    const uint64_t identity = NewIdentity();
    arNode* treeNode = nullptr;
    arDeclBlend* blend = nullptr;
    arImageSlot slots[MAX_IMAGE_SLOTS];
    bool applyTexScale = true;
    // The last coverage test of the layer distribution and its area.
    arAreaKey coverageArea;
    bool covers = true;
    // The layer distribution of the last draw that made one, its area and
    // the draw's number.
    arAreaKey keptArea;
    veTexture* keptDistribution = nullptr;
    uint64_t keptDraw = 0;
    // The shared distribution drawn last and whether it covers fully.
    arCompositeCache::arKey sharedKey;
    bool sharedCoversFully = false;
    // Every Draw of every renderer counts one up.
    static uint64_t draws;

    static const arProperties::arPropertyRows<arNode_Visual> propertyRows;
};

}  // namespace arSurfaceTree
