/*
 * Describes the generator properties as tables of rows, which tie a keyword to a member, a default
 * and the form in which the value is read and written. The forms defined first add checks to the
 * plain ones: a frequency or scale factor that is not positive only draws a warning, while
 * resolution and octaves are also brought within their limits. GetParameters then copies the
 * current values into the plain structs that the generator sources compare and draw from.
 */
#include "surfacetree/images/ar_image_generator_properties.h"

#include <algorithm>
#include <cmath>

#include "lib/ve_lexer.h"
#include "services/host_services.h"

namespace arSurfaceTree {

// The three creatable classes name arImage_Generator_Properties as their parent. For RawNoise and
// Rocky this skips arImage_Generator_LayeredProperties, which has no type entry of its own.
AR_REGISTER_TYPE(arImage_Generator_Properties, arImageProperties)
AR_REGISTER_CLASS(arImage_Generator_RawNoise_Properties, arImage_Generator_Properties)
AR_REGISTER_CLASS(arImage_Generator_Rocky_Properties, arImage_Generator_Properties)
AR_REGISTER_CLASS(arImage_Generator_Marble_Properties, arImage_Generator_Properties)

namespace {

using arProperties::arFileForm;
using arProperties::arMetaDataPair;
namespace arFileForms = arProperties::arFileForms;

// The pair of null pointers marks the end of the list, so new pairs go before it.
const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};

// No noise is made at frequencies that are not positive: a frequency or scale
// factor (its first part for Marble) read as one is warned about.
void WarnUnlessPositive(veLexer& lexer, const char* className, const char* keyword, const float& value) {
    // NaN fails the first comparison and infinity the second test, so both are warned about as
    // well as zero and negative numbers. The value comes in as const and stays as it was read.
    if (value > 0 && std::isfinite(value)) return;
    lexer.Warning("%s::Load : %s %g is not a positive number; no noise is made at the frequencies it gives", className,
                  keyword, value);
}

// Checks x alone, so ( 1 -2 ) passes without a warning and ( 0 1.6 ) gets one. Works for both
// veVec2 and veVec3, as both have an x.
template <typename V>
void WarnUnlessFirstPositive(veLexer& lexer, const char* className, const char* keyword, const V& value) {
    WarnUnlessPositive(lexer, className, keyword, value.x);
}

// The check runs on a value read from a file. Writing needs none, so the form is otherwise the
// plain number form.
constexpr arFileForm<float> positiveNumber = arFileForms::Checked(arFileForms::number, &WarnUnlessPositive);
template <typename V>
constexpr arFileForm<V> positiveVector = arFileForms::Checked(arFileForms::compactVector<V>,
                                                              &WarnUnlessFirstPositive<V>);

// The seed row names this function where the other rows hold a constant, because the default
// differs from one set of properties to the next.
int NextSeed() { return int(hostSystem->GetSeedValue()); }

// An integer read by Read and kept within Range's limits: a value outside them
// is warned about, showing it as read, and the nearest limit is used.
template <typename Range, bool (*Read)(veLexer&, int&)>
bool ReadWithin(veLexer& lexer, int& value) {
    // A failed read returns before the limits are looked at, so malformed input gives no range
    // warning and the caller sees the failure.
    if (!Read(lexer, value)) return false;
    // With OctavesRange, 40 becomes 32 and -3 becomes 0, while 8 stays 8 and gives no warning.
    int used = std::clamp(value, Range::lowest, Range::highest);
    if (used != value)
        lexer.Warning("%s %d is outside %d to %d; %d is used", Range::keyword, value, Range::lowest, Range::highest,
                      used);
    // Stored only after the warning, which still needs the number as it was read.
    value = used;
    // A value outside the limits is not an error: reading goes on with the limit in its place.
    return true;
}

// A range is a type so that it can be a template argument of ReadWithin, which gives a plain
// function whose address fits an arFileForm. It must provide keyword, lowest and highest as
// constants.
struct ResolutionRange {
    static constexpr const char* keyword = "resolution";
    static constexpr int lowest = arImage_Generator_Properties::lowestResolution;
    static constexpr int highest = arImage_Generator_Properties::highestResolution;
};
// Zero octaves is accepted without a warning.
struct OctavesRange {
    static constexpr const char* keyword = "octaves";
    static constexpr int lowest = 0;
    static constexpr int highest = arImage_Generator_Properties::mostOctaves;
};

// Only the reader applies the limits; the writer puts out whatever the property holds.
constexpr arFileForm<int> resolutionWithin{&ReadWithin<ResolutionRange, &arFileForms::ReadInteger>,
                                           &arFileForms::WriteInteger};
// Used by the RawNoise and Rocky row.
constexpr arFileForm<int> octavesWithin{&ReadWithin<OctavesRange, &arFileForms::ReadInteger>,
                                        &arFileForms::WriteInteger};
// The same limits around a different integer reader. Using octavesWithin for Marble instead would
// change which files are accepted.
constexpr arFileForm<int> octavesOnLineWithin{&ReadWithin<OctavesRange, &arFileForms::ReadIntegerOnLine>,
                                              &arFileForms::WriteInteger};

}  // namespace

// Every generator.

const arProperties::arPropertyRows<arImage_Generator_Properties> arImage_Generator_Properties::propertyRows{{
    {"resolution",
     {"edit", "Width and height of the output.", "Image Properties/Resolution", numericMetaData},
     &arImage_Generator_Properties::resolution,
     256,
     "resolution",
     resolutionWithin},
    {"seed",
     {"edit", "Random seed used to generate the output.", "Image Properties/Seed", numericMetaData},
     &arImage_Generator_Properties::seed,
     &NextSeed,
     "seed",
     arFileForms::unsignedInteger},
    {"bias",
     {"edit", "Overall brightness.", "Image Properties/Bias", numericMetaData},
     &arImage_Generator_Properties::bias,
     0.5f,
     "bias",
     arFileForms::number},
    {"gain",
     {"edit", "How quickly extremes are reached.", "Image Properties/Gain", numericMetaData},
     &arImage_Generator_Properties::gain,
     0.5f,
     "gain",
     arFileForms::number},
}};

// Fills only the four shared fields. Both GetParameters methods pass their own larger struct here
// as its base and then set the remaining fields themselves, so a parameter added for all
// generators belongs here and in SameBaseParameters.
void arImage_Generator_Properties::GetBaseParameters(arNoiseParameters& parameters) const {
    parameters.resolution = resolution.Get();
    // The property holds the seed as an int, and the cast brings back the unsigned value: -1
    // becomes 4294967295.
    parameters.seed = uint32_t(seed.Get());
    parameters.bias = bias.Get();
    parameters.gain = gain.Get();
}

// RawNoise and Rocky.

const arProperties::arPropertyRows<arImage_Generator_LayeredProperties>
    arImage_Generator_LayeredProperties::propertyRows{{
        {"frequency",
         {"edit", "Frequency. [ X, Y ]", "Image Properties/Frequency"},
         &arImage_Generator_LayeredProperties::frequency,
         1.0f,
         "frequency",
         positiveNumber},
        {"octaves",
         {"edit", "Octaves.", "Image Properties/Octaves"},
         &arImage_Generator_LayeredProperties::octaves,
         8,
         "octaves",
         octavesWithin},
        {"persistence",
         {"edit", "Persistence.", "Image Properties/Persistance"},
         &arImage_Generator_LayeredProperties::persistence,
         0.25f,
         "persistence",
         arFileForms::number},
        {"scaleFactor",
         {"edit", "Scale factor [ X, Y, Z ]", "Image Properties/Scale Factor"},
         &arImage_Generator_LayeredProperties::scaleFactor,
         2.0f,
         "scaleFactor",
         positiveNumber},
    }};

// Returns a copy, so a source made from it keeps its parameters when the properties are edited
// later. No limits are applied here, as those belong to the file forms. A field added to the
// struct must be copied here and compared in SameParameters, or sources that differ only in that
// field would be shared.
arLayeredNoiseParameters arImage_Generator_LayeredProperties::GetParameters() const {
    arLayeredNoiseParameters parameters;
    GetBaseParameters(parameters);
    parameters.frequency = frequency.Get();
    parameters.octaves = octaves.Get();
    parameters.persistence = persistence.Get();
    parameters.scaleFactor = scaleFactor.Get();
    return parameters;
}

// Marble.

// Octaves and persistence take the number on the keyword's line, unlike the
// layered generators' ParseInt and ParseFloat.
const arProperties::arPropertyRows<arImage_Generator_Marble_Properties>
    arImage_Generator_Marble_Properties::propertyRows{{
        {"frequency",
         {"edit", "Frequency. [ X, Y ]", "Image Properties/Frequency"},
         &arImage_Generator_Marble_Properties::frequency,
         veVec2(1.0f, 1.6f),
         "frequency",
         positiveVector<veVec2>},
        {"octaves",
         {"edit", "Octaves.", "Image Properties/Octaves"},
         &arImage_Generator_Marble_Properties::octaves,
         8,
         "octaves",
         octavesOnLineWithin},
        {"persistence",
         {"edit", "Persistence.", "Image Properties/Persistance"},
         &arImage_Generator_Marble_Properties::persistence,
         0.25f,
         "persistence",
         arFileForms::numberOnLine},
        {"scaleFactor",
         {"edit", "Scale factor [ X, Y, Z ]", "Image Properties/Scale Factor"},
         &arImage_Generator_Marble_Properties::scaleFactor,
         veVec3(2.0f, 1.0f, 2.0f),
         "scaleFactor",
         positiveVector<veVec3>},
    }};

// Kept apart from the layered version because frequency is a veVec2 and scaleFactor a veVec3 here,
// in a struct of their own. The same rule holds: a new field must also be compared in the
// arMarbleParameters overload of SameParameters.
arMarbleParameters arImage_Generator_Marble_Properties::GetParameters() const {
    arMarbleParameters parameters;
    GetBaseParameters(parameters);
    parameters.frequency = frequency.Get();
    parameters.octaves = octaves.Get();
    parameters.persistence = persistence.Get();
    parameters.scaleFactor = scaleFactor.Get();
    return parameters;
}

}  // namespace arSurfaceTree
