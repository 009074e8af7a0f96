/*
 * Maps the settings of a terrain-based distribution image between keyword lines, editable
 * properties and a plain parameter struct. The property table reads and writes the resolution and
 * the flags, while LoadKeyword and SaveKeywords handle the limit lines themselves, because each of
 * those fills two properties. The value, fuzziness and enabled arrays and limitKeywords share the
 * index order of arGeometryLimitIndex, so a change to that order has to be made in the keywords
 * too. GetParameters gathers the current values for comparison and use elsewhere.
 */
#include "surfacetree/images/ar_geometry_based_properties.h"

#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "surfacetree/images/ar_image_options.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arGeometryBased_Properties, arImageProperties)
AR_DESCRIBE_FILE_LINES(arGeometryBased_Properties,
                       R"(A distribution computed from the terrain itself: white where the terrain lies
within an altitude band and a slope band, black elsewhere, with linear ramps at
soft band edges. Each limit is one line of two numbers, its edge and its
fuzziness (the share of the band's width over which a soft edge ramps, inside
the band), and applies only when its flag is 1:

```
minAltitude 100 0
maxAltitude 300 0.25
minSlope 30 0.1
maxSlope 90 0
maxAltitudeEnabled 1
```

Altitudes are in the terrain model's units (its z axis), slopes in degrees (0
for flat ground); every limit defaults to `0 0`, not enabled.)")

namespace {

using arProperties::arElement;
using arProperties::arFieldOf;
using arProperties::arFileForm;
using arProperties::arMetaDataPair;
namespace arFileForms = arProperties::arFileForms;
using Self = arGeometryBased_Properties;

// The pair of null pointers marks the end of the list, as it does in the arrays below.
const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};

// The compound editor of each limit names the properties behind its sub-fields.
const arMetaDataPair lowerAltitudeFields[] = {{"enabled", "minAltitudeEnabled"},
                                              {"value", "minAltitude"},
                                              {"fuzziness", "minAltitudeFuzziness"},
                                              {nullptr, nullptr}};
// The right-hand strings have to equal row names in propertyRows, since a sub-field is tied to its
// property by name alone.
const arMetaDataPair upperAltitudeFields[] = {{"enabled", "maxAltitudeEnabled"},
                                              {"value", "maxAltitude"},
                                              {"fuzziness", "maxAltitudeFuzziness"},
                                              {nullptr, nullptr}};
const arMetaDataPair lowerSlopeFields[] = {
    {"enabled", "minSlopeEnabled"}, {"value", "minSlope"}, {"fuzziness", "minSlopeFuzziness"}, {nullptr, nullptr}};
const arMetaDataPair upperSlopeFields[] = {
    {"enabled", "maxSlopeEnabled"}, {"value", "maxSlope"}, {"fuzziness", "maxSlopeFuzziness"}, {nullptr, nullptr}};

// A resolution above the largest image size (once it is known) is clamped to it.
bool ReadResolution(veLexer& lexer, int& resolution) {
    // Parsed into a local first, so that a lexer error leaves the caller's resolution as it was.
    int read = lexer.ParseInt();
    if (lexer.HadError()) return false;
    int largest = imageOptions.largestImageSize;
    // A largest size of 0 means it is not known yet, and then nothing is clamped. With a largest
    // size of 4096, a read value of 8192 becomes 4096 and 512 stays 512.
    if (largest > 0 && read > largest) {
        lexer.Warning("arGeometryBased_Properties::ParseKey : resolution > GL_MAX_TEXTURE_SIZE, clamping");
        read = largest;
    }
    resolution = read;
    return true;
}
// Only reading clamps; writing puts out the stored integer, so a file saved after a clamp holds
// the reduced size.
constexpr arFileForm<int> clampedResolution{&ReadResolution, &arFileForms::WriteInteger};

// A flag written as 0 or 1 and read as a boolean.
bool ReadBoolean(veLexer& lexer, bool& flag) {
    flag = lexer.ParseBool();
    return !lexer.HadError();
}
// Gives a line such as "minSlopeEnabled 1", a form that ReadBoolean takes back.
veStr WriteBoolean(const char* keyword, const bool& flag) { return veStr::Formatted("%s %i\n", keyword, flag ? 1 : 0); }
constexpr arFileForm<bool> boolean{&ReadBoolean, &WriteBoolean};

// The keywords of the limits' lines, which are also the names of their edges.
const char* const limitKeywords[NUM_GEOMETRY_LIMITS] = {"minAltitude", "maxAltitude", "minSlope", "maxSlope"};

}  // namespace

// Per limit: its edge with the compound editor, then the flag and the
// fuzziness that editor shows as fields. Limits in the order editors list
// them: lower altitude, lower slope, upper altitude, upper slope.
const arProperties::arPropertyRows<arGeometryBased_Properties> arGeometryBased_Properties::propertyRows{{
    {"resolution",
     {"edit", "Width and height of the output.", "Image Properties/Resolution", numericMetaData},
     &Self::resolution,
     256,
     "resolution",
     clampedResolution},
    {"minAltitude",
     {"geometryParms", "Altitude.", "Image Properties/Altitude Properties/Altitude Lower", lowerAltitudeFields},
     arElement<&Self::value, LOWER_ALTITUDE>(),
     0.0f},
    {"minAltitudeEnabled", arFieldOf("minAltitude", "Whether the lower altitude limit applies."),
     arElement<&Self::enabled, LOWER_ALTITUDE>(), false, "minAltitudeEnabled", boolean},
    {"minAltitudeFuzziness", arFieldOf("minAltitude"), arElement<&Self::fuzziness, LOWER_ALTITUDE>(), 0.0f},
    {"minSlope",
     {"geometryParms", "Slope.", "Image Properties/Slope Properties/Slope Lower", lowerSlopeFields},
     arElement<&Self::value, LOWER_SLOPE>(),
     0.0f},
    {"minSlopeEnabled", arFieldOf("minSlope", "Whether the lower slope limit applies."),
     arElement<&Self::enabled, LOWER_SLOPE>(), false, "minSlopeEnabled", boolean},
    {"minSlopeFuzziness", arFieldOf("minSlope"), arElement<&Self::fuzziness, LOWER_SLOPE>(), 0.0f},
    {"maxAltitude",
     {"geometryParms", "Altitude.", "Image Properties/Altitude Properties/Altitude Upper", upperAltitudeFields},
     arElement<&Self::value, UPPER_ALTITUDE>(),
     0.0f},
    {"maxAltitudeEnabled", arFieldOf("maxAltitude", "Whether the upper altitude limit applies."),
     arElement<&Self::enabled, UPPER_ALTITUDE>(), false, "maxAltitudeEnabled", boolean},
    {"maxAltitudeFuzziness", arFieldOf("maxAltitude"), arElement<&Self::fuzziness, UPPER_ALTITUDE>(), 0.0f},
    {"maxSlope",
     {"geometryParms", "Slope.", "Image Properties/Slope Properties/Slope Upper", upperSlopeFields},
     arElement<&Self::value, UPPER_SLOPE>(),
     0.0f},
    {"maxSlopeEnabled", arFieldOf("maxSlope", "Whether the upper slope limit applies."),
     arElement<&Self::enabled, UPPER_SLOPE>(), false, "maxSlopeEnabled", boolean},
    {"maxSlopeFuzziness", arFieldOf("maxSlope"), arElement<&Self::fuzziness, UPPER_SLOPE>(), 0.0f},
}};

// Limits are compared in full even when disabled, so two sets that differ only in the edge of a
// disabled limit count as different. The floats are compared exactly, without a tolerance.
bool arGeometryParameters::operator==(const arGeometryParameters& o) const {
    if (resolution != o.resolution) return false;
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        if (!(limits[i] == o.limits[i])) return false;
    return true;
}

// The inherited handler goes first and takes the keywords listed in the table. The rows for edges
// and fuzziness carry no keyword there, so a line such as "minAltitude 100 0" falls through to the
// loop. False tells the caller that the keyword is unknown here.
bool arGeometryBased_Properties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arWithKeywordRows::LoadKeyword(keyword, lexer)) return true;
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i) {
        // The whole token is compared, ignoring case, so "minAltitudeEnabled" is not mistaken for
        // "minAltitude".
        if (keyword.Icmp(limitKeywords[i]) != 0) continue;
        // Both numbers are read before either property is set, so the lexer is past the pair by
        // the time a change can reach listeners. For "maxAltitude 300 0.25" the index is 1,
        // UPPER_ALTITUDE: value[1] becomes 300 and fuzziness[1] becomes 0.25.
        float edge = lexer.ParseFloat();
        float fuzz = lexer.ParseFloat();
        value[i].Set(edge);
        fuzziness[i].Set(fuzz);
        return true;
    }
    return false;
}

void arGeometryBased_Properties::SaveKeywords(veFile& file) const {
    arImageProperties::SaveKeywords(file);
    // The table is written in two calls, each naming its rows, so that the limit lines can go
    // between the resolution and the flags.
    propertyRows.Write(*this, file, {"resolution"});
    // Disabled limits are written as well, so their numbers survive saving and loading and are
    // still there when the flag is switched on again.
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        arTextUtilities::Write(
            &file,
            FloatStringFormat("%s %f %f\n", limitKeywords[i], double(value[i].Get()), double(fuzziness[i].Get())),
            true);
    propertyRows.Write(*this, file, {"minAltitudeEnabled", "maxAltitudeEnabled", "minSlopeEnabled", "maxSlopeEnabled"});
}

// Returns a copy, so later edits to the properties do not alter parameters already handed out.
arGeometryParameters arGeometryBased_Properties::GetParameters() const {
    arGeometryParameters parameters;
    parameters.resolution = resolution.Get();
    // The braces fill arGeometryLimit by position, so their order must stay that of its members:
    // enabled, value, fuzziness.
    for (int i = 0; i < NUM_GEOMETRY_LIMITS; ++i)
        parameters.limits[i] = {enabled[i].Get(), value[i].Get(), fuzziness[i].Get()};
    return parameters;
}

}  // namespace arSurfaceTree
