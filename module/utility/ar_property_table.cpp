/*
 * Keeps one instance's property handles in an append-only list, with a hash index that gives list
 * positions by lowercased name. Registering, typed lookup and text access all go through Find and
 * so share its case-insensitive match. The table owns the handles but not the values they point
 * to.
 */
#include "utility/ar_property_table.h"

#include "lib/ve_lib.h"
#include "utility/ar_property_text.h"

namespace arProperties {

const char arPropertyHandle_Identifier[] = "arPropertyHandle";

namespace {

veStr LowerCase(const char* name) {
    veStr lowered(name);
    lowered.ToLower();
    return lowered;
}

}  // namespace

arPropertyTable::arPropertyTable() = default;

arPropertyTable::~arPropertyTable() {
    for (Entry& entry : entries) delete entry.handle;
}

arPropertyHandle* arPropertyTable::Register(const char* name, arPropertyValueBase* value, int type) {
    // Changing the held handle in place keeps pointers to it valid when a name is registered
    // again.
    if (arPropertyHandle* held = Find(name)) {
        held->value = value;
        held->type = type;
        return held;
    }
    veStr key = LowerCase(name);
    auto* handle = new arPropertyHandle(value, type);
    int added = entries.Append(Entry{key, handle});
    // Find hashes with IHash, so the key must be lowercased before Hash for the two to agree.
    index.Add(veStr::Hash(key), added);
    return handle;
}

arPropertyHandle* arPropertyTable::Find(const char* name) const {
    // Different names can share a hash chain, so Icmp decides; -1 ends the chain.
    for (int i = index.First(veStr::IHash(name)); i != -1; i = index.Next(i))
        if (entries[i].name.Icmp(name) == 0) return entries[i].handle;
    return nullptr;
}

void arPropertyTable::WarnNotFound(const char* name, int type) {
    veLib::console->Warning("Property '%s' of type '%s' not found", name, arPropertyTypeNameForMessage(type));
}

bool arPropertyTable::SetFromText(const char* name, const char* text) {
    arPropertyHandle* handle = Find(name);
    if (handle == nullptr) {
        veLib::console->DWarning("Couldn't find property '%s'", name);
        return false;
    }
    PropertyFromText(*handle, text);
    return true;
}

veStr arPropertyTable::GetAsText(const char* name) const {
    arPropertyHandle* handle = Find(name);
    return handle != nullptr ? PropertyToText(*handle) : veStr();
}

}  // namespace arProperties
