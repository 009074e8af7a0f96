#pragma once
// arNode: a node of the surface tree. A node has a name, a visible flag, at
// most one renderer (the part that paints) and an ordered list of children; it
// owns both. Nodes only give the tree its structure: the painting parameters
// live in the renderers. Its block in a tree file:
//
//     arNode "name" {
//         visible 1
//         renderer arImageRenderer {
//             { ...the renderer's own block... }
//         }
//         arNode "child" { ... }
//     }
//
// Keywords are compared without regard to case; unknown ones are skipped.
#include "lib/ve_list.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/document/ar_named.h"
#include "surfacetree/document/ar_node_renderer.h"
#include "utility/ar_property_table.h"

class veToken;

namespace arSurfaceTree {

class arNode_Visual;

class arNode : public arUtility::arNamed {
public:
    AR_CLASS_TYPE(arNode)
    AR_CLASS_CREATABLE(arNode)
    AR_CLASS_CLONEABLE(arNode)

    // Children nested deeper than this refuse to load.
    static constexpr int maxDepth = 256;

    // Named "Node", visible, without renderer or children.
    arNode();
    // A deep copy: a clone of the renderer (told that the copy is its node)
    // and a copy of every child.
    arNode(const arNode& source);
    arNode& operator=(const arNode&) = delete;
    // Deletes every child, then the renderer.
    ~arNode() override;

    // Writes the node block: the class name and quoted name, the visible flag,
    // the renderer block when there is one, then the children in order. The
    // first part that fails (the name, the renderer, a child) stops the
    // writing and makes the result false.
    [[nodiscard]] bool Save(veFile& file) const override;
    // Reads the node block; the lexer stands after the class name. False, with
    // a lexer error or a console warning, when the block is malformed; the
    // caller then abandons the node.
    [[nodiscard]] bool Load(veLexer& lexer) override;

    // Binds the node's document properties in the node property table;
    // nothing for a plain node.
    virtual void BindNodeProperties() {}

    // Runs every renderer's PostLoad, this node's first, then the children's
    // in order; stops at the first that fails and returns false.
    bool PostLoadWalk();

    bool IsVisible() const { return visible.Get(); }
    arProperties::arPropertyValue<bool>& VisibleValue() { return visible; }
    arProperties::arPropertyTable& GetNodeProperties() { return nodeProperties; }
    const arProperties::arPropertyTable& GetNodeProperties() const { return nodeProperties; }

    int NumChildren() const { return children.Num(); }
    arNode* GetChild(int index) const { return children[index]; }
    // Null for the root.
    arNode* GetParent() const { return parent; }
    // Null when the node does not paint. Every renderer is an arNode_Visual;
    // the renderers' floor, which defines it, asks for it by that type.
    template <class Renderer = arNode_Visual>
    Renderer* GetRenderer() const {
        return static_cast<Renderer*>(renderer);
    }

private:
    // The handler of the node block's keywords.
    arKeyword ReadKeyword(veLexer& lexer, const veToken& keyword);
    arKeyword ReadChild(veLexer& lexer);
    arKeyword ReadRenderer(veLexer& lexer);
    // A new renderer of the named class; null, with a warning or a lexer
    // error, when the class cannot be made or does not paint.
    static arNodeRenderer* CreateRenderer(veLexer& lexer, const char* className);
    // Appends a new, empty child.
    arNode* AddChild();
    void ReplaceRenderer(arNodeRenderer* newRenderer);
    int Depth() const;

    arProperties::arPropertyValue<bool> visible{true};
    arProperties::arPropertyTable nodeProperties;
    veList<arNode*> children{16};
    arNode* parent = nullptr;
    arNodeRenderer* renderer = nullptr;
};

}  // namespace arSurfaceTree
