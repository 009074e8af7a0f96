#pragma once
// arRoad: a road painted along a chain of control points joined by cubic
// Bezier segments and draped over the terrain. How it is painted comes from a
// road template declaration (type "roadTemplate"): each stage of the template
// is a strip along the road with its own images, blend, lateral range and
// texture mode — "following" lays the stage's image along the road, "tiling"
// tiles it over the terrain under the strip's distribution. Roads paint the
// diffuse and local images, the surface-type map and the detail mask; never
// the heightmap.
//
// Its file form is the visual block, then the road block:
//
//     renderer arRoad {
//         { ...visual block... }
//         {
//             template "roads/asphalt"                       only when a template is set
//             controlPoints {
//                 arControlPoint( 0 0 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 24 60 60
//                 ...                                        (see arControlPoint)
//             }
//         }
//     }
//
// Keywords of the road block: template NAME, controlPoints { CLASS data ... };
// any other keyword fails the load. Old road blocks brought up to date by
// convertSFT hold the same two keywords without the road block's own braces;
// they load the same. A road whose template is not found after loading uses
// "_default" (a template without stages: the road paints nothing).
#include "lib/ve_list.h"
#include "lib/ve_vector.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "surfacetree/renderers/ar_road_segment.h"
#include "utility/ar_property_row.h"

namespace arSurfaceTree {

class arControlPoint;
class arDeclBlend;
class arRoadTemplate;
class arRoadTemplateStage;
class arScreenPass;
class arTerrain;

class arRoad : public arUtility::arWithPropertyRows<arRoad, arNode_Visual> {
public:
    AR_CLASS_TYPE(arRoad)
    AR_CLASS_CREATABLE(arRoad)
    AR_CLASS_CLONEABLE(arRoad)

    arRoad() = default;
    // Copies the template and a copy of every control point (OnCopy the
    // properties); the strips are built again when needed.
    arRoad(const arRoad& source);
    // Deletes the control points.
    ~arRoad() override;

    // Watch roadTemplateName; then it is bound after the visual node's
    // properties (arWithPropertyRows) and OnCreate sets it to its default,
    // empty (no template).
    void OnCreate() override;
    void OnCopy(const arClass& source) override;

    bool Save(veFile& file) const override;
    // Reads the visual block and the road block. False, with a lexer error,
    // when the road block is malformed or a control point cannot be made or
    // read (a class without a creation function also gets the warnings
    // "Type '%s' doesn't have a creation function defined" and "Could not
    // create class of type '%s'").
    bool Load(veLexer& lexer) override;

    // Adds the surface type of every stage whose threshold is above 0, once in
    // any letter case.
    void CollectSurfaceTypes(arRootNode& root) override;
    // Adds the detail texture every stage names, once in any letter case.
    void CollectDetailTextures(arRootNode& root) override;
    // Builds every stage's strips over terrain when they have not been
    // built, were built for the other layout, or force is set. Without
    // terrain geometry there are no strips.
    void UpdateGeometry(const arTerrain& terrain, bool flatten, bool force) override;

    arProperties::arPropertyValue<veStr>& RoadTemplateName() { return roadTemplateName; }
    // The template roadTemplateName names; null until it has been looked up.
    const arRoadTemplate* GetTemplate() const { return roadTemplate; }

    int NumControlPoints() const { return controlPoints.Num(); }
    arControlPoint& GetControlPoint(int index) const { return *controlPoints[index]; }
    // Appends a point to the chain, which then owns it.
    void AppendControlPoint(arControlPoint* point);

    // The strip of a stage over the segment that starts at a control point;
    // null when there is none (the last point, or no strips built).
    const arRoadStrip* GetStrip(int stage, int point) const;
    // How often the stage's image repeats along the whole road.
    int GetRepetitions(int stage) const;

    // How often an image w × h repeats along a road of the given length and
    // average width, keeping its aspect across the road: the nearest whole
    // number of lengths (averageWidth / w) × h, at least 1. False, with the
    // result 1, when the image has no size to measure.
    static bool Repetitions(float length, float averageWidth, int width, int height, int& repetitions);

protected:
    // Draws every stage of the template into the area for the targets'
    // destination (ar_road_passes.cpp says how), each over a copy of the
    // accumulation into the merge destination, which then becomes the
    // accumulation. A stage draws nothing when it lacks the image the
    // destination needs, when its strips lie beside the area, or in the
    // detail mask when the tree does not use its detail texture. False,
    // drawing nothing, without a current tree with terrain; true for the
    // heightmap, which roads never draw into.
    bool Render(arRenderTargets& targets) override;

private:
    // The strips of one stage, per control point, and their flattened bounds.
    struct arStageStrips {
        veList<arRoadStrip> strips{16};
        int repetitions = 1;
        veVec2 mins, maxs;
    };

    void WatchTemplateName();
    void OnRoadTemplateNameChanged(const veStr& oldValue, const veStr& newValue);
    bool ReadRoadKeywords(veLexer& lexer, bool braced);
    bool ReadControlPoints(veLexer& lexer);
    bool ReadControlPoint(veLexer& lexer, const veToken& className);
    void DeleteControlPoints();

    void BuildStrips(const arTerrain& terrain);
    // Coordinates along the road for every strip of the stage, and their repetitions.
    void AssignRoadCoordinates(int stageIndex, arStageStrips& stage) const;
    float AverageWidth() const;

    // The area of the targets in the flattened terrain: x0, y0, x1, y1.
    struct arFlatRectangle {
        float x0, y0, x1, y1;
    };
    static arFlatRectangle FlatArea(const arRenderTargets& targets);
    // An orthographic projection over the area, for drawing flattened strips.
    static void SetFlatProjection(const arFlatRectangle& area);
    void RenderStage(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area);
    // Whether the stage's strips reach into the area.
    bool StageCovers(int stageIndex, const arFlatRectangle& area) const;
    // Whether the stage has what the destination draws: its image, and for the
    // detail mask a detail texture the tree uses.
    static bool StageDraws(const arRenderTargets& targets, const arRoadTemplateStage& stage);
    // The stage's distribution in attachment 1 of the large scratch framebuffer.
    veTexture* StageDistribution(const arRenderTargets& targets, arRoadTemplateStage& stage);
    // The stage's image for the destination with its distribution as alpha,
    // over the whole image: the same in every area, so it is drawn once into
    // the surface tree system's composite cache and found there in the areas
    // after (in attachment 2 of the large scratch framebuffer when the cache
    // cannot hold it). Null when there is none.
    veTexture* StageComposite(const arRenderTargets& targets, int stageIndex);
    // The cache's key for the stage's composite, its images paged in so that
    // their pixel versions are current; false when the destination's image
    // cannot be paged in (the stage then draws nothing).
    bool CompositeKey(const arRenderTargets& targets, int stageIndex, arCompositeCache::arKey& key);
    // Draws the composite into attachment `attachment` of the framebuffer.
    void DrawComposite(const arRenderTargets& targets, arRoadTemplateStage& stage, veTexture& distribution,
                       veFramebuffer& framebuffer, int attachment);
    void SetStageParameters(const arScreenPass& pass, const arRenderTargets& targets, const arRoadTemplateStage& stage);
    // The stage's strips with the composite, over a copy of the accumulation,
    // into the merge destination. A blend that runs a fragment program reads
    // what it blends over at the same coordinates as the layer it blends:
    // the strips are then laid out in the targets' attachment 0 first and
    // blended over the whole area from there.
    void DrawStage(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area, veTexture& composite,
                   arDeclBlend* blend) const;
    void DrawStageLayer(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area,
                        veTexture& composite) const;
    static void BlendStageLayer(arRenderTargets& targets, arDeclBlend& blend);
    void DrawStrips(const arRenderTargets& targets, int stageIndex, const arFlatRectangle& area) const;
    static void SetProgramParameters(const arRenderTargets& targets, const arRoadTemplateStage& stage,
                                     const arFlatRectangle& area);
    // The outline pass of debug output: the stage's strips as lines, into the merge destination.
    void DrawOutline(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area) const;

    arProperties::arPropertyValue<veStr> roadTemplateName;
    arRoadTemplate* roadTemplate = nullptr;
    veList<arControlPoint*> controlPoints{16};
    veList<arStageStrips> stageStrips{16};
    bool stripsBuilt = false;
    bool stripsFlattened = false;

    static const arProperties::arPropertyRows<arRoad> propertyRows;
};

}  // namespace arSurfaceTree
