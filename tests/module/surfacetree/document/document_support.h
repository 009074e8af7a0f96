#pragma once
// Helpers of the surface tree document tests: a renderer class that exists
// only for tests, and trees read from text.
#include <string>
#include <vector>

#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_node_visual.h"

// A renderer with one keyword, "strength", that records the calls a tree makes.
class testRenderer : public arSurfaceTree::arNode_Visual {
public:
    AR_CLASS_TYPE(testRenderer)
    AR_CLASS_CREATABLE(testRenderer)
    AR_CLASS_CLONEABLE(testRenderer)

    // { strength %f }, one level deeper than the node; false when refuseSave.
    bool Save(veFile& file) const override;
    bool Load(veLexer& lexer) override;
    bool PostLoad(arSurfaceTree::arNode& node) override;
    // Paints nothing.
    bool Render(arSurfaceTree::arRenderTargets& targets) override { return true; }

    float strength = 1;
    bool refuseSave = false;
    bool refusePostLoad = false;
    static bool refuseEveryPostLoad;
    std::vector<arSurfaceTree::arNode*> postLoaded;
};

// Reads a tree file's text into root, the lexer naming it `name`.
bool ReadTreeText(arSurfaceTree::arRootNode& root, const std::string& text, const char* name = "test.sft");
// Reads one node block (class name first) into node.
bool ReadNodeText(arSurfaceTree::arNode& node, const std::string& text, const char* name = "test.sft");
