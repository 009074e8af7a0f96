/*
 * Maps property type codes to display names, with a fallback text so that messages do not format a
 * null string.
 */
#include "utility/ar_property_types.h"

namespace arProperties {

const char* arPropertyTypeName(int type) {
    // Indexed by type code, so the order must follow arPropertyType.
    static const char* const names[PT_NUM_TYPES] = {"int",  "float", "bool",   "string", "wstring", "vec2",
                                                    "vec3", "vec4",  "color3", "color4", "angles"};
    return type >= 0 && type < PT_NUM_TYPES ? names[type] : nullptr;
}

const char* arPropertyTypeNameForMessage(int type) {
    const char* name = arPropertyTypeName(type);
    return name != nullptr ? name : "<<INVALID TYPE>>";
}

}  // namespace arProperties
