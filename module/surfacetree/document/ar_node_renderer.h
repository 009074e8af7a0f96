#pragma once
// arNodeRenderer: what a tree node asks of the renderer it holds — the part
// that paints, which the renderers' floor defines (arNode_Visual and its
// subclasses). The document reads, writes, copies and finishes loading its
// nodes through this alone, so it never needs to know how a renderer draws.
#include "utility/ar_editable.h"

namespace arSurfaceTree {

class arNode;

class arNodeRenderer : public arUtility::arEditable {
public:
    AR_CLASS_TYPE(arNodeRenderer)

    // Stores the tree node that owns this renderer; called when the node's
    // block has been read and when a node is copied.
    virtual void SetTreeNode(arNode* node) = 0;
    // Called on every renderer once the whole tree has loaded; false fails
    // the load.
    [[nodiscard]] virtual bool PostLoad(arNode& node) = 0;
};

}  // namespace arSurfaceTree
