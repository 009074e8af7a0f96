#pragma once
// The module's declaration types as the host's declaration manager sees them.
// arDeclInfo is the static record of one type (its flag word, name and change
// listeners); veDeclTypeTemplate<T, info> registers it with the host, makes and
// frees the T objects the host asks for, and forwards typed lookups to the host
// with the index the host assigned.
#include <cstdint>
#include <cstdio>

#include "api/host_decls.h"
#include "lib/ve_list.h"
#include "services/host_services.h"

// Called with a declaration of the type after the host parsed it again.
using arDeclListener = void (*)(veDecl* decl);

struct arDeclInfo {
    arDeclInfo(uint32_t flags, const char* typeName) : flags(flags) { snprintf(name, sizeof(name), "%s", typeName); }

    uint32_t flags;  // DECL_TYPE_ bits
    char name[256];
    veList<arDeclListener> listeners;
};

template <typename T, arDeclInfo& info>
class veDeclTypeTemplate : public veDeclType {
public:
    const char* GetName() const override { return info.name; }
    bool MakesDefaults() const override { return (info.flags & DECL_TYPE_MAKES_DEFAULTS) != 0; }
    veDecl* AllocDecl() override { return new T; }
    void FreeDecl(veDecl* decl) override { delete decl; }
    void SetTypeIndex(int index) override { typeIndex = index; }
    void DeclChanged(veDecl* decl) override {
        for (arDeclListener listener : info.listeners) listener(decl);
    }

    // -1 while the type is not registered.
    int GetTypeIndex() const { return typeIndex; }
    void AddListener(arDeclListener listener) { info.listeners.Append(listener); }
    void RemoveListener(arDeclListener listener) { info.listeners.Remove(listener); }

    // Registers the type, then the folder its files are read from.
    void Register(const char* folder, const char* extension) {
        hostDeclManager->RegisterDeclType(this);
        hostDeclManager->RegisterDeclFolder(folder, extension, typeIndex);
    }
    // Forgets the folder, then the type (whose declarations the host frees).
    void Unregister(const char* folder, const char* extension) {
        hostDeclManager->UnregisterDeclFolder(folder, extension);
        hostDeclManager->UnregisterDeclType(this);
    }

    // The declaration of that name; with makeDefault a missing one is made from
    // T's default definition. Null when missing or the type is not registered.
    T* Find(const char* name, bool makeDefault = true) const {
        return static_cast<T*>(hostDeclManager->FindDecl(typeIndex, name, makeDefault));
    }
    T* ByIndex(int index) const { return static_cast<T*>(hostDeclManager->DeclByIndex(typeIndex, index)); }
    int Count() const { return hostDeclManager->GetNumDecls(typeIndex); }

private:
    int typeIndex = -1;
};
