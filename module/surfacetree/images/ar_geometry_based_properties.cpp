#include "surfacetree/images/ar_geometry_based_properties.h"

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "tool/ar_surface_tree_system.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arGeometryBased_Properties, arImageProperties)

namespace {

using arProperties::arMetaDataPair;
using arProperties::arPropertyInfo;

const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};
arPropertyInfo resolutionInfo("edit", arProperties::PT_INT, "Width and height of the output.",
                              "Image Properties/Resolution", "resolution", numericMetaData);

// The compound editor of each limit names the properties behind its sub-fields.
const arMetaDataPair lowerAltitudeFields[] = {
    {"enabled", "minAltitudeEnabled"}, {"value", "minAltitude"}, {"fuzziness", "minAltitudeFuzziness"}, {nullptr, nullptr}};
const arMetaDataPair upperAltitudeFields[] = {
    {"enabled", "maxAltitudeEnabled"}, {"value", "maxAltitude"}, {"fuzziness", "maxAltitudeFuzziness"}, {nullptr, nullptr}};
const arMetaDataPair lowerSlopeFields[] = {
    {"enabled", "minSlopeEnabled"}, {"value", "minSlope"}, {"fuzziness", "minSlopeFuzziness"}, {nullptr, nullptr}};
const arMetaDataPair upperSlopeFields[] = {
    {"enabled", "maxSlopeEnabled"}, {"value", "maxSlope"}, {"fuzziness", "maxSlopeFuzziness"}, {nullptr, nullptr}};

arPropertyInfo lowerAltitudeInfo("geometryParms", arProperties::PT_FLOAT, "Altitude.",
                                 "Image Properties/Altitude Properties/Altitude Lower", "minAltitude",
                                 lowerAltitudeFields);
arPropertyInfo upperAltitudeInfo("geometryParms", arProperties::PT_FLOAT, "Altitude.",
                                 "Image Properties/Altitude Properties/Altitude Upper", "maxAltitude",
                                 upperAltitudeFields);
arPropertyInfo lowerSlopeInfo("geometryParms", arProperties::PT_FLOAT, "Slope.",
                              "Image Properties/Slope Properties/Slope Lower", "minSlope", lowerSlopeFields);
arPropertyInfo upperSlopeInfo("geometryParms", arProperties::PT_FLOAT, "Slope.",
                              "Image Properties/Slope Properties/Slope Upper", "maxSlope", upperSlopeFields);

// One row per limit, in the order of arGeometryLimitIndex: its keywords (the
// edge's keyword is also the value's property name) and its compound editor.
struct LimitRow {
    const char* keyword;
    const char* enabledKeyword;
    const char* fuzzinessName;
    arPropertyInfo* info;
};
const LimitRow limitRows[NUM_GEOMETRY_LIMITS] = {
    {"minAltitude", "minAltitudeEnabled", "minAltitudeFuzziness", &lowerAltitudeInfo},
    {"maxAltitude", "maxAltitudeEnabled", "maxAltitudeFuzziness", &upperAltitudeInfo},
    {"minSlope", "minSlopeEnabled", "minSlopeFuzziness", &lowerSlopeInfo},
    {"maxSlope", "maxSlopeEnabled", "maxSlopeFuzziness", &upperSlopeInfo},
};
// The order in which editors list the limits.
const arGeometryLimitIndex editorOrder[NUM_GEOMETRY_LIMITS] = {LOWER_ALTITUDE, LOWER_SLOPE, UPPER_ALTITUDE,
                                                              UPPER_SLOPE};

}  // namespace

bool arGeometryParameters::operator==(const arGeometryParameters& o) const {
    if (resolution != o.resolution) return false;
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        if (!(limits[i] == o.limits[i])) return false;
    return true;
}

void arGeometryBased_Properties::OnCreate() {
    arImageProperties::OnCreate();
    BindParameter(resolutionInfo, resolution, resolutionReference);
    for (arGeometryLimitIndex index : editorOrder) {
        const LimitRow& row = limitRows[index];
        Limit& limit = limits[index];
        BindParameter(*row.info, limit.value, limit.valueReference);
        BindParameter(row.enabledKeyword, limit.enabled, limit.enabledReference);
        BindParameter(row.fuzzinessName, limit.fuzziness, limit.fuzzinessReference);
    }
}

void arGeometryBased_Properties::ResetToDefaults() {
    arImageProperties::ResetToDefaults();
    resolution.Set(256);
    for (Limit& limit : limits) {
        limit.enabled.Set(false);
        limit.value.Set(0.0f);
        limit.fuzziness.Set(0.0f);
    }
}

bool arGeometryBased_Properties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arImageProperties::LoadKeyword(keyword, lexer)) return true;
    if (keyword.Icmp("resolution") == 0) {
        int value = lexer.ParseInt();
        int largest = arSurfaceTreeSystem::Get().largestImageSize;
        if (largest > 0 && value > largest) {
            lexer.Warning("arGeometryBased_Properties::ParseKey : resolution > GL_MAX_TEXTURE_SIZE, clamping");
            value = largest;
        }
        resolution.Set(value);
        return true;
    }
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i) {
        Limit& limit = limits[i];
        if (keyword.Icmp(limitRows[i].keyword) == 0) {
            float value = lexer.ParseFloat();
            float fuzziness = lexer.ParseFloat();
            limit.value.Set(value);
            limit.fuzziness.Set(fuzziness);
            return true;
        }
        if (keyword.Icmp(limitRows[i].enabledKeyword) == 0) {
            limit.enabled.Set(lexer.ParseBool());
            return true;
        }
    }
    return false;
}

void arGeometryBased_Properties::SaveKeywords(veFile& file) const {
    arImageProperties::SaveKeywords(file);
    WriteLine(file, FloatStringFormat("resolution %d\n", resolution.Get()));
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        WriteLine(file, FloatStringFormat("%s %f %f\n", limitRows[i].keyword, double(limits[i].value.Get()),
                                          double(limits[i].fuzziness.Get())));
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        WriteLine(file, FloatStringFormat("%s %i\n", limitRows[i].enabledKeyword, int(limits[i].enabled.Get())));
}

arGeometryParameters arGeometryBased_Properties::GetParameters() const {
    arGeometryParameters parameters;
    parameters.resolution = resolution.Get();
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        parameters.limits[i] = {limits[i].enabled.Get(), limits[i].value.Get(), limits[i].fuzziness.Get()};
    return parameters;
}

}  // namespace arSurfaceTree
