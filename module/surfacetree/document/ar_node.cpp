/*
 * Builds, copies, saves and loads the layers of the tree, each node owning its children and its
 * renderer. Load reads the name and then hands each keyword of the block to ReadKeyword, which
 * recurses through ReadChild for nested nodes and makes the painting part in ReadRenderer. A
 * renderer is told its node only after the block has been read. PostLoadWalk is a separate pass
 * that must wait until the whole tree is in place.
 */
#include "surfacetree/document/ar_node.h"

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arNode, arNamed)
AR_DESCRIBE_FILE_LINES(arNode, R"(A layer of the tree. Its block holds its name, whether it paints, at most one
renderer (the class that paints, with that class's blocks) and its children:

```
arNode "rock" {
    visible 1
    renderer arImageRenderer {
        { ...the visual block (arNode_Visual)... }
        { ...the renderer's own block... }
    }
    arNode "child" { ... }
}
```

| keyword | value | meaning |
|---|---|---|
| `arNode` | `"name" { ... }` | a child node |
| `name` | `"name"` | the node's name, when not given after `arNode` |
| `visible` | `0` or `1` | whether the node and its children paint |
| `renderer` | a renderer class, then its blocks | what the node paints |

Keywords are compared without regard to case; an unknown one is warned about
with the file and line and skipped. A renderer class that does not exist is
warned about with the file and line, and the node paints nothing.)")

arNode::arNode() { SetName("Node"); }

// The new node's own parent stays null, because the copy belongs to nobody yet; whoever inserts it
// sets the link, as the loop below does for the children.
arNode::arNode(const arNode& source) : arNamed(source), visible(source.visible) {
    if (source.renderer != nullptr) {
        renderer = static_cast<arNodeRenderer*>(source.renderer->Clone());
        if (renderer != nullptr) renderer->SetTreeNode(this);
    }
    for (const arNode* sourceChild : source.children) {
        arNode* child = new arNode(*sourceChild);
        // The copy constructor does not bind the name property, so a child made directly with new
        // needs this call to get it bound.
        child->OnCopy(*sourceChild);
        child->parent = this;
        children.Append(child);
    }
}

arNode::~arNode() {
    children.DeleteContents();
    delete renderer;
}

bool arNode::Save(veFile& file) const {
    if (!arNamed::Save(file)) return false;
    arTextUtilities::Write(&file, " {\n", false);
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, veStr::Formatted("visible %i\n", visible.Get() ? 1 : 0), true);
    bool saved = true;
    if (renderer != nullptr) {
        arTextUtilities::Write(&file, veStr::Formatted("renderer %s {\n", renderer->GetType().GetName()), true);
        saved = renderer->Save(file);
        arTextUtilities::Write(&file, "}\n", true);
    }
    // Once the renderer or a child fails, no further child is written, but the indentation is
    // still restored and the closing brace still goes out.
    for (int i = 0; saved && i < children.Num(); ++i) saved = children[i]->Save(file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    return saved && file.Good();
}

bool arNode::Load(veLexer& lexer) {
    if (!arNamed::Load(lexer)) return false;
    auto handler = [this, &lexer](const veToken& keyword) { return ReadKeyword(lexer, keyword); };
    if (!arReadKeywordBlock(lexer, "arNode::Load", handler)) return false;
    // Done after the block, when a repeated renderer keyword can no longer replace the object. A
    // renderer's own Load therefore runs before it knows its node.
    if (renderer != nullptr) renderer->SetTreeNode(this);
    return true;
}

arKeyword arNode::ReadKeyword(veLexer& lexer, const veToken& keyword) {
    if (keyword.Icmp(typeInfo.GetName()) == 0) return ReadChild(lexer);
    if (keyword.Icmp("name") == 0) {
        veToken value;
        if (lexer.ReadToken(value)) SetName(value);
        return arKeyword::Taken;
    }
    if (keyword.Icmp("visible") == 0) {
        bool value = lexer.ParseBool();
        // A value that does not parse leaves the flag as it was; the lexer's error flag carries
        // the failure on.
        if (!lexer.HadError()) visible.Set(value);
        return arKeyword::Taken;
    }
    if (keyword.Icmp("renderer") == 0) return ReadRenderer(lexer);
    return arKeyword::Unknown;
}

// The root has depth 0. A node at depth 255 may still take a child, which then sits at 256; that
// child refuses any of its own. AddChild links the parent before Load runs, so the count is right
// at every level. A child that fails to load stays in the list and is freed with its parent.
arKeyword arNode::ReadChild(veLexer& lexer) {
    // Loading recurses once per level: a limit keeps a hostile file from
    // exhausting the stack.
    if (Depth() >= maxDepth) {
        lexer.Error("arNode::Load : nodes nested deeper than %i", maxDepth);
        return arKeyword::Failed;
    }
    return AddChild()->Load(lexer) ? arKeyword::Taken : arKeyword::Failed;
}

arKeyword arNode::ReadRenderer(veLexer& lexer) {
    veToken className;
    if (!lexer.ReadToken(className)) return arKeyword::Taken;  // the block reader reports the end of input
    // Two renderers in one block: a node's opening line is missing, and its
    // contents merged into the node above.
    if (renderer != nullptr)
        lexer.Warning("arNode::Load : node '%s' has a second renderer; the first, '%s', is replaced", GetName().c_str(),
                      renderer->GetType().GetName());
    // The old renderer is deleted even when no new one could be made, so after a failure the node
    // holds null and not the earlier renderer.
    ReplaceRenderer(CreateRenderer(lexer, className));
    if (renderer == nullptr) return arKeyword::Failed;
    veToken token;
    if (!lexer.ReadToken(token)) return arKeyword::Taken;
    // The block is optional: any other token belongs to the node's block and is handed back, and
    // the renderer keeps the state it was created with.
    if (token != "{") {
        lexer.UnreadToken(token);
        return arKeyword::Taken;
    }
    // Not the result: the renderer's errors reach the block reader through the
    // lexer's error flag, and a renderer that stops at the end of input leaves
    // the end to the block reader too.
    static_cast<void>(renderer->Load(lexer));
    // Takes the brace that closes the renderer's block. Anything else is returned, so the node's
    // block reader sees it as its next keyword.
    if (lexer.ReadToken(token) && token != "}") lexer.UnreadToken(token);
    return arKeyword::Taken;
}

arNodeRenderer* arNode::CreateRenderer(veLexer& lexer, const char* className) {
    arUtility::arClass* made = arClass::CreateInstance(className);
    if (made == nullptr) {
        arUtility::WarnAtReadingPlace("Could not create class of type '%s'", className);
        return nullptr;
    }
    // Any registered class can be named here; only renderers may be kept.
    if (!made->IsType(arNodeRenderer::typeInfo)) {
        delete made;
        lexer.Error("arNode::Load : '%s' is not a renderer class", className);
        return nullptr;
    }
    return static_cast<arNodeRenderer*>(made);
}

arNode* arNode::AddChild() {
    arNode* child = new arNode;
    child->OnCreate();
    child->parent = this;
    children.Append(child);
    return child;
}

// Takes ownership of the argument, which may be null. It must not be the renderer already held,
// since that one is deleted first.
void arNode::ReplaceRenderer(arNodeRenderer* newRenderer) {
    delete renderer;
    renderer = newRenderer;
}

int arNode::Depth() const {
    int depth = 0;
    for (const arNode* node = parent; node != nullptr; node = node->parent) ++depth;
    return depth;
}

// Parents come before their children, so a renderer's PostLoad can count on those of its ancestors
// having succeeded.
bool arNode::PostLoadWalk() {
    if (renderer != nullptr && !renderer->PostLoad(*this)) return false;
    for (arNode* child : children)
        if (!child->PostLoadWalk()) return false;
    return true;
}

}  // namespace arSurfaceTree
