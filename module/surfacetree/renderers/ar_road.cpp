// arRoad: the template property, the road block in and out, the gathering of
// surface types and detail textures, and the strips. The drawing is in
// ar_road_passes.cpp.
#include "surfacetree/renderers/ar_road.h"

#include <cmath>
#include <limits>

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/renderers/ar_control_point.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arRoad, arNode_Visual)

namespace {

const arProperties::arMetaDataPair roadTemplateMetaData[] = {{"declIdentifier", "roadTemplate"}, {nullptr, nullptr}};

// Load falls back to this name when reading leaves the road without a template.
const char* const defaultTemplateName = "_default";

// The image a stage's repetitions are measured on: its diffuse image when it
// follows the road, its distribution when it tiles.
int TileSlot(const arRoadTemplateStage& stage) {
    return stage.GetUvType() == arRoadTemplateStage::UV_TILING ? IMAGE_DISTRIBUTION : IMAGE_DIFFUSE;
}

}  // namespace

// The template's line is written from the declaration the name found (see Save).
const arProperties::arPropertyRows<arRoad> arRoad::propertyRows{{
    {"roadTemplateName",
     {"edit", "Road template name.", "Image Properties/Road Template", roadTemplateMetaData},
     &arRoad::roadTemplateName,
     "",
     "template",
     arProperties::arFileForms::quoted},
}};

// Control points are cloned, because each road deletes its own; the template is only pointed to
// and is shared with the source.
arRoad::arRoad(const arRoad& source) : arWithPropertyRows(source), roadTemplate(source.roadTemplate) {
    for (const arControlPoint* point : source.controlPoints) AppendControlPoint(new arControlPoint(*point));
}

arRoad::~arRoad() { DeleteControlPoints(); }

// The built strips stay in stageStrips, and GetStrip still returns them, until the next
// UpdateGeometry replaces them.
void arRoad::DeleteControlPoints() {
    controlPoints.DeleteContents();
    stripsBuilt = false;
}

void arRoad::OnCreate() {
    // The listener is added before the base class's step, so a name set during that step already
    // reaches OnRoadTemplateNameChanged. OnCopy keeps the same order.
    WatchTemplateName();
    arWithPropertyRows::OnCreate();
}

void arRoad::OnCopy(const arClass& source) {
    WatchTemplateName();
    arWithPropertyRows::OnCopy(source);
}

void arRoad::WatchTemplateName() { roadTemplateName.AddListener(this, &arRoad::OnRoadTemplateNameChanged); }

// Keeps the roadTemplate pointer in step with the name. The lookup may leave it null, which the
// rest of the class treats as a road with no stages.
void arRoad::OnRoadTemplateNameChanged(const veStr& oldValue, const veStr& newValue) {
    // Without the template type registered there is no host to ask.
    roadTemplate =
        static_cast<arRoadTemplate*>(FindNamedDecl(declRoadTemplateType.GetTypeIndex(), "road template", newValue));
    stripsBuilt = false;
}

// Takes ownership of the point, which DeleteControlPoints later deletes. The order of appending is
// the order along the road: segment p runs from point p to point p + 1.
void arRoad::AppendControlPoint(arControlPoint* point) {
    point->owner = this;
    controlPoints.Append(point);
    stripsBuilt = false;
}

// --- The road block ---

bool arRoad::Save(veFile& file) const {
    // The base class's part goes first, in the order Load reads it back. The road's own braces are
    // always written, so a block loaded without them is saved with them.
    if (!arNode_Visual::Save(file)) return false;
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, "{\n", true);
    arTextUtilities::Indent(&file);
    // The name of the declaration in use, and no line without one.
    if (roadTemplate != nullptr)
        arTextUtilities::Write(&file, veStr::Formatted("template \"%s\"\n", roadTemplate->GetName()), true);
    arTextUtilities::Write(&file, "controlPoints {\n", true);
    arTextUtilities::Indent(&file);
    for (const arControlPoint* point : controlPoints) {
        // The class name precedes the point's data because ReadControlPoint needs it to create the
        // right object before loading it.
        arTextUtilities::Write(&file, point->GetType().GetName(), true);
        if (!point->Save(file)) return false;
    }
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    arTextUtilities::Unindent(&file);
    // The results of the single writes are not looked at; the file's state at the end answers for
    // them.
    return file.Good();
}

bool arRoad::Load(veLexer& lexer) {
    if (!arNode_Visual::Load(lexer)) return false;
    veToken token;
    if (!lexer.ReadToken(token)) {
        lexer.Error("arRoad::Load : '{' not found, found end of file");
        return false;
    }
    bool braced = token == "{";
    if (!braced) {
        // A converted old road block: the keywords stand directly in the renderer block.
        if (token.Icmp("template") != 0 && token.Icmp("controlPoints") != 0) {
            lexer.Error("arRoad::Load : '{' not found, found '%s'", token.c_str());
            return false;
        }
        // The keyword goes back so that ReadRoadKeywords meets it as its first token.
        lexer.UnreadToken(token);
    }
    bool loaded = ReadRoadKeywords(lexer, braced);
    // Runs even after a failed read, and also when the name read found no declaration. Setting the
    // name makes the listener look the template up, and Save then writes the fallback's name.
    if (roadTemplate == nullptr) roadTemplateName.Set(defaultTemplateName);
    return loaded;
}

// Takes the keywords in any order until the closing brace. Both the plain end of file and an
// unknown keyword are errors.
bool arRoad::ReadRoadKeywords(veLexer& lexer, bool braced) {
    veToken keyword;
    while (lexer.ReadToken(keyword)) {
        if (keyword == "}") {
            // Without its own braces the road block ends with the renderer block's brace.
            if (!braced) lexer.UnreadToken(keyword);
            return true;
        }
        if (keyword.Icmp("controlPoints") == 0) {
            if (!ReadControlPoints(lexer)) return false;
        } else if (!propertyRows.Read(*this, keyword, lexer)) {
            lexer.Error("arRoad::Load : unknown keyword '%s'", keyword.c_str());
            return false;
        }
        // A false result from Read is taken to mean an unknown keyword, so trouble with a known
        // keyword's value is caught here through the lexer's error state.
        if (lexer.HadError()) return false;
    }
    lexer.Error("arRoad::Load : EOF without closing brace");
    return false;
}

// Points join the road as they are read, so after a failure those before the bad one remain in it.
bool arRoad::ReadControlPoints(veLexer& lexer) {
    if (!lexer.ExpectTokenString("{")) return false;
    veToken className;
    while (lexer.ReadToken(className)) {
        if (className == "}") return true;
        if (!ReadControlPoint(lexer, className)) return false;
    }
    lexer.Error("arRoad::Load : EOF without closing brace");
    return false;
}

bool arRoad::ReadControlPoint(veLexer& lexer, const veToken& className) {
    arClass* made = arClass::CreateInstance(className);
    if (made == nullptr) {
        hostConsole->Warning("Could not create class of type '%s'", className.c_str());
        // The point's data cannot be skipped without knowing its form: the tree is not read further.
        lexer.Error("arRoad::Load : control point '%s' cannot be read", className.c_str());
        return false;
    }
    // The name comes from the file and may belong to a class of another kind, hence the checked
    // cast. Until AppendControlPoint takes the point, this method owns the object and deletes it
    // on each failure.
    auto* point = dynamic_cast<arControlPoint*>(made);
    if (point == nullptr) {
        delete made;
        lexer.Error("arRoad::Load : '%s' is not a control point class", className.c_str());
        return false;
    }
    if (!point->Load(lexer)) {
        delete point;
        return false;
    }
    AppendControlPoint(point);
    return true;
}

// --- Gathering ---

void arRoad::CollectSurfaceTypes(arRootNode& root) {
    for (int i = 0; roadTemplate != nullptr && i < roadTemplate->GetNumStages(); ++i) {
        const arRoadTemplateStage& stage = roadTemplate->GetStage(i);
        // A stage with a threshold of 0 or less contributes no surface type, whereas
        // CollectDetailTextures passes on the texture of every stage.
        if (stage.GetSurfaceTypeThreshold() > 0) root.AddSurfaceType(stage.GetSurfaceType());
    }
}

void arRoad::CollectDetailTextures(arRootNode& root) {
    for (int i = 0; roadTemplate != nullptr && i < roadTemplate->GetNumStages(); ++i)
        root.AddDetailTexture(roadTemplate->GetStage(i).GetDetailTexture());
}

// --- Strips ---

const arRoadStrip* arRoad::GetStrip(int stage, int point) const {
    if (stage < 0 || stage >= stageStrips.Num()) return nullptr;
    const veList<arRoadStrip>& strips = stageStrips[stage].strips;
    // The last control point starts no segment, so its strip is never filled. The returned pointer
    // lasts only until UpdateGeometry clears the strips.
    if (point < 0 || point >= strips.Num() || strips[point].IsEmpty()) return nullptr;
    return &strips[point];
}

int arRoad::GetRepetitions(int stage) const {
    return stage >= 0 && stage < stageStrips.Num() ? stageStrips[stage].repetitions : 1;
}

void arRoad::UpdateGeometry(const arTerrain& terrain, bool flatten, bool force) {
    // Only the flatten flag is compared with the last build. A change in the terrain itself goes
    // unnoticed here, so the caller passes force for it.
    if (stripsBuilt && flatten == stripsFlattened && !force) return;
    stripsFlattened = flatten;
    stageStrips.Clear();
    // Stays false when the terrain has no geometry, so the next call tries again; the old strips
    // are gone by then.
    stripsBuilt = false;
    if (!terrain.HasGeometry()) return;
    BuildStrips(terrain);
    stripsBuilt = true;
}

void arRoad::BuildStrips(const arTerrain& terrain) {
    int numStages = roadTemplate != nullptr ? roadTemplate->GetNumStages() : 0;
    // Without a template there are no stages, and the build still counts as done until the
    // template name or the points change.
    stageStrips.SetNum(numStages);
    for (int s = 0; s < numStages; ++s) {
        arStageStrips& stage = stageStrips[s];
        stage.strips.SetNum(controlPoints.Num());
        // Reversed extremes, so the first vertex sets both ends. They stay reversed when the stage
        // gets no vertices, as with fewer than two control points.
        stage.mins = veVec2(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        stage.maxs = veVec2(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
        for (int p = 0; p + 1 < controlPoints.Num(); ++p) {
            arRoadStrip& strip = stage.strips[p];
            arRoadSegment(*controlPoints[p], *controlPoints[p + 1])
                .BuildStrip(roadTemplate->GetStage(s).GetOffset(), terrain, stripsFlattened, strip);
            for (const veTerrainVertex& vertex : strip.vertices)
                for (int axis = 0; axis < 2; ++axis) {
                    stage.mins[axis] = std::min(stage.mins[axis], vertex.position[axis]);
                    stage.maxs[axis] = std::max(stage.maxs[axis], vertex.position[axis]);
                }
        }
        // Waits until all strips of the stage exist, because the coordinates run through them one
        // after the other.
        AssignRoadCoordinates(s, stage);
    }
}

float arRoad::AverageWidth() const {
    // A plain mean over the points, whatever their spacing: widths 100 and 200 give 150. The 0 for
    // a road without points makes Repetitions settle on one.
    if (controlPoints.IsEmpty()) return 0;
    float sum = 0;
    for (const arControlPoint* point : controlPoints) sum += point->width;
    return sum / float(controlPoints.Num());
}

// Counts how often the image fits along the road when its width is stretched over the road's
// average width, rounded to the nearest whole number and at least 1. A length of 1000, a width of
// 128 and an image of 256 by 512 give a tile 256 long and 3.9, so 4 repetitions. False means only
// that the image has no size; repetitions is set to 1 even then.
bool arRoad::Repetitions(float length, float averageWidth, int width, int height, int& repetitions) {
    repetitions = 1;
    if (width <= 0 || height <= 0) return false;
    double tileLength = double(averageWidth) / width * height;
    // The negated form also catches NaN. A road without width is no fault of the image, so this
    // returns true and causes no warning.
    if (!(tileLength > 0)) return true;
    double tiles = std::floor(double(length) / tileLength + 0.5);
    // A road far longer than its tile still gets a count GL can draw.
    if (tiles > 1) repetitions = tiles < double(1 << 24) ? int(tiles) : 1 << 24;
    return true;
}

void arRoad::AssignRoadCoordinates(int stageIndex, arStageStrips& stage) const {
    const arRoadTemplateStage& templateStage = roadTemplate->GetStage(stageIndex);
    bool tiling = templateStage.GetUvType() == arRoadTemplateStage::UV_TILING;

    // The whole length is needed before the first strip can be given its share of the repetitions.
    float length = 0;
    for (int p = 0; p + 1 < controlPoints.Num(); ++p)
        length += arRoadSegment(*controlPoints[p], *controlPoints[p + 1]).Length();
    const arImageSlot& tile = templateStage.GetImageSlot(TileSlot(templateStage));
    arImageSource* source = tile.Source();
    if (source != nullptr) source->Prepare();
    // A missing source is passed as size 0, which leads to the warning and a single repetition.
    if (!Repetitions(length, AverageWidth(), source != nullptr ? source->GetWidth() : 0,
                     source != nullptr ? source->GetHeight() : 0, stage.repetitions))
        hostConsole->Warning(
            "arRoad: stage %d of road template '%s' has no %s image to measure its repetitions on; "
            "it is laid once along the road",
            stageIndex, roadTemplate->GetName(), tiling ? "distribution" : "diffuse");

    float along = 0;
    for (int p = 0; p + 1 < controlPoints.Num(); ++p) {
        arRoadSegment segment(*controlPoints[p], *controlPoints[p + 1]);
        // Each segment gets repetitions in proportion to its length. With 4 repetitions over
        // lengths 300 and 100 the spans are 3 and 1, so the strips run from 0 to 3 and from 3 to
        // 4. The shared value at 3 keeps the image continuous across the joint. A road of length 0
        // gets spans of 0 instead of a division by zero.
        float span = length > 0 ? float(stage.repetitions) * segment.Length() / length : 0;
        arRoadStrip& strip = stage.strips[p];
        segment.AssignRoadCoordinates(along, span, tiling, strip);
        along += span;
        // Comes after the coordinates have been assigned to the strip; the strips of a tiling
        // stage skip this step.
        if (!tiling)
            hostUtilityService->DeriveSurfaceVectors(strip.vertices.Ptr(), strip.vertices.Num(), strip.indexes.Ptr(),
                                                     strip.indexes.Num());
    }
}

}  // namespace arSurfaceTree
