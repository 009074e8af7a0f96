#pragma once
// Looking up the declarations that a tree, an Imprint file or another
// declaration names (a node's blend, a road's template, a stamp's material, a
// blend's program). A name that no file defines is still made from its type's
// default, but the author hears of it once: a warning with the place being
// read (arUtility::arReadingPlace), the declaration's type and name, and the
// close names that do exist.
class veDecl;

namespace arSurfaceTree {

// The declaration of that name and type (typeName as the warning shows it),
// made from the default when missing, null when the type is not registered.
// Missing: "file F, line N: blend 'multipy' is not defined, its default is used;
// did you mean 'multiply'?".
veDecl* FindNamedDecl(int type, const char* typeName, const char* name);

}  // namespace arSurfaceTree
