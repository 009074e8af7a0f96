/*
 * Registers the host's own declaration types with the manager, together with the folder and
 * extension each is read from, and unregisters them on destruction. The factories capture the
 * console and manager by reference, so both must outlive this object.
 */
#include "host/decls/native_decls.h"

#include "host/decls/material_decl.h"
#include "host/decls/render_program_decl.h"
#include "host/decls/table_decl.h"

twNativeDecls::twNativeDecls(twConsole& console, HostDeclManager& decls, std::function<bool()> ensureGL)
    : decls(decls) {
    auto make = [](const char* name, bool makesDefaults, std::function<veDecl*()> factory) {
        return std::make_unique<twNativeDeclType>(name, makesDefaults, std::move(factory));
    };
    // A missing binding is an error for its users, so none is ever made up.
    Register(make(DECL_RENDER_BINDING, false, [&console] { return new twRenderBinding(console); }), "renderprogs",
             ".rbind");
    Register(make(DECL_RENDER_PROGRAM, true,
                  [&console, &decls, ensureGL] { return new twRenderProgram(console, decls, ensureGL); }),
             "renderprogs", ".rprog");
    Register(make(DECL_TABLE, true, [&console] { return new twTable(console); }), "tables", ".table");
    Register(make(DECL_MATERIAL, true, [&console] { return new twMaterial(console); }), "materials", ".mtr");
}

void twNativeDecls::Register(std::unique_ptr<twNativeDeclType> type, const char* folder, const char* extension) {
    // The type comes first because its index is the folder's default type, and registering the
    // folder reads files at once.
    int index = decls.RegisterDeclType(type.get());
    decls.RegisterDeclFolder(folder, extension, index);
    types.push_back(std::move(type));
}

twNativeDecls::~twNativeDecls() {
    // The manager holds plain pointers to these types and calls them to free their declarations,
    // so this must happen before the vector destroys them.
    for (auto& type : types) decls.UnregisterDeclType(type.get());
}
