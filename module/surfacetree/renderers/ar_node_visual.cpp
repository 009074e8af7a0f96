#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arNode_Visual, arEditable)

}  // namespace arSurfaceTree
