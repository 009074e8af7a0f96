#pragma once
// Helpers of the road tests: a flat terrain of 1024 × 1024 units at height 0
// (Broadmap s = x / 1024, t = 1 - y / 1024), road templates whose stages
// paint known images, and roads read from their tree text into a tree on
// that terrain, which is then the current tree.
#include <memory>
#include <string>

#include "module/surfacetree/renderers/renderer_test_support.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_control_point.h"
#include "surfacetree/renderers/ar_road.h"

class twRoadTest : public twRendererTest {
public:
    static constexpr float terrainSize = 1024;

protected:
    // Writes the terrain and the templates, then starts as the renderer tests do.
    void SetUp() override;

    // The road of a tree holding one node whose renderer block holds block
    // (the visual block and the road block), the tree the draws compile;
    // null, failing the test, when it does not load.
    arSurfaceTree::arRoad* LoadRoad(const std::string& block);
    // The block of a road with the template and the control points (each
    // "arControlPoint" followed by its data).
    static std::string RoadBlock(const std::string& templateName, const std::string& points);
    // A control point's entry: at (x, y, 0) heading along `heading` degrees
    // from the x axis, up along z, with the width and tangent lengths.
    static std::string Point(float x, float y, float heading, float width, float tangents);

    std::unique_ptr<arSurfaceTree::arRootNode> root;

private:
    static void WriteTemplates(const twTestHost& host);
    static void WriteFlatTerrain(const twTestHost& host);
};
