/*
 * Finds a named declaration in two lookups: one that makes nothing, to learn whether the author
 * must be warned, then one that makes the default and gives the result.
 */
#include "surfacetree/decls/ar_named_decl.h"

#include "api/host_decls.h"
#include "services/host_services.h"
#include "utility/ar_close_names.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

namespace {

veStr CloseNames(int type, const char* name) {
    arUtility::arCloseNames close(name);
    for (int i = 0; i < hostDeclManager->GetNumDecls(type); ++i) close.Offer(hostDeclManager->DeclNameByIndex(type, i));
    return close.Suggestion();
}

}  // namespace

veDecl* FindNamedDecl(int type, const char* typeName, const char* name) {
    // An unregistered type has index -1 and no declarations to search, so it gives null without a
    // warning.
    if (type < 0) return nullptr;
    // Only the first lookup of a missing name finds nothing: it makes the default.
    if (hostDeclManager->FindDecl(type, name, false) == nullptr) {
        // The close names are gathered here, before the second lookup makes the default.
        arUtility::WarnAtReadingPlace("%s '%s' is not defined, its default is used%s", typeName, name,
                                      CloseNames(type, name).c_str());
    }
    return hostDeclManager->FindDecl(type, name, true);
}

}  // namespace arSurfaceTree
