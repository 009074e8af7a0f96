#pragma once
// arRootNode: the top node of a surface tree. It carries the document's
// settings — the terrain model the Broadmap covers, the model of the Broadmap
// grid, four detail textures and an editor overlay — and the terrain gathered
// from the model. A tree file (".sft", under "maps/") is a versioned header
// followed by the root's node block:
//
//     version 5
//     {
//         model "models/terrain/demo.obj"
//         detailTexture0 "textures/detail/grass.tga"
//     }
//     arRootNode "Root" { visible 1 arNode "layer" { ... } }
//
// Header keys: model, stmodel, detailTexture0 to detailTexture3, overlayImage
// (a token each) and overlayImageAlpha (a number), in any letter case; "version",
// the braces and the word arRootNode (which may be left out) as written.
#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_terrain.h"
#include "utility/ar_property_row.h"

namespace arSurfaceTree {

class arRootNode : public arNode {
public:
    AR_CLASS_TYPE(arRootNode)
    AR_CLASS_CREATABLE(arRootNode)
    AR_CLASS_CLONEABLE(arRootNode)

    static constexpr int treeVersion = 5;
    // LexNoFatalErrors, LexNoStringConcat, LexNoStringEscapeChars,
    // LexAllowPathNames, LexAllowMultiCharLiterals, LexAllowBackslashStringConcat.
    static constexpr int treeLexerFlags = 0x3134;
    static constexpr int numDetailTextures = 4;

    // Named "Root", modelName "<none>", no terrain.
    arRootNode();
    // Copies the settings, the terrain and the whole tree.
    arRootNode(const arRootNode& source);
    ~arRootNode() override;

    // Binds the document properties in the node property table.
    void BindNodeProperties() override;

    // Loads a tree file (extension "sft" when the name has none) into this
    // root. False without reading anything when the root has children, and
    // false when the file cannot be opened or is malformed (the lexer or the
    // console says why).
    [[nodiscard]] bool LoadTree(const char* fileName, bool osPath);
    // The same for a tree file already loaded into a lexer (treeLexerFlags).
    [[nodiscard]] bool ReadTree(veLexer& lexer);

    arProperties::arPropertyValue<veStr>& ModelName() { return modelName; }
    arProperties::arPropertyValue<veStr>& StModelName() { return stModelName; }
    arProperties::arPropertyValue<veStr>& OverlayImage() { return overlayImage; }
    arProperties::arPropertyValue<float>& OverlayImageAlpha() { return overlayImageAlpha; }
    arProperties::arPropertyValue<veStr>& DetailTexture(int index) { return detailTextures[index]; }

    // The terrain of the model named by modelName.
    const arTerrain& GetTerrain() const { return terrain; }

    // Filled by the surface-type pass: a name's index is its value in the
    // surface type map.
    veList<veStr>& SurfaceTypeNames() { return surfaceTypeNames; }
    // Filled by the detail-texture pass; only the first four are used.
    veList<veStr>& DetailTextureNames() { return detailTextureNames; }

    // A name's index in its list, letter case ignored; -1 when the list lacks
    // it, and always for an empty name.
    int FindSurfaceType(const char* name) const { return FindName(surfaceTypeNames, name); }
    int FindDetailTexture(const char* name) const { return FindName(detailTextureNames, name); }
    // Appends a name unless it is empty or its list holds it in any letter case.
    void AddSurfaceType(const char* name) { AddName(surfaceTypeNames, name); }
    void AddDetailTexture(const char* name) { AddName(detailTextureNames, name); }

private:
    static int FindName(const veList<veStr>& names, const char* name);
    static void AddName(veList<veStr>& names, const char* name);
    // "version 5" and the header block.
    [[nodiscard]] bool ReadHeader(veLexer& lexer);
    // Listener on modelName: loads the model and gathers its terrain.
    void OnModelNameChanged(const veStr& oldName, const veStr& newName);

    // The document properties; the header keys set them. See propertyRows.
    arProperties::arPropertyValue<veStr> modelName;
    arProperties::arPropertyValue<veStr> stModelName;
    arProperties::arPropertyValue<veStr> overlayImage;
    arProperties::arPropertyValue<float> overlayImageAlpha;
    arProperties::arPropertyValue<veStr> detailTextures[numDetailTextures];

    arTerrain terrain;
    veList<veStr> surfaceTypeNames;
    veList<veStr> detailTextureNames;

    static const arProperties::arPropertyRows<arRootNode> propertyRows;
};

}  // namespace arSurfaceTree
