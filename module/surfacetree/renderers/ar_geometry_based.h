#pragma once
// arGeometryBased: the image source of a distribution computed from the
// terrain (see arGeometryBased_Properties for the parameters). The terrain of
// the compile running now (arCompileContext::Current) is drawn from above,
// orthographically over its x-y bounds, into that compile's large scratch
// framebuffer with the GPU program
// "tilewright/geometryBasedDistribution"; the red channel is read back and
// scaled to resolution × resolution (grey, one byte per texel). Rows run from
// the terrain's largest y to its smallest, so that the image lines up with a
// Broadmap whose t grows southwards.
//
// The program gets per vertex the position, the texture coordinates (generic
// attribute 8) and the normal (attribute 11), and as fragment program local
// parameters 0, 1, 3 and 4 the lower and upper altitude and the lower and upper
// slope, each as (edge, ramp factor, 0, flag): flag -1 is a hard edge, 0 a
// soft one ramping over 1 / ramp factor inside the band.
//
// The image is made resident whole at its first page-in, whatever part is
// asked for, and only bound while it stays resident. Sources are shared
// between equal parameter sets (the clamp choice is not compared).
#include "lib/ve_vector.h"
#include "surfacetree/images/ar_geometry_based_properties.h"
#include "surfacetree/images/ar_image_source.h"

class veFramebuffer;
class veRenderProgram;
class veSurface;

namespace arSurfaceTree {

class arRenderGuard;

// The band edges as the program's local parameters take them.
struct arGeometryBands {
    veVec4 lowerAltitude, upperAltitude, lowerSlope, upperSlope;
};

class arGeometryBased : public arImageSource {
public:
    AR_CLASS_TYPE(arGeometryBased)
    AR_CLASS_CREATABLE(arGeometryBased)

    // Looks up the program (made from the default when missing).
    explicit arGeometryBased(const arGeometryParameters& parameters = arGeometryParameters(), int clampMode = 0);

    static arGeometryBased* CreateFrom(const arGeometryBased_Properties& properties);
    static bool Matches(const arGeometryBased& source, const arGeometryBased_Properties& properties);

    int GetWidth() const override { return parameters.resolution; }
    int GetHeight() const override { return parameters.resolution; }
    int GetComponents() const override { return 1; }

    // Bind the resident image, or render the whole image first. False, so
    // that the node draws without the image, when no tree with terrain is
    // loaded, the large scratch framebuffer is missing, the resolution is not
    // positive or the read-back cannot be resampled.
    bool PageIn(const float rectangle[4], int optionA, int optionB) override;
    bool PageInRegion(int x, int y, int width, int height, int optionA, int optionB) override;

    const arGeometryParameters& GetParameters() const { return parameters; }

    // The program's parameters for a terrain whose heights run from lowest to
    // highest. A limit that is not enabled lies at the terrain's own lowest or
    // highest point, or at slope 0 or 180, with a hard edge; an enabled one
    // ramps over (upper - lower) × fuzziness when that width is positive.
    static arGeometryBands Bands(const arGeometryParameters& parameters, float lowest, float highest);

protected:
    bool FillTexture() override;

private:
    bool PageWhole(int optionA, int optionB);
    // Draws the terrain's mask into attachment 0 of the scratch framebuffer,
    // which stays bound until the guard is released.
    void DrawMask(arRenderGuard& guard, veFramebuffer& scratch, const veSurface& terrain, const veVec3& mins,
                  const veVec3& maxs) const;

    arGeometryParameters parameters;
    veRenderProgram* program;
};

}  // namespace arSurfaceTree
