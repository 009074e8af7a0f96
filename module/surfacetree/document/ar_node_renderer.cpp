/*
 * Registers the renderer base type as a kind of arEditable.
 */
#include "surfacetree/document/ar_node_renderer.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arNodeRenderer, arEditable)

}  // namespace arSurfaceTree
