#pragma once
// twCompile: a compile of one tree as the worker makes it for a test that
// draws without the worker — the context every draw's targets point at, made
// the current one while it lives. Needs the surface tree system started with
// its renderer resources.
#include "surfacetree/renderers/ar_compile_context.h"

class twCompile {
public:
    explicit twCompile(arSurfaceTree::arRootNode& tree,
                       const arSurfaceTree::arCompileSettings& settings = arSurfaceTree::arCompileSettings())
        : context(tree, settings), current(context) {}

    arSurfaceTree::arCompileContext context;

private:
    arSurfaceTree::arCompileContext::arMakeCurrent current;
};
