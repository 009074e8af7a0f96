/*
 * Forwards an editable object's key/value access to the dictionary it owns; SetKeyValue itself
 * raises no ChangeSignal, so telling observers is left to others.
 */
#include "utility/ar_editable.h"

namespace arUtility {

AR_REGISTER_TYPE(arEditable, arMetaData)

void arEditable::SetKeyValue(const char* key, const char* value) { dictionary.GetDict().Set(key, value); }

const veDict::Pair* arEditable::FindKey(const char* key) const { return dictionary.GetDict().FindKey(key); }

const char* arEditable::GetKeyValue(const char* key, const char* defaultValue) const {
    return dictionary.GetDict().GetString(key, defaultValue);
}

}  // namespace arUtility
