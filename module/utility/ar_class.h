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
#include "utility/ar_callable.h"
#include "utility/ar_type_info.h"

namespace arUtility {

class arClass;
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

    // Registers C::Create under name; used by AR_REGISTER_CLASS.
    template <typename C>
    static bool RegisterCreatable(const char* name) {
        arCreationFunction* callable = new arFunctions::arCallableCaller0<C* (*)(), arClass*>(&C::Create);
        RegisterCreationFunction(name, callable);
        return true;
    }
};

}  // namespace arUtility

// The class macros go in the public part of the class body.
#define AR_CLASS_TYPE(ClassName)                                               \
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

#define AR_REGISTER_TYPE(ClassName, SuperName) arUtility::arTypeInfo ClassName::typeInfo(#ClassName, #SuperName);

#define AR_REGISTER_CLASS(ClassName, SuperName) \
    AR_REGISTER_TYPE(ClassName, SuperName)      \
    static const bool ClassName##_creatable = arUtility::arClass::RegisterCreatable<ClassName>(#ClassName);
