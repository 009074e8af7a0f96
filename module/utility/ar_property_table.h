#pragma once
// arPropertyTable: the properties of one instance by name. Each entry holds a
// handle — the value object's address and its type code — that property
// references keep. Names are stored and looked up in lower case.
#include <cstdint>

#include "lib/ve_hash_index.h"
#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "utility/ar_pool_allocator.h"
#include "utility/ar_property_value.h"

namespace arProperties {

// "arPropertyHandle"
extern const char arPropertyHandle_Identifier[];

// Handles are small and many: they come from a pool refilled 64 at a time.
struct arPropertyHandle : public arUtility::arPoolAllocator<arPropertyHandle, arPropertyHandle_Identifier, 64> {
    arPropertyHandle(arPropertyValueBase* value, int32_t type) : value(value), type(type) {}

    arPropertyValueBase* value;
    int32_t type;
};

class arPropertyTable {
public:
    arPropertyTable();
    ~arPropertyTable();
    arPropertyTable(const arPropertyTable&) = delete;
    arPropertyTable& operator=(const arPropertyTable&) = delete;

    // Enters value under name and returns its handle. A name already held with
    // the same type keeps its handle; one held with another type has its handle
    // turned over to the new value. The handle now points at value either way.
    template <typename T>
    arPropertyHandle* Register(const char* name, arPropertyValue<T>& value) {
        return Register(name, &value, arPropertyValue<T>::typeCode);
    }
    arPropertyHandle* Register(const char* name, arPropertyValueBase* value, int type);

    // The handle of name in any letter case, or null.
    arPropertyHandle* Find(const char* name) const;
    // The value of name when it has type T; otherwise null and the console
    // warning "Property '%s' of type '%s' not found".
    template <typename T>
    arPropertyValue<T>* Get(const char* name) const {
        arPropertyHandle* handle = Find(name);
        if (handle == nullptr || handle->type != arPropertyValue<T>::typeCode) {
            WarnNotFound(name, arPropertyValue<T>::typeCode);
            return nullptr;
        }
        return static_cast<arPropertyValue<T>*>(handle->value);
    }

    // Sets the named property from its text form through Set; an unknown name
    // gets the developer warning "Couldn't find property '%s'". False only for
    // an unknown name: a read-only, equal or vetoed value counts as handled.
    bool SetFromText(const char* name, const char* text);
    // The text form of the named property; empty for an unknown name.
    veStr GetAsText(const char* name) const;

    int Num() const { return entries.Num(); }
    const char* GetName(int index) const { return entries[index].name.c_str(); }
    arPropertyHandle* GetHandle(int index) const { return entries[index].handle; }

private:
    struct Entry {
        veStr name;
        arPropertyHandle* handle;
    };

    static void WarnNotFound(const char* name, int type);

    veList<Entry> entries{16};
    veHashIndex index{64, 16, 16};
};

}  // namespace arProperties
