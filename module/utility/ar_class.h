#pragma once
// arClass: the reflective root of the object model. Every reflective class has
// one static arTypeInfo; classes that can be named in a file also register a
// creation function under their class name, and loaders create them by name.
//
// A reflective class declares itself inside its body and registers in its .cpp
// file, inside its namespace:
//
//     class arNode : public arNamed {
//     public:
//         AR_CLASS_TYPE(arNode)            // type record, GetType, GetSize
//         AR_CLASS_CREATABLE(arNode)       // static Create(): new + OnCreate
//         AR_CLASS_CLONEABLE(arNode)       // Clone(): copy + OnCopy
//         ...
//     };
//     AR_REGISTER_CLASS(arNode, arNamed)   // record, then creation function
//
// Abstract classes use AR_REGISTER_TYPE instead of AR_REGISTER_CLASS.
//
// A class whose text block has a property table (a static propertyRows, see
// ar_property_row.h, its own or inherited) has it registered with its type
// record by the same macro, so that a reference of the file formats finds it
// by the class name; AR_DESCRIBE_FILE_LINES adds what the table does not say.
// The class derives through arWithPropertyRows (ar_with_property_rows.h),
// which binds, resets and copies the table's rows for it.
#include "utility/ar_callable.h"
#include "utility/ar_type_info.h"

namespace arProperties {
class arPropertyRowsDescription;
}  // namespace arProperties

namespace arUtility {

class arClass;
template <typename Self, typename Base>
class arWithPropertyRows;
using arCreationFunction = arFunctions::arCallableBase0<arClass*>;

class arClass {
public:
    static arTypeInfo typeInfo;

    virtual ~arClass() = default;

    // True when this object's class is t or derives from t in the class tree.
    virtual bool IsType(const arTypeInfo& t) const { return GetType().IsType(t); }
    // The class's own type record; its name is the class name that Save writes.
    virtual const arTypeInfo& GetType() const { return typeInfo; }
    // A new copy that has run OnCopy, owned by the caller; null when the class
    // cannot be cloned.
    virtual arClass* Clone() const { return nullptr; }
    // The object's size plus GetExtraSize.
    virtual unsigned GetSize() const { return unsigned(sizeof(arClass)) + GetExtraSize(); }
    // Run on a fresh clone with the object it was copied from; builds the
    // clone's per-instance state (its property table). Does nothing here.
    virtual void OnCopy(const arClass& source) {}
    // Run on an object made by its creation function; builds its per-instance
    // state. Does nothing here.
    virtual void OnCreate() {}
    // Bytes GetSize counts beyond the object itself: 8.
    virtual unsigned GetExtraSize() const { return 8; }

    // Stores a clone of callable as the creation function of the class name;
    // the given callable is destroyed and its pointer nulled, also when this
    // throws veException because the name already has one. The name text is
    // kept, not copied.
    static void RegisterCreationFunction(const char* name, arCreationFunction*& callable);
    // A new object of the named class (case-sensitive), owned by the caller; null
    // with a console warning when no creation function is registered under name.
    static arClass* CreateInstance(const char* name);
    // Whether a creation function is registered under name.
    static bool IsCreatable(const char* name);

    // Registers C::Create under name; used by AR_REGISTER_CLASS.
    template <typename C>
    static bool RegisterCreatable(const char* name) {
        arCreationFunction* callable = new arFunctions::arCallableCaller0<C* (*)(), arClass*>(&C::Create);
        RegisterCreationFunction(name, callable);
        return true;
    }
};

// The property table of class C: its own, or the nearest one it inherits;
// null when it has none. A friend of every reflective class (AR_CLASS_TYPE),
// as the tables are private; so is arWithPropertyRows.
template <typename C>
class arClassPropertyRows {
public:
    static const arProperties::arPropertyRowsDescription* Get() { return Find<C>(0); }

private:
    template <typename T>
    static auto Find(int) -> decltype(static_cast<const arProperties::arPropertyRowsDescription*>(&T::propertyRows)) {
        return &T::propertyRows;
    }
    template <typename T>
    static const arProperties::arPropertyRowsDescription* Find(...) {
        return nullptr;
    }
};

}  // namespace arUtility

// The class macros go in the public part of the class body.
#define AR_CLASS_TYPE(ClassName)                                               \
    template <typename>                                                        \
    friend class arUtility::arClassPropertyRows;                               \
    template <typename, typename>                                              \
    friend class arUtility::arWithPropertyRows;                                \
    static arUtility::arTypeInfo typeInfo;                                     \
    const arUtility::arTypeInfo& GetType() const override { return typeInfo; } \
    unsigned GetSize() const override { return unsigned(sizeof(ClassName)) + GetExtraSize(); }

#define AR_CLASS_CREATABLE(ClassName) \
    static ClassName* Create() {      \
        auto* made = new ClassName;   \
        made->OnCreate();             \
        return made;                  \
    }

#define AR_CLASS_CLONEABLE(ClassName)            \
    arUtility::arClass* Clone() const override { \
        auto* copy = new ClassName(*this);       \
        copy->OnCopy(*this);                     \
        return copy;                             \
    }

#define AR_REGISTER_TYPE(ClassName, SuperName) \
    arUtility::arTypeInfo ClassName::typeInfo(#ClassName, #SuperName, arUtility::arClassPropertyRows<ClassName>::Get());

#define AR_REGISTER_CLASS(ClassName, SuperName) \
    AR_REGISTER_TYPE(ClassName, SuperName)      \
    static const bool ClassName##_creatable = arUtility::arClass::RegisterCreatable<ClassName>(#ClassName);

// Text for the reference of the file formats about a class's lines that its
// property table does not hold; in the class's .cpp file, after its registration.
#define AR_DESCRIBE_FILE_LINES(ClassName, text) \
    static const bool ClassName##_fileLines = ClassName::typeInfo.SetFileLines(text);
