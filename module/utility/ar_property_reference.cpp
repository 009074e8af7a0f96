/*
 * Ties a reference to its handle; binding to null stops after storing handle and name, so type and
 * flags keep their earlier values.
 */
#include "utility/ar_property_reference.h"

namespace arProperties {

void arPropertyReference::Bind(arPropertyHandle* newHandle, const char* newName) {
    handle = newHandle;
    name = newName;
    if (handle == nullptr) return;
    if (type == -1) type = handle->type;
    bool readOnly = handle->value != nullptr && handle->value->IsReadOnly();
    flags = readOnly ? (flags | READ_ONLY) : (flags & ~uint32_t(READ_ONLY));
}

}  // namespace arProperties
