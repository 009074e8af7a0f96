#pragma once
// arGeometryBased_Properties: a distribution image computed from the terrain
// itself — white where the terrain lies within an altitude band and a slope
// band, black elsewhere, with linear ramps at soft band edges. Altitudes are in
// the terrain model's units (its z axis), slopes in degrees (0 for flat
// ground); a fuzziness is the share of the band's width over which a soft edge
// ramps, inside the band. A limit that is not enabled does not restrict.
//
// Keyword lines, in the order they are written (the values of the limits
// are the edge and its fuzziness; the flags are 0 or 1):
//     resolution 256                   int, width and height of the image; clamped,
//                                      with a warning, to the largest image size
//     minAltitude 100 0                float float, default 0 0
//     maxAltitude 300 0.25             float float, default 0 0
//     minSlope 30 0.1                  float float, default 0 0
//     maxSlope 90 0                    float float, default 0 0
//     minAltitudeEnabled 1             bool, default 0
//     maxAltitudeEnabled 1             bool, default 0
//     minSlopeEnabled 1                bool, default 0
//     maxSlopeEnabled 0                bool, default 0
// Editors show each limit as one "geometryParms" widget whose sub-fields
// "enabled", "value" and "fuzziness" name the flag, the edge and the fuzziness.
#include "surfacetree/images/ar_image_properties.h"

namespace arSurfaceTree {

// One edge of a band.
struct arGeometryLimit {
    bool enabled = false;
    float value = 0;
    float fuzziness = 0;

    bool operator==(const arGeometryLimit& o) const {
        return enabled == o.enabled && value == o.value && fuzziness == o.fuzziness;
    }
};

// The limits in the order the source keeps them.
enum arGeometryLimitIndex { LOWER_ALTITUDE, UPPER_ALTITUDE, LOWER_SLOPE, UPPER_SLOPE, NUM_GEOMETRY_LIMITS };

// What a geometry-based source is made from.
struct arGeometryParameters {
    int resolution = 256;
    arGeometryLimit limits[NUM_GEOMETRY_LIMITS];

    bool operator==(const arGeometryParameters& o) const;
};

// The defaults: resolution 256, every limit disabled at 0 with fuzziness 0.
class arGeometryBased_Properties : public arUtility::arWithKeywordRows<arGeometryBased_Properties, arImageProperties> {
public:
    AR_CLASS_TYPE(arGeometryBased_Properties)
    AR_CLASS_CREATABLE(arGeometryBased_Properties)

    // The keyword handler, the table's keywords and the limits' lines: a
    // resolution above the largest image size becomes that size with the lexer
    // warning "arGeometryBased_Properties::ParseKey : resolution >
    // GL_MAX_TEXTURE_SIZE, clamping".
    [[nodiscard]] bool LoadKeyword(const veToken& keyword, veLexer& lexer) override;
    void SaveKeywords(veFile& file) const override;
    const char* GetSourceTypeName() const override { return "arGeometryBased"; }

    // The parameters as the properties hold them now.
    arGeometryParameters GetParameters() const;

    arProperties::arPropertyValue<int>& Resolution() { return resolution; }
    arProperties::arPropertyValue<bool>& Enabled(int limit) { return enabled[limit]; }
    arProperties::arPropertyValue<float>& Value(int limit) { return value[limit]; }
    arProperties::arPropertyValue<float>& Fuzziness(int limit) { return fuzziness[limit]; }

private:
    arProperties::arPropertyValue<int> resolution;
    // Per limit, in the order of arGeometryLimitIndex.
    arProperties::arPropertyValue<bool> enabled[NUM_GEOMETRY_LIMITS];
    arProperties::arPropertyValue<float> value[NUM_GEOMETRY_LIMITS];
    arProperties::arPropertyValue<float> fuzziness[NUM_GEOMETRY_LIMITS];

    // The edge and fuzziness of a limit share one keyword line, which the
    // class reads and writes itself; the table holds the rest.
    static const arProperties::arPropertyRows<arGeometryBased_Properties> propertyRows;
};

}  // namespace arSurfaceTree
