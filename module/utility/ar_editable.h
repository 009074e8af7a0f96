#pragma once
// arEditable: the base of everything an editor changes — nodes, renderers,
// images and image properties. Adds to the reflected properties a dictionary of
// free-form key/values, and the signal type with which an editable object
// tells its observers that part of its model is about to change and has changed.
#include <boost/signals2/signal.hpp>

#include "utility/ar_dictionary.h"
#include "utility/ar_meta_data.h"

namespace arUtility {

class arEditable : public arMetaData {
public:
    AR_CLASS_TYPE(arEditable)

    // Raised with the object concerned, before and after a change.
    using ChangeSignal = boost::signals2::signal<void(arEditable&)>;

    // Sets key to value in the object's dictionary.
    virtual void SetKeyValue(const char* key, const char* value);
    // The pair of key, or null.
    virtual const veDict::Pair* FindKey(const char* key) const;
    // The value of key, or defaultValue when the key is missing.
    virtual const char* GetKeyValue(const char* key, const char* defaultValue = "") const;

    arDictionary& GetDictionary() { return dictionary; }
    const arDictionary& GetDictionary() const { return dictionary; }

private:
    arDictionary dictionary;
};

}  // namespace arUtility
