#pragma once
// Type codes of reflected properties, their names, and the code of each value
// type that a property value can hold.
#include "lib/ve_str.h"
#include "lib/ve_vector.h"

namespace arProperties {

enum arPropertyType {
    PT_INT = 0,
    PT_FLOAT = 1,
    PT_BOOL = 2,
    PT_STRING = 3,
    PT_WSTRING = 4,
    PT_VEC2 = 5,
    PT_VEC3 = 6,
    PT_VEC4 = 7,
    PT_COLOR3 = 8,
    PT_COLOR4 = 9,
    PT_ANGLES = 10,
    PT_NUM_TYPES = 11,
};

// The name an editor shows for a type code ("int", "vec3" ...); null outside 0..10.
const char* arPropertyTypeName(int type);
// As arPropertyTypeName, with "<<INVALID TYPE>>" for a code without a name.
const char* arPropertyTypeNameForMessage(int type);

// The type code of a value type.
template <typename T>
struct arPropertyTypeOf;
template <>
struct arPropertyTypeOf<int> {
    static constexpr int code = PT_INT;
};
template <>
struct arPropertyTypeOf<float> {
    static constexpr int code = PT_FLOAT;
};
template <>
struct arPropertyTypeOf<bool> {
    static constexpr int code = PT_BOOL;
};
template <>
struct arPropertyTypeOf<veStr> {
    static constexpr int code = PT_STRING;
};
template <>
struct arPropertyTypeOf<veVec2> {
    static constexpr int code = PT_VEC2;
};
template <>
struct arPropertyTypeOf<veVec3> {
    static constexpr int code = PT_VEC3;
};
template <>
struct arPropertyTypeOf<veVec4> {
    static constexpr int code = PT_VEC4;
};

}  // namespace arProperties
