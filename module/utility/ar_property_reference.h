#pragma once
// arPropertyReference: a member of the owning object, one per property, that
// ties the instance's handle in its property table to the property's static
// description (arPropertyInfo).
#include <cstdint>

#include "lib/ve_str.h"
#include "utility/ar_property_table.h"

namespace arProperties {

class arPropertyReference {
public:
    enum Flags : uint32_t {
        READ_ONLY = 2,  // the value was read-only when it was bound
    };

    // Keeps the handle and the name; takes the handle's type code unless the
    // reference already has one, and copies the value's read-only bit.
    void Bind(arPropertyHandle* newHandle, const char* newName);

    arPropertyHandle* GetHandle() const { return handle; }
    // The type code, -1 until bound.
    int GetType() const { return type; }
    const char* GetName() const { return name.c_str(); }
    bool IsReadOnly() const { return (flags & READ_ONLY) != 0; }

private:
    arPropertyHandle* handle = nullptr;
    int32_t type = -1;
    veStr name;
    uint32_t flags = 0;
};

}  // namespace arProperties
