#pragma once
// arPropertyValue<T>: a typed property value inside its owning object. It
// guards changes (read-only flag, validators that can veto) and announces them
// (listeners called with the old and the new value). Loaders and editors change
// values only through Set, so both see the same checks and notifications.
#include <cstdint>

#include "lib/ve_list.h"
#include "utility/ar_callable.h"
#include "utility/ar_property_types.h"

namespace arProperties {

class arPropertyValueBase {
public:
    enum Flags : uint8_t {
        NOTIFY = 1,     // call the listeners after a change
        VALIDATE = 2,   // ask the validators before a change
        READ_ONLY = 4,  // ignore every Set
    };

    virtual ~arPropertyValueBase() = default;

    uint8_t GetFlags() const { return flags; }
    void SetFlags(uint8_t newFlags) { flags = newFlags; }
    bool IsReadOnly() const { return (flags & READ_ONLY) != 0; }
    void SetReadOnly(bool readOnly) { flags = readOnly ? uint8_t(flags | READ_ONLY) : uint8_t(flags & ~READ_ONLY); }

protected:
    uint8_t flags = NOTIFY | VALIDATE;
};

template <typename T>
class arPropertyValue : public arPropertyValueBase {
public:
    // Called after a change with (old value, new value).
    using Listener = arFunctions::arCallableBase2<void, const T&, const T&>;
    // Called before a change with the new value; false cancels the change.
    using Validator = arFunctions::arCallableBase1<bool, const T&>;

    using ValueType = T;
    static constexpr int typeCode = arPropertyTypeOf<T>::code;

    explicit arPropertyValue(const T& initial = T()) : value(initial) {}
    // Copies the flags and the value. Listeners and validators are bound to the
    // object that owns the source and are not copied: the copy's owner adds its own.
    arPropertyValue(const arPropertyValue& other) : arPropertyValueBase(other), value(other.value) {}
    arPropertyValue& operator=(const arPropertyValue&) = delete;
    // Takes the flags and the value of other as the copy constructor does: no
    // validator is asked and no listener told.
    void CopyFrom(const arPropertyValue& other) {
        flags = other.flags;
        value = other.value;
    }
    ~arPropertyValue() override {
        listeners.DeleteContents();
        validators.DeleteContents();
    }

    const T& Get() const { return value; }
    operator const T&() const { return value; }

    // Changes the value unless it is read-only, equal to the current value, or
    // vetoed by a validator; listeners are then told in the order they were
    // added. True when the value changed.
    bool Set(const T& newValue) {
        if (IsReadOnly() || newValue == value) return false;
        if ((flags & VALIDATE) != 0 && !Validate(newValue)) return false;
        T oldValue = value;
        value = newValue;
        if ((flags & NOTIFY) != 0) Notify(oldValue);
        return true;
    }

    // Takes ownership of the callable.
    void AddListener(Listener* listener) { listeners.Append(listener); }
    void AddValidator(Validator* validator) { validators.Append(validator); }
    // Binds owner->method as a listener or validator.
    template <typename Owner>
    void AddListener(Owner* owner, void (Owner::*method)(const T&, const T&)) {
        AddListener(arFunctions::NewMemberCaller(owner, method));
    }
    template <typename Owner>
    void AddValidator(Owner* owner, bool (Owner::*method)(const T&)) {
        AddValidator(arFunctions::NewMemberCaller(owner, method));
    }
    int NumListeners() const { return listeners.Num(); }
    int NumValidators() const { return validators.Num(); }

private:
    bool Validate(const T& newValue) const {
        for (int i = 0; i < validators.Num(); ++i)
            if (validators[i] != nullptr && !(*validators[i])(newValue)) return false;
        return true;
    }
    // Indexes, not iterators: a listener may add listeners.
    void Notify(const T& oldValue) const {
        for (int i = 0; i < listeners.Num(); ++i)
            if (listeners[i] != nullptr) (*listeners[i])(oldValue, value);
    }

    T value;
    veList<Listener*> listeners{16};
    veList<Validator*> validators{16};
};

}  // namespace arProperties
