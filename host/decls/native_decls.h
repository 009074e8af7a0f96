#pragma once
// twNativeDecls: the host's own declaration types, registered with their folders
// for as long as the object lives:
//   renderProgram  renderprogs/*.rprog     renderBinding  renderprogs/*.rbind
//   table          tables/*.table          material       materials/*.mtr
#include <functional>
#include <memory>
#include <vector>

#include "api/host_decls.h"

class twConsole;

// A host-native declaration type: a name, whether lookups make defaults, and
// how its objects are made.
class twNativeDeclType : public veDeclType {
public:
    twNativeDeclType(const char* name, bool makesDefaults, std::function<veDecl*()> make)
        : name(name), makesDefaults(makesDefaults), make(std::move(make)) {}

    const char* GetName() const override { return name; }
    bool MakesDefaults() const override { return makesDefaults; }
    veDecl* AllocDecl() override { return make(); }
    void FreeDecl(veDecl* decl) override { delete decl; }
    void SetTypeIndex(int) override {}
    // The host's types have no listeners.
    void DeclChanged(veDecl*) override {}

private:
    const char* name;
    bool makesDefaults;
    std::function<veDecl*()> make;
};

class twNativeDecls {
public:
    // ensureGL makes a GL context current for compiling programs; false when there is none.
    twNativeDecls(twConsole& console, HostDeclManager& decls, std::function<bool()> ensureGL);
    ~twNativeDecls();
    twNativeDecls(const twNativeDecls&) = delete;
    twNativeDecls& operator=(const twNativeDecls&) = delete;

private:
    void Register(std::unique_ptr<twNativeDeclType> type, const char* folder, const char* extension);

    HostDeclManager& decls;
    std::vector<std::unique_ptr<twNativeDeclType>> types;
};
