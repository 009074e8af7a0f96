/*
 * Multiplies the covers of four edges, so one edge at 0 empties the result. Disabled edges take
 * the terrain's range, or 0 and 180 degrees, as limits, which still set the ramp width of the
 * opposite edge.
 */
#include "geometry_bands.h"

#include <algorithm>

namespace {

// The cover one edge gives a value; inside is the side the band lies on.
float EdgeCover(const twBandEdge& edge, float inside, float bandWidth) {
    float width = bandWidth * edge.fuzziness;
    if (!edge.enabled || !(edge.fuzziness > 0 && width > 0)) return inside >= 0 ? 1.0f : 0.0f;
    // For rockBand's lower slope edge the width is (90 - 28) × 0.15 = 9.3, so a slope of 32.65
    // gives 4.65 / 9.3 = 0.5.
    return std::clamp(inside / width, 0.0f, 1.0f);
}

float Edge(const twBandEdge& edge, float unrestricted) { return edge.enabled ? edge.value : unrestricted; }

}  // namespace

float BandCover(const twGeometryBand& band, float altitude, float slope, float lowest, float highest) {
    float a0 = Edge(band.lowerAltitude, lowest), a1 = Edge(band.upperAltitude, highest);
    float s0 = Edge(band.lowerSlope, 0), s1 = Edge(band.upperSlope, 180);
    return EdgeCover(band.lowerAltitude, altitude - a0, a1 - a0) *
           EdgeCover(band.upperAltitude, a1 - altitude, a1 - a0) * EdgeCover(band.lowerSlope, slope - s0, s1 - s0) *
           EdgeCover(band.upperSlope, s1 - slope, s1 - s0);
}
