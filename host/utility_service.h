/*
 * Declares the host's service for scaling images and deriving surface vectors; between calls it
 * keeps only the console that it reports to.
 */
#pragma once
// twUtilityService: B-spline image resampling (stb_image_resize) and the normals
// and tangents of triangle lists.
#include "api/host_utility.h"

class twConsole;

class twUtilityService : public HostUtilityService {
public:
    explicit twUtilityService(twConsole& console) : console(console) {}

    bool ResampleImage(const char* filter, const unsigned char* source, int sourceWidth, int sourceHeight,
                       unsigned char* destination, int destinationWidth, int destinationHeight,
                       int bytesPerTexel) override;
    void DeriveSurfaceVectors(veTerrainVertex* vertices, int numVertices, const uint32_t* indices,
                              int numIndices) override;

private:
    // Held by reference for the warnings, so the console must outlive the service.
    twConsole& console;
};
