#pragma once
// arNode_Visual: the base of every renderer — the part of a tree node that
// paints. A node owns at most one renderer, creates it by class name when its
// block names one, and tells it which node it belongs to.
#include "utility/ar_editable.h"

namespace arSurfaceTree {

class arNode;
struct arRenderTargets;

class arNode_Visual : public arUtility::arEditable {
public:
    AR_CLASS_TYPE(arNode_Visual)

    // Stores the tree node that owns this renderer; called when the node's
    // block has been read and when a node is copied.
    virtual void SetTreeNode(arNode* node) { treeNode = node; }
    arNode* GetTreeNode() const { return treeNode; }
    // Called on every renderer once the whole tree has loaded; false fails the
    // load. True here.
    virtual bool PostLoad(arNode& node) { return true; }
    // Paints the node into the targets named by the set, for the set's
    // destination; false when it could not.
    virtual bool Render(arRenderTargets& targets) = 0;

private:
    arNode* treeNode = nullptr;
};

}  // namespace arSurfaceTree
