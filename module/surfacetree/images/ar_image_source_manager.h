#pragma once
// arImageSourceManager: the shared cache of image sources. Per source type
// (keyed by the source class name, without regard to case) it keeps the live
// sources and three functions: make a source from properties, destroy one,
// and tell whether a source was made from parameters equal to the properties'
// current ones. Properties ask for an existing matching source first, so that
// images with equal parameters share one source and one texture.
//
// Each source type registers itself in its own file, with
// AR_REGISTER_IMAGE_SOURCE(Source, Properties) after its class registration;
// every new manager starts with all of them. One process-wide instance, made
// on first use and destroyed at every shutdown of the surface tree system.
#include <cstdint>

#include "lib/ve_hash_index.h"
#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "utility/ar_singleton.h"

namespace arSurfaceTree {

class arImageProperties;
class arImageSource;

// The functions of one source type.
struct arImageSourceFunctions {
    // A new source (reference count 1) made from the properties; null when
    // they are not of the type's properties class.
    arImageSource* (*create)(const arImageProperties& properties);
    // Whether source was made from parameters equal to the properties' current ones.
    bool (*matches)(const arImageSource& source, const arImageProperties& properties);
};

class arImageSourceManager {
public:
    // The one instance, made on first use.
    static arImageSourceManager& Get() { return arUtility::arSingleton<arImageSourceManager>::Get(); }
    // Destroys the instance (if any); its live sources are destroyed first.
    static void Destroy() { arUtility::arSingleton<arImageSourceManager>::Destroy(); }

    ~arImageSourceManager();
    arImageSourceManager(const arImageSourceManager&) = delete;
    arImageSourceManager& operator=(const arImageSourceManager&) = delete;

    // Registers a source type under its source class name. A name registered
    // before keeps its first functions.
    void RegisterType(const char* typeName, const arImageSourceFunctions& functions);
    // The functions of Source, whose static CreateFrom(const Properties&)
    // makes a source and static Matches(const Source&, const Properties&)
    // compares one.
    template <typename Source, typename Properties>
    static arImageSourceFunctions FunctionsOf();
    // Adds a type to those every new manager starts with; true, so that a
    // static initialiser can call it (AR_REGISTER_IMAGE_SOURCE).
    static bool AddBuiltInType(const char* typeName, const arImageSourceFunctions& functions);

    // The first live source of the type that matches the properties, with
    // one more reference; null when none matches. An unregistered type warns.
    arImageSource* FindType(const char* typeName, const arImageProperties& properties);
    // A new source of the type made from the properties, entered in the
    // type's list; null when the type is not registered (warned) or the
    // properties are not the type's.
    arImageSource* CreateType(const char* typeName, const arImageProperties& properties);
    // Removes source from the type's list (order kept), drops its pixels and
    // textures from the image manager and deletes it. A source not in the
    // list or a type not registered only warns.
    void DestroyType(const char* typeName, arImageSource* source);
    // Destroys every live source of every type.
    void DestroyAllSources();

    // Live sources of the type; 0 for a type not registered.
    int NumSources(const char* typeName) const;

    // The key of a type name: lower-cased, Latin-1 capitals included.
    static veStr TypeKey(const char* typeName);

    // Sources read from files look at them on disk (a re-saved image) at most
    // once per change-check round. The compile starts a round for every area.
    void StartChangeCheckRound() { ++changeCheckRound; }
    uint64_t ChangeCheckRound() const { return changeCheckRound; }

private:
    struct TypeRecord {
        veStr key;
        arImageSourceFunctions functions;
        veList<arImageSource*> sources{16};
    };

    friend class arUtility::arSingleton<arImageSourceManager>;
    // Registers every built-in type.
    arImageSourceManager();

    struct BuiltInType {
        const char* name;
        arImageSourceFunctions functions;
    };
    // The types registered by their files' static initialisers, in the order they ran.
    static veList<BuiltInType>& BuiltInTypes();

    TypeRecord* FindRecord(const char* typeName) const;
    static int KeyHash(const veStr& key);

    veList<TypeRecord*> records{16};
    uint64_t changeCheckRound = 0;
    veHashIndex index{64, 16, 16};
};

template <typename Source, typename Properties>
arImageSourceFunctions arImageSourceManager::FunctionsOf() {
    arImageSourceFunctions functions;
    functions.create = [](const arImageProperties& properties) -> arImageSource* {
        auto* own = dynamic_cast<const Properties*>(&properties);
        return own != nullptr ? Source::CreateFrom(*own) : nullptr;
    };
    functions.matches = [](const arImageSource& source, const arImageProperties& properties) {
        auto* ownSource = dynamic_cast<const Source*>(&source);
        auto* own = dynamic_cast<const Properties*>(&properties);
        return ownSource != nullptr && own != nullptr && Source::Matches(*ownSource, *own);
    };
    return functions;
}

}  // namespace arSurfaceTree

// Registers Source, made from Properties, under its class name with every
// image source manager; in the source's .cpp file, inside its namespace.
#define AR_REGISTER_IMAGE_SOURCE(Source, Properties) \
    static const bool Source##_imageSource =         \
        arImageSourceManager::AddBuiltInType(#Source, arImageSourceManager::FunctionsOf<Source, Properties>());
