/*
 * Caches the live image sources in one record per type, found through a hash index over
 * lower-cased type names. Types arrive in two steps: static initialisers collect them in a
 * process-wide list, and each new manager registers that list. FindType shares a matching source
 * and CreateType makes and lists a new one; either way the caller holds one reference. DestroyType
 * undoes the listing and deletes the source.
 */
#include "surfacetree/images/ar_image_source_manager.h"

#include "services/host_services.h"
#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

namespace {

// Shifts the Latin-1 range 0xC0 to 0xDF by 32 as well as A to Z, so 0xC4 becomes 0xE4.
unsigned char LowerCase(unsigned char c) {
    bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF);
    return capital ? (unsigned char)(c + 32) : c;
}

}  // namespace

arImageSourceManager::~arImageSourceManager() {
    // The records hold the lists of sources, so the sources must go first.
    DestroyAllSources();
    records.DeleteContents();
}

veStr arImageSourceManager::TypeKey(const char* typeName) {
    veStr key(typeName);
    for (int i = 0; i < key.Length(); ++i) key[i] = char(LowerCase((unsigned char)key[i]));
    return key;
}

int arImageSourceManager::KeyHash(const veStr& key) {
    int hash = 0;
    // The weight grows with the position, so order counts: "ab" gives 97 * 119 + 98 * 120 = 23303,
    // "ba" 23302.
    for (int i = 0; i < key.Length(); ++i) hash += key[i] * (119 + i);
    return hash;
}

arImageSourceManager::TypeRecord* arImageSourceManager::FindRecord(const char* typeName) const {
    veStr key = TypeKey(typeName);
    // Different names can share a hash, so the key itself is compared too.
    for (int i = index.First(KeyHash(key)); i != -1; i = index.Next(i))
        if (records[i]->key == key) return records[i];
    return nullptr;
}

arImageSourceManager::arImageSourceManager() {
    for (const BuiltInType& type : BuiltInTypes()) RegisterType(type.name, type.functions);
}

veList<arImageSourceManager::BuiltInType>& arImageSourceManager::BuiltInTypes() {
    // Built on the first call, so it exists for whichever file's static initialiser runs first.
    static veList<BuiltInType> types{8};
    return types;
}

bool arImageSourceManager::AddBuiltInType(const char* typeName, const arImageSourceFunctions& functions) {
    BuiltInTypes().Append({typeName, functions});
    return true;
}

void arImageSourceManager::RegisterType(const char* typeName, const arImageSourceFunctions& functions) {
    if (FindRecord(typeName) != nullptr) return;
    auto* record = new TypeRecord;
    record->key = TypeKey(typeName);
    record->functions = functions;
    index.Add(KeyHash(record->key), records.Append(record));
}

arImageSource* arImageSourceManager::FindType(const char* typeName, const arImageProperties& properties) {
    TypeRecord* record = FindRecord(typeName);
    if (record == nullptr) {
        hostConsole->Warning("arImageSourceManager::FindType : Unknown type %s", typeName);
        return nullptr;
    }
    for (arImageSource* source : record->sources) {
        if (record->functions.matches(*source, properties)) {
            source->AddReference();
            return source;
        }
    }
    return nullptr;
}

arImageSource* arImageSourceManager::CreateType(const char* typeName, const arImageProperties& properties) {
    TypeRecord* record = FindRecord(typeName);
    if (record == nullptr) {
        hostConsole->Warning("arImageSourceManager::CreateType : Unknown type %s", typeName);
        return nullptr;
    }
    arImageSource* source = record->functions.create(properties);
    // The reference a new source starts with belongs to the caller; the list counts none.
    if (source != nullptr) record->sources.Append(source);
    return source;
}

void arImageSourceManager::DestroyType(const char* typeName, arImageSource* source) {
    TypeRecord* record = FindRecord(typeName);
    if (record == nullptr) {
        hostConsole->Warning("arImageSourceManager::DestroyType : Unknown type %s", typeName);
        return;
    }
    // Removal comes first, so a pointer that is not listed is not deleted.
    if (!record->sources.Remove(source)) {
        hostConsole->Warning("arImageSourceManager::DestroyType : Item of type %s not found in cache", typeName);
        return;
    }
    delete source;  // its destructor drops its pixels and textures from the image manager
}

void arImageSourceManager::DestroyAllSources() {
    for (TypeRecord* record : records) {
        veList<arImageSource*> sources;
        // The list is emptied before the deletes, so a lookup made meanwhile cannot find a deleted
        // source. Reference counts are not consulted.
        sources.Swap(record->sources);
        for (arImageSource* source : sources) delete source;
    }
}

int arImageSourceManager::NumSources(const char* typeName) const {
    TypeRecord* record = FindRecord(typeName);
    return record != nullptr ? record->sources.Num() : 0;
}

}  // namespace arSurfaceTree
